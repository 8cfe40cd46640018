/*
 * Fills a menu bar from the entry table of a strip and keeps the resulting actions findable by
 * command code. The constructor walks the table once, in order, and each entry lands in the menu
 * or submenu opened last, so the order of the table is the structure of the menus. Triggering an
 * action calls the pick with its code and the Shift state. Later changes only enable, disable or
 * rename the actions made then.
 */
#include "gui/app/MenuActions.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>

#include "catalog/Catalog.h"

namespace trelvo::gui {

namespace {

QString label(int number) {
    const std::string_view text = catalogText(number);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QString shortcutText(char key, bool withShift) {
    return (withShift ? QStringLiteral("Ctrl+Shift+") : QStringLiteral("Ctrl+")) +
           QChar::fromLatin1(key);
}

MenuActions::MenuActions(MenuStrip strip, QMenuBar& bar, Pick pick) {
    // A table has to begin with a Title: the other kinds use menu, which is null until then.
    QMenu* menu = nullptr;
    QMenu* submenu = nullptr;
    for (const MenuEntry& entry : menuEntries(strip)) {
        switch (entry.kind) {
            case MenuEntryKind::Title:
                menu = bar.addMenu(label(entry.label));
                submenu = nullptr;
                continue;
            case MenuEntryKind::SubMenu:
                submenu = menu->addMenu(label(entry.label));
                continue;
            case MenuEntryKind::Separator:
                menu->addSeparator();
                // A separator or a plain item ends the open submenu, so a SubItem after it without
                // a new SubMenu entry would land in the menu itself.
                submenu = nullptr;
                continue;
            case MenuEntryKind::Item:
                submenu = nullptr;
                break;
            case MenuEntryKind::SubItem:
                break;
        }
        QMenu* into = entry.kind == MenuEntryKind::SubItem && submenu != nullptr ? submenu : menu;
        QString text = label(entry.label);
        // Delete works as a plain key; the entry only says so.
        if (entry.showsDel) text += QStringLiteral("\tDel");
        QAction* action = into->addAction(text);
        if (entry.key != 0) {
            action->setShortcut(QKeySequence(shortcutText(entry.key, entry.withShift)));
            action->setShortcutContext(Qt::WindowShortcut);
        }
        action->setData(entry.code);
        const int commandCode = entry.code;
        // The lambda holds its own copies of the pick and the code, as both the parameter and the
        // loop's entry are gone when the action fires.
        QObject::connect(action, &QAction::triggered, action, [pick, commandCode] {
            // Shift counts if it is down right now or was down at the last event Qt handled, so
            // releasing it just before the pick arrives does not lose it.
            pick(commandCode,
                 (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0 ||
                     (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) != 0);
        });
        actions_.push_back(action);
        byCode_.emplace(entry.code, action);
        if (entry.structure) structure_.push_back(action);
    }
}

void MenuActions::setStructureEnabled(bool enabled) {
    for (QAction* action : structure_)
        action->setEnabled(enabled);
}

void MenuActions::setHistoryEntries(std::string_view undoLabel, bool canUndo,
                                    std::string_view redoLabel, bool canRedo) {
    // Each call rebuilds the text from the catalog word, so labels do not pile up. With an empty
    // label the bare word remains, and a strip without the code is passed over.
    auto show = [this](int code, int word, std::string_view shown, bool enabled) {
        QAction* entry = action(code);
        if (entry == nullptr) return;
        QString text = label(word);
        if (!shown.empty())
            text += QLatin1Char(' ') +
                    QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
        entry->setText(text);
        entry->setEnabled(enabled);
    };
    show(code::kUndo, 151, undoLabel, canUndo);
    show(code::kRedo, 152, redoLabel, canRedo);
}

QAction* MenuActions::action(int code) const {
    const auto found = byCode_.find(code);
    return found == byCode_.end() ? nullptr : found->second;
}

}  // namespace trelvo::gui
