#pragma once

#include "instruments/InstrumentLibrary.h"
#include "mixer/Automation.h"
#include "mixer/ControllerTransformer.h"
#include "mixer/Mixer.h"
#include "model/EditorViewState.h"
#include "model/PortTable.h"
#include "model/Song.h"
#include "sysex/SysExLibrary.h"

namespace trelvo {

// Everything that belongs to one song: the song that the model's operations
// work on, and around it the ports, the mixer and its automation, the
// controller transformers, the SysEx library, the instruments and the
// editor's view. Passed to the operations that need more than the song (the
// player, the editors, the project files, the mixer commands).
//
// Owns every sequence reachable from it (through the song) and every
// automation curve, transformer and SysEx message.
class Project : public Song {
public:
    using Song::Song;

    EditorViewState editorView;

    PortTable ports;
    Mixer mixer;
    Automation automation;
    TransformerList transformers;
    SysExLibrary sysex;
    InstrumentLibrary instruments;
};

}  // namespace trelvo
