#pragma once

namespace trelvo {

// The 16 output and 16 input ports with their cluster names, instrument
// slots, thru switches and latencies, and the note state table.
class PortTable {
public:
    PortTable() = default;
};

}  // namespace trelvo
