/*
 * Keeps one sampler project pending and sends it while the sampler is registered, at once or upon
 * its registration notice.
 */
#include "gui/app/SamplerLink.h"

namespace trelvo::gui {

void SamplerLink::openSamplerProject(std::string_view path) {
    if (!bus_.available() || path.empty()) return;
    pending_ = true;
    path_.assign(path);
    sendSamplerProject();
    if (pending_ && !bus_.samplerRegistered()) bus_.startSampler(program_());
}

void SamplerLink::samplerRegistered() {
    if (pending_ && !awaiting_) sendSamplerProject();
}

void SamplerLink::sendSamplerProject() {
    if (!bus_.samplerRegistered()) return;
    const unsigned send = ++sends_;
    awaiting_ = true;
    bus_.sendOpenDocument(path_, [this, send](bool accepted) {
        // With sends_ at 2, the answer to send 1 is dropped and awaiting_ stays set for the newer
        // one.
        if (send != sends_) return;
        awaiting_ = false;
        if (accepted) pending_ = false;
    });
}

}  // namespace trelvo::gui
