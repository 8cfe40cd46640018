/*
 * Maps a priority to a realtime one and applies it, with a name, to the calling thread.
 */
#include "platform/thread/WorkerThread.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <string>

namespace trelvo {

int realtimePriorityFor(int priority) {
    if (priority <= 0) return 0;
    // The division rounds down, so 1 to 3 would give 0 without the lower bound; 20 gives 5 and 127
    // gives 31.
    return std::clamp(priority / 4, 1, 49);
}

bool becomeWorkerThread(std::string_view name, int priority) {
    // Names are cut to the 15 characters the kernel keeps.
    const std::string shortName(name.substr(0, 15));
    pthread_setname_np(pthread_self(), shortName.c_str());
    const int realtimePriority = realtimePriorityFor(priority);
    // False here means that normal scheduling was asked for, not that a request was refused.
    if (realtimePriority == 0) return false;
    sched_param param{};
    param.sched_priority = realtimePriority;
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
}

}  // namespace trelvo
