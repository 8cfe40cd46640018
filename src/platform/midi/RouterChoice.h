#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/clock/Clock.h"
#include "platform/env/EnvironmentVariables.h"
#include "platform/midi/MidiRouter.h"

namespace trelvo {

// Opens the routing service the user asked for: `choice` is "jack",
// "internal" or "" (then the TRELVO_MIDI environment variable decides, and
// when that is unset or empty: JACK when a server is running, the internal
// router otherwise). A JACK server is joined, never started.
//
// None, with the reason in `note`, when the backend asked for by name can't
// be opened or the name is unknown. When the automatic choice falls back to
// the internal router, `note` says why; otherwise it is left empty.
std::unique_ptr<MidiRouter> openMidiRouter(std::string_view choice, const EnvironmentLookup& env,
                                           Clock& clock, std::string& note);

}  // namespace trelvo
