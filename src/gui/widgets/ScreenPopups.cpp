/*
 * Opens one popup per question and hands its result to the caller's callback when it closes, so
 * the ask functions don't return the answer themselves. Most go through PopupWindow::open with a
 * callback that filters out results that mean no choice; the compressor window is wired by hand,
 * and the program choice is delegated to a function given from outside.
 */
#include "gui/widgets/ScreenPopups.h"

#include "gui/widgets/CompressorPopup.h"
#include "gui/widgets/ControllerPopup.h"
#include "gui/widgets/NumberPopup.h"
#include "gui/widgets/QuantizePopup.h"
#include "gui/widgets/TextPopup.h"

namespace trelvo::gui {

ScreenPopups::ScreenPopups(ProgramChoice programChoice)
    : programChoice_(std::move(programChoice)) {}

void ScreenPopups::askNumber(QPoint at, int value, int minimum, int maximum, NumberAnswer answer) {
    auto* popup = new NumberPopup(value, minimum, maximum);
    PopupWindow::open(popup, at, [popup, answer = std::move(answer)] { answer(popup->result()); });
}

void ScreenPopups::askText(QPoint at, const QString& value, int maxLength, TextAnswer answer) {
    auto* popup = new TextPopup(value, maxLength);
    // An emptied field still answers, with an empty string; only a missing result is dropped.
    PopupWindow::open(popup, at, [popup, answer = std::move(answer)] {
        if (const auto text = popup->result()) answer(*text);
    });
}

void ScreenPopups::askChannel(QPoint at, ChannelChoice current, const QStringList& portNames,
                              ChannelAnswer answer) {
    auto* popup = new ChannelPopup(current, portNames);
    // Choosing the channel that was already set counts as no answer, so the caller sees changes
    // only.
    PopupWindow::open(popup, at, [popup, current, answer = std::move(answer)] {
        if (popup->result() != current) answer(popup->result());
    });
}

void ScreenPopups::askGrid(QPoint at, QuantizeGrids grids, NumberAnswer answer) {
    auto* popup = new GridPopup(grids);
    PopupWindow::open(popup, at, [popup, answer = std::move(answer)] {
        if (popup->result() != kQuantizePopupCancelled) answer(popup->result());
    });
}

void ScreenPopups::askCompressor(QPoint at, const CompressorSettings& settings, CompressorClosed closed) {
    auto* popup = new CompressorWindow(settings);
    // This callback runs on every close, with the settings and whether they were committed. The
    // popup is still emitting its signal here, so it is deleted later, not at once.
    QObject::connect(popup, &PopupWindow::closed, popup, [popup, closed = std::move(closed)] {
        closed(popup->settings(), popup->outcome() == PopupWindow::Outcome::Committed);
        popup->deleteLater();
    });
    popup->popUp(at);
}

void ScreenPopups::askController(QPoint at, const ControllerTable* names, NumberAnswer answer) {
    auto* popup = new ControllerPopup(names);
    // Controller 0 is a valid choice, so only negative results are dropped.
    PopupWindow::open(popup, at, [popup, answer = std::move(answer)] {
        if (popup->result() >= 0) answer(popup->result());
    });
}

// The program choice window is a window of its own with its own buttons,
// not an in-place popup: it decides itself how it waits.
void ScreenPopups::askProgram(QPoint at, Project& project, int track, Chosen chosen) {
    // An empty programChoice_ is tested first, since calling it would throw; chosen runs only
    // after a true result.
    if (programChoice_ && programChoice_(at, project, track) && chosen) chosen();
}

}  // namespace trelvo::gui
