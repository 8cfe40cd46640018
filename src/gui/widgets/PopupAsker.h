#pragma once

#include <functional>

#include <QPoint>
#include <QString>
#include <QStringList>

#include "editing/QuantizePopup.h"
#include "editing/VelocityCompressor.h"
#include "gui/widgets/ChannelPopup.h"

namespace trelvo {
class Project;
struct ControllerTable;
}

namespace trelvo::gui {

// How every window asks the user for a value in place. A question opens its
// popup and returns at once: the mouse or key handler that asked ends, and
// no event loop runs inside it. The answer arrives later, when the popup is
// committed (Return, the popup's own gesture, or leaving it); a cancelled
// popup (Escape) never answers. The answer re-reads the project (the popup
// may have been open while the player moved on), so it captures indices and
// values, never pointers into lists. The program uses ScreenPopups; tests
// answer from a script. Application thread.
class PopupAsker {
public:
    virtual ~PopupAsker() = default;

    using NumberAnswer = std::function<void(int)>;
    using TextAnswer = std::function<void(const QString&)>;
    using ChannelAnswer = std::function<void(ChannelChoice)>;
    using Chosen = std::function<void()>;

    // A number in minimum..maximum; the answer is within them.
    virtual void askNumber(QPoint at, int value, int minimum, int maximum, NumberAnswer answer) = 0;
    // A text of at most maxLength characters.
    virtual void askText(QPoint at, const QString& value, int maxLength, TextAnswer answer) = 0;
    // An output port and a channel; the answer comes only when they changed.
    virtual void askChannel(QPoint at, ChannelChoice current, const QStringList& portNames,
                            ChannelAnswer answer) = 0;
    // A grid from the quantize popup (the sequence and note quantize, the
    // controller Reduce); the answer is a grid exponent, never Cancel's 0.
    virtual void askGrid(QPoint at, QuantizeGrids grids, NumberAnswer answer) = 0;
    // The compressor popup; `closed` comes once with the sliders' settings
    // (kept even when not Okay) and whether it was Okay.
    using CompressorClosed = std::function<void(const CompressorSettings&, bool okay)>;
    virtual void askCompressor(QPoint at, const CompressorSettings& settings, CompressorClosed closed) = 0;
    // A controller number 0..127 for a new lane, named from the table (none:
    // the default names).
    virtual void askController(QPoint at, const ControllerTable* names, NumberAnswer answer) = 0;
    // The program choice window for the track's port and channel; `chosen`
    // runs when a bank and program were chosen (and stored in the track).
    virtual void askProgram(QPoint at, Project& project, int track, Chosen chosen) = 0;

protected:
    PopupAsker() = default;
    PopupAsker(const PopupAsker&) = default;
    PopupAsker& operator=(const PopupAsker&) = default;
};

}  // namespace trelvo::gui
