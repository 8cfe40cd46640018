#pragma once

#include <limits>

#include "model/Sequence.h"

namespace trelvo {

// Sequences copied by Copy, newest first, belonging to no track. Its entries
// are aliases of the copied sequences (so each raises its original's alias
// count) until the clipboard is made real before a project is cleared.
struct SequenceClipboard {
    Sequence* head = nullptr;                        // linked through Sequence::next
    Tick origin = std::numeric_limits<Tick>::max();  // smallest start copied
};

}  // namespace trelvo
