/*
 * Turns a backend name into an open router. The caller's choice comes first, and the environment
 * is asked only when that is empty. If both are empty, JACK is tried and the in-process router
 * takes over when it can't be had.
 */
#include "platform/midi/RouterChoice.h"

#include "platform/jack/JackRouter.h"
#include "platform/virtual/InProcessRouter.h"

namespace trelvo {

std::unique_ptr<MidiRouter> openMidiRouter(std::string_view choice, const EnvironmentLookup& env,
                                           Clock& clock, std::string& note) {
    note.clear();
    std::string name(choice);
    bool fromEnvironment = false;
    if (name.empty() && env) {
        name = env("TRELVO_MIDI").value_or("");
        fromEnvironment = !name.empty();
    }

    if (name == "internal") return std::make_unique<InProcessRouter>(clock);
    if (name == "jack" || name.empty()) {
        std::string failure;
        std::unique_ptr<JackRouter> jack = JackRouter::open(clock, failure);
        if (jack) return jack;
        // A name from either source is binding, so a JACK that won't open is an error here instead
        // of a silent switch to another router.
        if (!name.empty()) {
            note = failure;
            return nullptr;
        }
        note = failure + "; MIDI goes through the internal router";
        return std::make_unique<InProcessRouter>(clock);
    }
    note = "unknown MIDI backend \"" + name + "\"" + (fromEnvironment ? " in TRELVO_MIDI" : "") +
           " (jack or internal)";
    return nullptr;
}

}  // namespace trelvo
