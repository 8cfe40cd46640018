#pragma once

#include <cstdint>

namespace trelvo {

// The link to the external sync service, saved with the project so that
// loading it connects again. Application thread only.
struct SyncSettings {
    std::uint16_t connected = 0;  // 1 while connected
};

}  // namespace trelvo
