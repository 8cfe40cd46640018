#pragma once

#include <optional>
#include <vector>

#include <QImage>

#include "gui/editor/EditorLayout.h"
#include "gui/editor/NoteSpans.h"
#include "model/Event.h"

class QPainter;

namespace trelvo {
class Project;
class EditorSession;
struct Sequence;
}  // namespace trelvo

namespace trelvo::gui {

// The painters of the editor's areas, at the window's coordinates. Each
// draws one area whole from the project; the window keeps their pictures in
// caches and repaints an area when what it shows changed.

// Pen 6 with the sequence's span in pen 2, a tick every sixteenth (bars from
// the signature markers) and the bar numbers.
void paintEditorRuler(QPainter& painter, const Project& project, const EditorLayout& layout,
                      const EditorViewState& view, const Sequence* sequence);

// The note area's bevelled box, row gaps and beat lines.
void paintNoteBackground(QPainter& painter, const EditorLayout& layout, const EditorViewState& view);

enum class NotesShown { All, UnmarkedOnly };
// Raised bars for unmarked notes, sunken for marked ones.
void paintNotes(QPainter& painter, const EditorLayout& layout, const EditorViewState& view,
                const std::vector<NoteSpan>& notes, NotesShown shown);
// The marked notes as pen 9 bars in complement mode: what a drag moves.
void paintMarkedNotesComplemented(QPainter& painter, const EditorLayout& layout,
                                  const EditorViewState& view, const std::vector<NoteSpan>& notes);
// The velocity bars of the Control drag.
void paintVelocityBars(QPainter& painter, const EditorLayout& layout, const EditorViewState& view,
                       const std::vector<NoteSpan>& notes);

// The keyboard column with the pointer key highlighted (-1: none).
void paintKeyboard(QPainter& painter, const EditorLayout& layout, const QImage& whiteKey,
                   const QImage& blackKey, int pointerKey);
// The pointer key's name in the box above the keyboard.
void paintKeyNameBox(QPainter& painter, const EditorLayout& layout, int pointerKey);

// Lane labels and lane bodies of the controller face, over the window's
// background (the gaps between the lanes show it).
void paintLanes(QPainter& painter, const EditorLayout& layout, const EditorViewState& view,
                const EditorSession& session);

// The info strip from the reference note (none: empty); the piano face's
// labels, or the controller face's.
void paintInfoStrip(QPainter& painter, const EditorLayout& layout, bool controllerFace,
                    const std::optional<Event>& reference);

}  // namespace trelvo::gui
