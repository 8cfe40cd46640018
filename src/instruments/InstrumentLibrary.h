#pragma once

#include <string_view>

#include "instruments/Instrument.h"
#include "model/PortTable.h"
#include "platform/files/ProgramPaths.h"

namespace trelvo {

class Requester;

// The instruments and controller name sets read from System/Instruments/.
//
// The list starts with the default instrument ("???"), which always exists,
// so that every port and channel is served by some instrument; the others
// follow in the order they were read.
//
// Threads: the application thread builds the list at start-up and frees it
// at shutdown; in between nothing changes it, so any thread may read it.
class InstrumentLibrary {
public:
    // Only the default instrument, without banks and with the default
    // controller names, until loadInstruments runs. Allocates nothing.
    InstrumentLibrary() noexcept;
    ~InstrumentLibrary();
    InstrumentLibrary(const InstrumentLibrary&) = delete;
    InstrumentLibrary& operator=(const InstrumentLibrary&) = delete;

    // Builds the list afresh: the default instrument with the controller
    // names of "PROGDIR:System/Instruments/GM.controller" and the bank
    // "Standard" of "Program 0" to "Program 127", then one instrument per
    // entry of the folder whose name has no ".". The entries of the program's
    // folder and of the per-user copy of it are taken together, the user's
    // file winning for a name both have, and read in byte order of their
    // names so the list is the same on every file system.
    void loadInstruments(const ProgramPaths& paths);
    // Back to the state before loadInstruments.
    void freeInstruments();

    // Reads "PROGDIR:System/Instruments/<fileName>" (the per-user copy when it
    // exists) and appends it, named after the file. Its controller names come
    // from "<fileName>.controller", else from GM.controller, else they are the
    // defaults. None, adding nothing, when the file can't be read, is no
    // instrument file or no memory is available.
    const Instrument* readInstrumentFile(const ProgramPaths& paths, std::string_view fileName);

    const Instrument& defaultInstrument() const { return default_; }
    // The head of the list; the rest follows through next.
    const Instrument* firstInstrument() const { return &default_; }
    int instrumentCount() const { return 1 + loadedCount_; }

    // Exact, case-sensitive match; "???" is the default instrument.
    const Instrument* findInstrument(std::string_view name) const;
    // Position in the list, 0 for the default instrument; -1 when not found.
    int instrumentIndex(std::string_view name) const;
    // An index beyond the end gives the last instrument, a negative one the
    // default instrument.
    const Instrument& instrumentAt(int index) const;

    // The instrument whose slot of the port covers the channel: the slots are
    // walked in order until one starts above the channel, and the last slot
    // passed names it. The default instrument when no slot was passed, the
    // name is not installed, or the port index is outside 0-15.
    const Instrument& instrumentFor(const PortTable& ports, int port, int channel) const;

    // After a project is loaded: lists every instrument the used slots of the
    // set-up ports name but the list lacks, each name once, in one message.
    // Ports are looked at from 0 up to the first one without a name. Shows
    // nothing when all are installed.
    void reportMissingInstruments(const PortTable& ports, Requester& requester) const;

private:
    Instrument default_;
    Instrument* lastLoaded_ = nullptr;  // the first one is default_.next
    int loadedCount_ = 0;
};

}  // namespace trelvo
