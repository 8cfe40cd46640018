#pragma once

namespace trelvo {

class Project;
struct EventBlock;
struct Sequence;

// Every event list the project history puts back into a sequence goes in
// here: the sequence takes `list` and the list it had is returned to the
// caller, who now owns it. Its aliases are pointed at the new list by the
// caller once all lists are in.
//
// Application thread, player stopped: the player walks event lists without a
// lock, so the history refuses steps that put lists back while it runs.
EventBlock* exchangeEventList(Project& project, Sequence& sequence, EventBlock* list);

// Whether two lists hold the same events in the same order; marks (the
// editor's selection) are not compared.
bool sameEvents(const EventBlock* a, const EventBlock* b);

}  // namespace trelvo
