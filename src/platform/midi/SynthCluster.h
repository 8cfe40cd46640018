#pragma once

#include <string_view>

namespace trelvo {

// The cluster the built-in synth is offered as. It matches the scan's output
// rule; the scan gives it a port only when nothing else is there to play to.
inline constexpr std::string_view kSynthCluster = "out.trelvo-synth";

}  // namespace trelvo
