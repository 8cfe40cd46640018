#pragma once

#include <optional>

#include <QPoint>
#include <QString>

#include "gui/transport/ChannelPopup.h"

namespace trelvo {
class Project;
}

namespace trelvo::gui {

// How the info panel asks the user for a value, at a point on the screen.
// The program uses the popups (PopupEditors); tests answer themselves.
class InfoPanelAsk {
public:
    virtual ~InfoPanelAsk() = default;

    // None when the edit was cancelled.
    virtual std::optional<QString> text(QPoint at, const QString& value, int maxLength) = 0;
    // The old value when cancelled.
    virtual int number(QPoint at, int value, int minimum, int maximum) = 0;
    virtual ChannelChoice channel(QPoint at, ChannelChoice current, const QStringList& ports) = 0;
    // The program choice window for the track's port and channel; true when
    // the track's bank and program were chosen (and stored).
    virtual bool program(QPoint at, Project& project, int track) = 0;

protected:
    InfoPanelAsk() = default;
    InfoPanelAsk(const InfoPanelAsk&) = default;
    InfoPanelAsk& operator=(const InfoPanelAsk&) = default;
};

// The info panel's line under a point of the panel (its top at H - 92):
// section * 10 + line, or -1 outside the lines.
int infoLineAt(QPoint point);

// Edits what the line shows (section * 10 + line), through the core's
// operations so that the other windows redraw as after any command. Lines
// without an edit, and the sequence lines while nothing is marked, do
// nothing. Returns the section to redraw, or -1 when nothing changed.
int editInfoLine(Project& project, InfoPanelAsk& ask, int line, QPoint at);

// "1: out.synth:midi_in" for every output port, in port order.
QStringList outputPortNames(const Project& project);

}  // namespace trelvo::gui
