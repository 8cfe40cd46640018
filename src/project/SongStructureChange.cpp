/*
 * Records what a command did to tracks and sequences as the difference between the song before and
 * after it, and can put either side back. SongStructureCapture::capture() runs before the command
 * and notes settings, list order, headers and the event lists in scope; takeChange() runs after it
 * and moves only what differs into a SongStructureChange. Sequences are held by pointer and
 * reused, not rebuilt, so whichever of them are out of the song belong to the capture or the
 * change. Edits made in the editor use the smaller SequenceEventsChange, which swaps one event
 * list.
 */
#include "project/SongStructureChange.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "model/EventList.h"
#include "model/SequenceClipboard.h"
#include "model/SequenceCommands.h"
#include "model/SequenceSelection.h"
#include "model/EventListExchange.h"
#include "project/EventListCompare.h"
#include "project/MixerCommands.h"
#include "project/Project.h"

namespace trelvo {

namespace {

// A sequence the project no longer holds, released without touching the
// records it refers to (its original may be gone already).
void releaseDetached(Sequence* sequence) {
    // An alias points at its original's list, so freeing it here as well would free the same
    // blocks twice.
    if (!sequence->isAlias()) freeEventList(sequence->events);
    delete sequence;
}

// A copy cut short by a shortage has fewer blocks than its source.
std::size_t blockCount(const EventBlock* block) {
    std::size_t count = 0;
    for (; block != nullptr; block = block->next) ++count;
    return count;
}

std::vector<Sequence*> listOf(const Track& track) {
    std::vector<Sequence*> list;
    for (Sequence* s = track.sequences; s != nullptr; s = s->next) list.push_back(s);
    return list;
}

// Sets the original but neither the events pointer nor the alias count; apply() derives those once
// every header and list is in place.
void applyHeader(Sequence& sequence, const SequenceHeader& header) {
    sequence.name = header.name;
    sequence.start = header.start;
    sequence.end = header.end;
    sequence.transpose = header.transpose;
    sequence.marked = header.marked;
    sequence.mute = header.mute;
    sequence.original = header.original;
}

struct TrackSettingsChange {
    int track = 0;
    TrackSettings before;
    TrackSettings after;
};

// A track's whole order on both sides, so adding, removing and reordering need no separate cases.
// A sequence moved from track 1 to track 2 gives two of these.
struct ListChange {
    int track = 0;
    std::vector<Sequence*> before;
    std::vector<Sequence*> after;
};

struct HeaderChange {
    Sequence* sequence = nullptr;
    SequenceHeader before;
    SequenceHeader after;
};

// The change owns the other list. Its size is measured once, when the change is made, and stays
// the same when the lists are swapped.
struct EventsChange {
    Sequence* sequence = nullptr;
    EventBlock* other = nullptr;  // the list the sequence doesn't hold now
    std::size_t bytes = 0;
};

// What one command did to the tracks and sequences.
class SongStructureChange final : public HistoryChange {
public:
    int trackCountBefore = 0;
    int trackCountAfter = 0;
    std::uint16_t songLengthBefore = 0;
    std::uint16_t songLengthAfter = 0;
    std::vector<TrackSettingsChange> settings;
    std::vector<ListChange> lists;
    std::vector<HeaderChange> headers;
    std::vector<EventsChange> events;
    std::vector<Sequence*> created;  // owned while undone
    std::vector<Sequence*> removed;  // owned while done
    std::size_t heldBlocks = 0;      // the event blocks of the originals among them

    // Frees only what the song doesn't hold: after an undo the created sequences are out of it,
    // otherwise the removed ones. Choosing the wrong side would delete sequences still linked into
    // a track.
    ~SongStructureChange() override {
        for (EventsChange& change : events) freeEventList(change.other);
        for (Sequence* s : undone_ ? created : removed) releaseDetached(s);
    }

    void undo(Project& project) override {
        apply(project, true);
        undone_ = true;
    }
    void redo(Project& project) override {
        apply(project, false);
        undone_ = false;
    }

