#pragma once

#include <string_view>

namespace trelvo {

// The realtime priority a worker asks for at an environment priority
// (-128..127, the higher the more urgent): a quarter of it, within 1..49 so
// that it stays below the kernel's interrupt threads and a MIDI server's own
// threads; 0 (and every priority up to 0) asks for normal scheduling.
int realtimePriorityFor(int priority);

// Names the calling thread (as tools show it) and asks for SCHED_FIFO at the
// priority's mapping. True when the system granted it; refused, the thread
// runs on with normal scheduling.
bool becomeWorkerThread(std::string_view name, int priority);

}  // namespace trelvo
