#pragma once

namespace trelvo {

// The song's SysEx groups and their messages.
class SysExLibrary {
public:
    SysExLibrary() = default;
};

}  // namespace trelvo