    // An estimate for the history's byte limit. A track list going from 3 sequences to 4 counts as
    // one ListChange and 7 pointers.
    std::size_t bytes() const override {
        std::size_t total = sizeof(*this);
        total += settings.size() * sizeof(TrackSettingsChange);
        for (const ListChange& list : lists)
            total += sizeof(ListChange) + (list.before.size() + list.after.size()) * sizeof(void*);
        total += headers.size() * sizeof(HeaderChange);
        for (const EventsChange& change : events) total += sizeof(EventsChange) + change.bytes;
        total += (created.size() + removed.size()) * (sizeof(void*) + sizeof(Sequence));
        return total + heldBlocks * sizeof(EventBlock);
    }

    bool empty() const {
        return trackCountBefore == trackCountAfter && songLengthBefore == songLengthAfter &&
               settings.empty() && lists.empty() && headers.empty() && events.empty() &&
               created.empty() && removed.empty();
    }

private:
    void apply(Project& project, bool toBefore);

    bool undone_ = false;
};

// Undo and redo share this path and differ only in the side they read. The order matters: events
// and headers first, then the track lists, and only then the alias pointers and counts, which are
// worked out from both.
void SongStructureChange::apply(Project& project, bool toBefore) {
    ModelObserver& observer = project.observer();
    // What leaves the song: the editor closes on it, it stops being active.
    for (Sequence* s : toBefore ? created : removed) {
        observer.closeEditorFor(*s);
        if (project.activeSequence == s) project.activeSequence = nullptr;
    }
    for (EventsChange& change : events) {
        observer.closeEditorFor(*change.sequence);
        // The list put out becomes the other one, so the same call serves both directions: a
        // sequence holding A with B kept here ends up holding B with A kept here.
        change.other = putEventList(project, *change.sequence, change.other);
    }
    for (const HeaderChange& change : headers)
        applyHeader(*change.sequence, toBefore ? change.before : change.after);

    project.trackCount = static_cast<std::uint8_t>(toBefore ? trackCountBefore : trackCountAfter);
    project.songLength = toBefore ? songLengthBefore : songLengthAfter;
    for (const TrackSettingsChange& change : settings) {
        applyTrackSettings(project.track(change.track), toBefore ? change.before : change.after);
        project.row(change.track).requestRedraw(RedrawRequest::Header);
    }
    // Cut loose so that their next pointers don't lead back into the song; a track of -1 means on
    // no track, which SequenceEventsChange tests before it redraws a row.
    for (Sequence* s : toBefore ? created : removed) {
        s->next = nullptr;
        s->track = -1;
    }
    for (const ListChange& change : lists) {
        const std::vector<Sequence*>& list = toBefore ? change.before : change.after;
        // Rewrites the chain from its head and ends it with null, so old links don't matter. Going
        // back from A, C to A, B, C writes head to A, A to B, B to C and C to null; an empty list
        // just clears the head.
        Sequence** link = &project.track(change.track).sequences;
        for (Sequence* s : list) {
            *link = s;
            s->track = static_cast<std::int16_t>(change.track);
            link = &s->next;
        }
        *link = nullptr;
        project.row(change.track).requestRedraw(RedrawRequest::Header);
    }
    // Putting back a smaller track count can leave the active track past the end: with track 7
    // active and 4 tracks restored, the last track takes over.
    if (project.activeTrack >= project.trackCount)
        project.activeTrack = static_cast<std::int16_t>(project.lastTrack());

    // Aliases share their original's list and are counted afresh. A
    // clipboard alias of an original that just left the song would outlive
    // it: the clipboard becomes real copies first, as before a new project.
    std::unordered_set<const Sequence*> inSong;
    for (int track = 0; track < kMaxTracks; ++track)
        for (Sequence* s = project.track(track).sequences; s != nullptr; s = s->next)
            inSong.insert(s);
    for (const Sequence* s = project.clipboard.head; s != nullptr; s = s->next) {
        if (s->isAlias() && inSong.count(s->original) == 0) {
            // One call deals with the whole clipboard, so the search stops at the first such
            // alias.
            makeClipboardReal(project);
            break;
        }
    }
    // All counts are zeroed before any is raised, because an alias may come before its original in
    // the walk. An original with two aliases in the song and one in the clipboard ends at 3.
    for (int track = 0; track < kMaxTracks; ++track)
        for (Sequence* s = project.track(track).sequences; s != nullptr; s = s->next)
            if (!s->isAlias()) s->aliasCount = 0;
    auto follow = [](Sequence* s) {
        if (!s->isAlias()) return;
        s->events = s->original->events;
        ++s->original->aliasCount;
    };
    for (int track = 0; track < kMaxTracks; ++track)
        for (Sequence* s = project.track(track).sequences; s != nullptr; s = s->next) follow(s);
    for (Sequence* s = project.clipboard.head; s != nullptr; s = s->next) follow(s);

    if (!settings.empty() || trackCountBefore != trackCountAfter) {
        rebuildStrips(project);
        for (const TrackSettingsChange& change : settings) {
            // Sends the program again only where the sound or its destination differs; a new name,
            // shift or mute doesn't need it. The test gives the same answer for undo and redo.
            if (change.before.program != change.after.program ||
                change.before.bankMsb != change.after.bankMsb ||
                change.before.bankLsb != change.after.bankLsb ||
                change.before.port != change.after.port ||
                change.before.channel != change.after.channel)
                observer.sendTrackProgram(change.track);
        }
    }
    // The headers brought back their marks and times, so the summary of the marked sequences is
    // worked out again.
    summarizeMarkedSequences(project);
    observer.redrawArrange();
    observer.redrawScrollers();
    observer.redrawBarRuler();
    observer.redrawInfoTrackSection();
    observer.redrawInfoSequenceSection();
    if (songLengthBefore != songLengthAfter) observer.redrawInfoSongSection();
}

// The editor's net change. Its list goes back the way the editor's own undo
// puts lists in, so it may while the song plays: the player takes the new
// list at its next pass, and the list put out is released only once the
// player is past it.
class SequenceEventsChange final : public HistoryChange {
public:
    // Takes over the list from before the edit. The size is counted here once and not again after
    // a swap.
    SequenceEventsChange(Project& project, Sequence& sequence, EventBlock* before)
        : project_(project), sequence_(sequence), other_(before),
          bytes_(countEvents(before) * sizeof(Event)) {}
    ~SequenceEventsChange() override { releaseEventList(project_, other_); }

