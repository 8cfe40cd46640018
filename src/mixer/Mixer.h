#pragma once

namespace trelvo {

// The mixer channel of every output port and channel, and the strip list.
class Mixer {
public:
    Mixer() = default;
};

}  // namespace trelvo
