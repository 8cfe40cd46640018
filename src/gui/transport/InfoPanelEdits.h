#pragma once

#include <QPoint>
#include <QString>

#include "gui/widgets/PopupAsker.h"

namespace trelvo {
class Project;
}

namespace trelvo::gui {

// The info panel's line under a point of the panel (its top at H - 92):
// section * 10 + line, or -1 outside the lines.
int infoLineAt(QPoint point);

// Asks for a new value of what the line shows (section * 10 + line) and
// returns; the answer goes through the core's commands, whose observer calls
// redraw the panel's section and the other windows that show the value.
// Lines without an edit, and the sequence lines while nothing is marked, do
// nothing.
void editInfoLine(Project& project, PopupAsker& ask, int line, QPoint at);

// "1: out.synth:midi_in" for every output port, in port order.
QStringList outputPortNames(const Project& project);

}  // namespace trelvo::gui