    void undo(Project& project) override { exchange(project); }
    void redo(Project& project) override { exchange(project); }
    std::size_t bytes() const override { return sizeof(*this) + bytes_; }
    bool needsStoppedPlayer() const override { return false; }

private:
    void exchange(Project& project) {
        project.observer().closeEditorFor(sequence_);
        // Swaps like SongStructureChange::apply(): the list taken out is kept for the opposite
        // direction.
        other_ = putEventList(project, sequence_, other_);
        // The sequence may be out of the song at this point, with a track of -1 and so no row to
        // redraw.
        if (sequence_.track >= 0)
            project.row(sequence_.track).requestRedraw(RedrawRequest::Content);
        project.observer().redrawFlaggedRows();
    }

    Project& project_;
    Sequence& sequence_;
    EventBlock* other_;
    std::size_t bytes_;
};

}  // namespace

// The change owns the list from now on. It is null when the sequence had no events as the session
// began.
std::unique_ptr<HistoryChange> makeEventsChange(Project& project, Sequence& sequence,
                                                EventBlock* before) {
    return std::make_unique<SequenceEventsChange>(project, sequence, before);
}

// Must cover the same fields as applyTrackSettings(): one that is missing from either isn't put
// back by undo.
TrackSettings trackSettingsOf(const Track& track) {
    TrackSettings settings;
    settings.name = track.name;
    settings.port = track.port;
    settings.channel = track.channel;
    settings.bankMsb = track.bankMsb;
    settings.bankLsb = track.bankLsb;
    settings.program = track.program;
    settings.shift = track.shift;
    settings.mute = track.mute;
    settings.automationLane = track.automationLane;
    return settings;
}

void applyTrackSettings(Track& track, const TrackSettings& settings) {
    track.name = settings.name;
    track.port = settings.port;
    track.channel = settings.channel;
    track.bankMsb = settings.bankMsb;
    track.bankLsb = settings.bankLsb;
    track.program = settings.program;
    track.shift = settings.shift;
    track.mute = settings.mute;
    track.automationLane = settings.automationLane;
}

// Leaves out the track and next link, which the track lists restore, the events, which are copied
// separately, and the alias count, which apply() counts anew.
SequenceHeader headerOf(const Sequence& sequence) {
    SequenceHeader header;
    header.name = sequence.name;
    header.start = sequence.start;
    header.end = sequence.end;
    header.transpose = sequence.transpose;
    header.marked = sequence.marked;
    header.mute = sequence.mute;
    header.original = sequence.original;
    return header;
}

// After takeChange() there is nothing left to free here; the work is for a capture that was
// abandoned or failed.
SongStructureCapture::~SongStructureCapture() {
    if (project_ != nullptr && project_->sequenceKeeper == this) project_->sequenceKeeper = nullptr;
    releaseCopies();
    // Kept but never handed to a change: freed as if no history had been
    // kept, and the history learns that its steps may refer to them.
    if (!kept_.empty() && project_ != nullptr) ++project_->sequencesFreedUnkept;
    for (Sequence* s : kept_) releaseDetached(s);
}

void SongStructureCapture::releaseCopies() {
    for (auto& [sequence, copy] : eventCopies_) freeEventList(copy);
    eventCopies_.clear();
}

// Ownership passes to the capture, until takeChange() hands the sequence to a change or frees it.
void SongStructureCapture::keep(Sequence& sequence) {
    kept_.push_back(&sequence);
}

// False means an event list could not be copied in full. The copies are released then and the
// capture doesn't register as the keeper, so it must not be relied on for a step.
bool SongStructureCapture::capture(Project& project, EventScope scope,
                                   const Sequence* oneSequence) {
    project_ = &project;
    trackCount_ = project.trackCount;
    songLength_ = project.songLength;
    std::size_t count = 0;
    for (int track = 0; track < kMaxTracks; ++track) {
        tracks_[static_cast<std::size_t>(track)] = trackSettingsOf(project.track(track));
        lists_[static_cast<std::size_t>(track)] = listOf(project.track(track));
        count += lists_[static_cast<std::size_t>(track)].size();
    }
    headers_.reserve(count);
    std::unordered_set<const Sequence*> scoped;
    const Sequence* active = project.activeSequence;
    for (int track = 0; track < kMaxTracks; ++track) {
        const Sequence* previous = nullptr;
        for (Sequence* s : lists_[static_cast<std::size_t>(track)]) {
            headers_.emplace(s, headerOf(*s));
            bool inScope = false;
            switch (scope) {
                case EventScope::None:
                    break;
                case EventScope::Marked:
                    inScope = s->marked != 0;
                    break;
                // Takes the first of each run of two or more marked neighbours. With marks 0 1 1 1
                // 0 1 only the second sequence is in scope: the third and fourth follow a marked
                // one and the last has no marked successor.
                case EventScope::MergeTargets:
                    inScope = s->marked != 0 && (previous == nullptr || previous->marked == 0) &&
                              s->next != nullptr && s->next->marked != 0;
                    break;
                // The track is that of the active sequence, not project.activeTrack, and nothing
                // is in scope when no sequence is active.
                case EventScope::ActiveTrack:
                    inScope = active != nullptr && active->track == track;
                    break;
                case EventScope::OneSequence:
                    inScope = oneSequence == s;
                    break;
                case EventScope::All:
                    inScope = true;
                    break;
            }
            // Copies are made per source, and the set keeps one entry when several sequences in
            // scope lead to the same one.
            if (inScope) scoped.insert(&s->source());
            previous = s;
        }
    }
    for (const Sequence* s : scoped) {
        if (s->events == nullptr) {
            // An empty list gets an entry too, so events the command adds to it are still noticed.
            eventCopies_.emplace(const_cast<Sequence*>(s), nullptr);
            continue;
        }
        EventBlock* copy = copyEventList(project, s->events);
        // A short copy would lose events on undo, so one failure gives up the whole capture.
        if (copy == nullptr || blockCount(copy) != blockCount(s->events)) {
            freeEventList(copy);
            releaseCopies();
            return false;
        }
        eventCopies_.emplace(const_cast<Sequence*>(s), copy);
    }
    project.sequenceKeeper = this;
    return true;
}

std::unique_ptr<HistoryChange> SongStructureCapture::takeChange(Project& project) {
    // Unregistered first, so nothing more is handed to this capture while its contents are being
    // given away.
    if (project.sequenceKeeper == this) project.sequenceKeeper = nullptr;
    auto change = std::make_unique<SongStructureChange>();
    change->trackCountBefore = trackCount_;
    change->trackCountAfter = project.trackCount;
    change->songLengthBefore = songLength_;
    change->songLengthAfter = project.songLength;

    std::unordered_set<Sequence*> inSong;
    for (int track = 0; track < kMaxTracks; ++track) {
        const auto index = static_cast<std::size_t>(track);
        const TrackSettings now = trackSettingsOf(project.track(track));
        if (!(now == tracks_[index])) change->settings.push_back({track, tracks_[index], now});
        std::vector<Sequence*> list = listOf(project.track(track));
        for (Sequence* s : list) {
            inSong.insert(s);
            // A sequence with no header from before the command was made by it. Its current state
            // is all that's needed, since undo takes it out whole.
            const auto before = headers_.find(s);
            if (before == headers_.end()) {
                change->created.push_back(s);
                continue;
            }
            const SequenceHeader after = headerOf(*s);
            const SequenceHeader& was = before->second;
            // Changed marks are recorded so that undo brings them back, but they don't make a step
            // by themselves; realChange below looks past them.
            if (!after.sameExceptMarks(was) || after.marked != was.marked)
                change->headers.push_back({s, was, after});
        }
        if (list != lists_[index]) change->lists.push_back({track, lists_[index], std::move(list)});
    }
    bool realChange = false;
    for (const HeaderChange& header : change->headers)
        realChange = realChange || !header.after.sameExceptMarks(header.before);
    // Sequences known before the command pass to the change as removed. One that was both made and
    // dropped by the command is freed at once, and one that is back in a track is left to the
    // song.
    for (Sequence* s : kept_) {
        if (headers_.count(s) != 0) {
            change->removed.push_back(s);
            // Put back as it was, wherever the command had moved it to.
            change->headers.push_back({s, headers_[s], headerOf(*s)});
        } else if (inSong.count(s) == 0) {
            releaseDetached(s);  // made and removed within the command
        }
    }
    kept_.clear();
    const std::unordered_set<Sequence*> removed(change->removed.begin(), change->removed.end());
    for (auto& [sequence, copy] : eventCopies_) {
        // Tested before the events are looked at: a sequence neither in the song nor kept may be
        // gone, and its pointer must not be followed.
        const bool present = inSong.count(sequence) != 0 || removed.count(sequence) != 0;
        if (!present || sameEvents(copy, sequence->events)) {
            freeEventList(copy);
            continue;
        }
        // The copy from before now belongs to the change, while the sequence keeps the list the
        // command left.
        change->events.push_back({sequence, copy, countEvents(copy) * sizeof(Event)});
    }
    // Only the entries go; each copy has been freed or handed over above, so releaseCopies() would
    // free them a second time.
    eventCopies_.clear();
    // Counts the event blocks of created and removed originals for bytes(). Aliases are left out
    // because their blocks belong to the original.
    for (const std::vector<Sequence*>* held : {&change->created, &change->removed})
        for (const Sequence* s : *held)
            if (!s->isAlias()) change->heldBlocks += blockCount(s->events);
    realChange = realChange || change->trackCountBefore != change->trackCountAfter ||
                 change->songLengthBefore != change->songLengthAfter ||
                 !change->settings.empty() || !change->lists.empty() ||
                 !change->events.empty() || !change->created.empty() ||
                 !change->removed.empty();
    // At most changed marks are left here, so the change that is thrown away owns no sequence or
    // event list.
    if (!realChange) return nullptr;
    return change;
}

}  // namespace trelvo
