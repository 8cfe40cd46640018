/*
 * Answers the info panel's questions by opening the matching popup and passing its result back
 * unchanged. Only the program choice comes from outside, as a stored callback.
 */
#include "gui/transport/PopupEditors.h"

#include "gui/transport/NumberPopup.h"
#include "gui/transport/TextPopup.h"

namespace trelvo::gui {

PopupEditors::PopupEditors(ProgramChoice programChoice)
    : programChoice_(std::move(programChoice)) {}

std::optional<QString> PopupEditors::text(QPoint at, const QString& value, int maxLength) {
    return TextPopup::edit(at, value, maxLength);
}

int PopupEditors::number(QPoint at, int value, int minimum, int maximum) {
    return NumberPopup::edit(at, value, minimum, maximum);
}

ChannelChoice PopupEditors::channel(QPoint at, ChannelChoice current, const QStringList& ports) {
    return ChannelPopup::choose(at, current, ports);
}

bool PopupEditors::program(QPoint at, Project& project, int track) {
    // Calling an empty std::function throws, so without a callback the answer is false, meaning
    // nothing was chosen.
    return programChoice_ ? programChoice_(at, project, track) : false;
}

}  // namespace trelvo::gui
