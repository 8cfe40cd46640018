#pragma once

#include <functional>

#include "gui/widgets/PopupAsker.h"

namespace trelvo::gui {

// The questions answered by the small popups at the given point. The program
// choice window belongs to the instrument windows: the shell hands it in.
class ScreenPopups final : public PopupAsker {
public:
    using ProgramChoice = std::function<bool(QPoint at, Project& project, int track)>;

    explicit ScreenPopups(ProgramChoice programChoice = {});

    void setProgramChoice(ProgramChoice programChoice) { programChoice_ = std::move(programChoice); }

    void askNumber(QPoint at, int value, int minimum, int maximum, NumberAnswer answer) override;
    void askText(QPoint at, const QString& value, int maxLength, TextAnswer answer) override;
    void askChannel(QPoint at, ChannelChoice current, const QStringList& portNames,
                    ChannelAnswer answer) override;
    void askGrid(QPoint at, QuantizeGrids grids, NumberAnswer answer) override;
    void askCompressor(QPoint at, const CompressorSettings& settings, CompressorClosed closed) override;
    void askController(QPoint at, const ControllerTable* names, NumberAnswer answer) override;
    void askProgram(QPoint at, Project& project, int track, Chosen chosen) override;

private:
    ProgramChoice programChoice_;
};

}  // namespace trelvo::gui
