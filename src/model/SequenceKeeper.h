#pragma once

namespace trelvo {

struct Sequence;

// Takes the sequences a command removes from the song while the command is
// recorded for the project history, so that undoing it can link the very
// same records back (aliases and the clipboard refer to sequences by
// address). The sequence comes in no list; an alias has already lowered its
// original's alias count.
class SequenceKeeper {
public:
    virtual void keep(Sequence& sequence) = 0;

protected:
    SequenceKeeper() = default;
    ~SequenceKeeper() = default;
    SequenceKeeper(const SequenceKeeper&) = default;
    SequenceKeeper& operator=(const SequenceKeeper&) = default;
};

}  // namespace trelvo
