#pragma once

#include <functional>

#include "gui/transport/InfoPanelEdits.h"

namespace trelvo::gui {

// The info panel's questions answered by the popups. The program choice
// window belongs to the instrument windows: the shell hands it in.
class PopupEditors final : public InfoPanelAsk {
public:
    using ProgramChoice = std::function<bool(QPoint at, Project& project, int track)>;

    explicit PopupEditors(ProgramChoice programChoice = {});

    void setProgramChoice(ProgramChoice programChoice) { programChoice_ = std::move(programChoice); }

    std::optional<QString> text(QPoint at, const QString& value, int maxLength) override;
    int number(QPoint at, int value, int minimum, int maximum) override;
    ChannelChoice channel(QPoint at, ChannelChoice current, const QStringList& ports) override;
    bool program(QPoint at, Project& project, int track) override;

private:
    ProgramChoice programChoice_;
};

}  // namespace trelvo::gui
