#pragma once

namespace trelvo {

struct EventBlock;

// Whether two lists hold the same events in the same order; marks (the
// editor's selection) are not compared.
bool sameEvents(const EventBlock* a, const EventBlock* b);

}  // namespace trelvo
