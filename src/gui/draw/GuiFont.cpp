#include "gui/draw/GuiFont.h"

#include <QFontInfo>
#include <QStringList>

namespace trelvo::gui {

QFont guiFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Nimbus Sans"), QStringLiteral("Liberation Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kGuiFontPixelSize);
    font.setHintingPreference(QFont::PreferFullHinting);
    // Text in exactly its pen's colour, as every other primitive draws: no
    // blended edges, so text over the complement cursor lines and pixel
    // checks of the pens behave like the rest of the drawing.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

bool guiFontIsNimbusSans() {
    // The font database names families with their foundry: "Nimbus Sans [urw]".
    const QString family = QFontInfo(guiFont()).family();
    return family == QStringLiteral("Nimbus Sans") ||
           family.startsWith(QStringLiteral("Nimbus Sans ["));
}

}  // namespace trelvo::gui
