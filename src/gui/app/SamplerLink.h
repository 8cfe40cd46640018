#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace trelvo::gui {

// What the sampler link needs of the bus the desktop's applications meet on.
class SamplerBus {
public:
    virtual ~SamplerBus() = default;
    // False without a bus: then the link does nothing.
    virtual bool available() const = 0;
    // Whether the sampler is registered on the bus now.
    virtual bool samplerRegistered() const = 0;
    // Asks the sampler to open the file; done(true) once it has accepted it.
    // done may run later, from the event loop.
    virtual void sendOpenDocument(const std::string& path, std::function<void(bool accepted)> done) = 0;
    // Starts the sampler program, detached; failures are silent.
    virtual void startSampler(const std::string& program) = 0;
};

// The link to the sibling sampler: a song may name a sampler project, which
// the sampler is asked to open when the song is loaded; a sampler that is not
// running is started, and receives the project once it has registered. The
// link stays pending (silently) until a send succeeds.
class SamplerLink {
public:
    // program: the path_korvane setting, read when the sampler is started.
    SamplerLink(SamplerBus& bus, std::function<std::string()> program)
        : bus_(bus), program_(std::move(program)) {}

    // A loaded song's (or a chosen) sampler project.
    void openSamplerProject(std::string_view path);
    // The sampler has registered on the bus.
    void samplerRegistered();

    bool pending() const { return pending_; }
    const std::string& pendingPath() const { return path_; }

private:
    void sendSamplerProject();

    SamplerBus& bus_;
    std::function<std::string()> program_;
    bool pending_ = false;
    std::string path_;
    // Counts the sends, so that the answer to an older one does not clear a
    // link that a later project set.
    unsigned sends_ = 0;
    // A send waits for its answer: a registration notice meanwhile sends
    // nothing more.
    bool awaiting_ = false;
};

}  // namespace trelvo::gui
