#pragma once

namespace trelvo {

// The automation curves of every output port, channel and curve type, and
// the automation clipboard.
class Automation {
public:
    Automation() = default;
};

}  // namespace trelvo
