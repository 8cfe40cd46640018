#include "cli/PortCheck.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/clock/MonotonicClock.h"
#include "platform/midi/RouterChoice.h"
#include "platform/midi/SynthCluster.h"

namespace trelvo::cli {

ProjectLoadOptions portCheckingLoadOptions(const CliContext& context) {
    ProjectLoadOptions options;
    options.listClusters = [&context]() -> std::vector<std::string> {
        MonotonicClock clock;
        std::string note;  // why JACK was not taken: nothing the user asked about here
        const std::unique_ptr<MidiRouter> router =
            openMidiRouter(context.midiBackend, context.environment, clock, note);
        if (!router) return {};
        // The built-in synth is there on every routing service.
        std::vector<std::string> clusters = router->clusters();
        clusters.emplace_back(kSynthCluster);
        return clusters;
    };
    return options;
}

}  // namespace trelvo::cli
