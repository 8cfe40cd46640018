#include "midi/TrackPlayback.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "midi/PlayerClock.h"
#include "midi/PortSends.h"
#include "model/EventList.h"
#include "project/Project.h"

namespace trelvo {

namespace {

constexpr std::uint8_t kNoteOff = 0x80;
constexpr std::uint8_t kNoteOn = 0x90;
constexpr std::uint8_t kPitchBend = 0xE0;
constexpr std::uint8_t kPitchBendCentre = 64;
constexpr int kKeys = 128;
constexpr int kChannels = 16;

// An event of a track's list of sequences; no sequence once the list is done.
// `list` is the sequence's list as the cursor found it: a list put in since
// differs from it. A cursor that ran out remembers the sequence it ran out in
// and that sequence's list then, for an edit that gives it more to play.
struct Cursor {
    Sequence* sequence = nullptr;
    EventSlot at;
    EventBlock* list = nullptr;
    Sequence* ranOutIn = nullptr;
};

Cursor ranOut(Sequence* sequence, EventBlock* list) {
    Cursor cursor;
    cursor.list = list;
    cursor.ranOutIn = sequence;
    return cursor;
}

// A list ends at a null block, past a block's last slot or at an end marker. The order matters:
// the slot is read only once block and index are known to be good.
bool atEnd(const EventSlot& at) {
    return at.block == nullptr || at.slot >= kEventsPerBlock ||
           at.block->slots[static_cast<std::size_t>(at.slot)].isEndMarker();
}

// The first event of the first sequence from `sequence` on that has one.
Cursor firstEventFrom(Sequence* sequence) {
    for (; sequence != nullptr; sequence = sequence->next) {
        EventBlock* list = sequence->events;
        if (!atEnd({list, 0})) return {sequence, {list, 0}, list};
    }
    return {};
}

// The cursor must stand on an event; callers test its sequence for null first.
const Event& eventAt(const Cursor& cursor) {
    return cursor.at.block->slots[static_cast<std::size_t>(cursor.at.slot)];
}

Tick clampTick(std::int64_t value) {
    return static_cast<Tick>(std::clamp<std::int64_t>(value, std::numeric_limits<Tick>::min(),
                                                      std::numeric_limits<Tick>::max()));
}

// The absolute tick of the cursor's event; a damaged file may put it
// beyond the tick range.
Tick absoluteTick(const Cursor& cursor) {
    // Added in 64 bits, so that a large start plus a large position cannot wrap before the clamp.
    return clampTick(std::int64_t{cursor.sequence->start} + eventAt(cursor).position);
}

void advance(Cursor& cursor) {
    EventSlot at = cursor.at;
    if (++at.slot == kEventsPerBlock) at = {at.block->next, 0};
    if (atEnd(at)) {
        Sequence* done = cursor.sequence;
        EventBlock* list = cursor.list;
        cursor = firstEventFrom(done->next);
        if (cursor.sequence == nullptr) cursor = ranOut(done, list);
    } else {
        cursor.at = at;
    }
}

Cursor playCursor(const Track& track) {
    return {track.playSequence, track.playCursor, track.playList, track.playRanOutIn};
}

void storePlayCursor(Track& track, const Cursor& cursor) {
    track.playSequence = cursor.sequence;
    track.playCursor = cursor.at;
    track.playList = cursor.list;
    track.playRanOutIn = cursor.ranOutIn;
}

bool portOpen(const Project& project, int port) {
    return port < kOutputPorts && project.midiOutput().linked(port);
}

Tick portLatency(const Project& project, const PlayerClock& clock, int port) {
    if (port >= kOutputPorts) return 0;
    return clock.latencyTicks(project.ports.output(port).latency.load());
}

// Key plus transposition, or -1 outside 0..127: such a note is dropped.
int transposedKey(const Event& event, const Sequence& sequence) {
    // Key 120 with a transposition of 12 would be 132, so the result is -1.
    const int key = event.data1 + sequence.transpose.load();
    return key >= 0 && key < kKeys ? key : -1;
}

// The note state row and channel an event's note lands on.
int eventChannel(const Track& track, const Event& event) {
    return track.hasFixedChannel() ? track.channel.load() : event.channel();
}

std::atomic<std::uint8_t>& keyMark(Project& project, int port, int channel, int key) {
    return project.ports.noteState(port, channel).keys[static_cast<std::size_t>(key)];
}

void sendEvent(Project& project, const PlayerClock& clock, const Track& track,
               const Sequence& sequence, const Event& event, Tick due) {
    const int port = track.port.load();
    const int channel = eventChannel(track, event);
    // A muted event is dropped, but the caller's cursor still passes it, so unmuting does not
    // replay what was missed.
    if (project.mixer.muted(port, channel) || track.mute.load() != 0 || sequence.mute.load() != 0)
        return;
    const bool note = event.isNoteOn() || event.isNoteOff();
    // Only notes are transposed; in other messages data1 is not a key, such as the controller
    // number of a control change.
    const int key = note ? transposedKey(event, sequence) : event.data1;
    if (key < 0) return;
    // On a track fixed to channel 5, status 0x93 goes out as 0x95.
    const auto status = static_cast<std::uint8_t>(
        track.hasFixedChannel() ? (event.status & 0xF0) | channel : event.status);
    // Stamped with its own due time, so events sent in one pass keep their spacing.
    project.midiOutput().sendShortAt(port, clock.timeOfTick(due), status,
                                     static_cast<std::uint8_t>(key), event.data2);
    if (event.isNoteOn()) {
        // Marked under the transposed key and the channel actually used, so that silenceTrack
        // releases the key that sounds.
        keyMark(project, port, channel, key).store(event.data2, std::memory_order_relaxed);
        project.mixer.noteLevel(port, channel, event.data2);
    } else if (event.isNoteOff()) {
        keyMark(project, port, channel, key).store(0, std::memory_order_relaxed);
    } else if (event.isControlChange()) {
        project.mixer.controllerSent(port, channel, event.data1, event.data2);
    }
}

// On reaching a sequence, when what the port and channel last got differs.
// Due with the sequence's start, so it goes out ahead of its first notes.
void sendProgramOnReaching(Project& project, const PlayerClock& clock, int index,
                           const Sequence& sequence, Tick latency, Tick position) {
    const Tick start = eventTime(project.track(index), sequence.start, latency);
    if (position < start || !trackProgramPending(project, index)) return;
    sendTrackProgramAt(project, index, clock.timeOfTick(start));
}

// Sends the events sent at or before `position`.
void playUpTo(Project& project, const PlayerClock& clock, int index, Tick position,
              Tick& nextEventTime) {
    Track& track = project.track(index);
    if (track.playSequence == nullptr || !portOpen(project, track.port.load())) return;
    const Tick latency = portLatency(project, clock, track.port.load());
    // Limits the program check to once per sequence in each pass instead of once per event.
    const Sequence* programChecked = nullptr;
    Cursor cursor = playCursor(track);
    for (; cursor.sequence != nullptr; advance(cursor)) {
        const Sequence& sequence = *cursor.sequence;
        if (&sequence != programChecked) {
            sendProgramOnReaching(project, clock, index, sequence, latency, position);
            programChecked = &sequence;
        }
        const Event& event = eventAt(cursor);
        const Tick due = eventTime(track, absoluteTick(cursor), latency);
        // An event due exactly at the position is still sent. The first later one stays under the
        // cursor for the next pass and can only lower nextEventTime, so one variable can gather
        // the earliest time over several tracks.
        if (due > position) {
            nextEventTime = std::min(nextEventTime, due);
            break;
        }
        sendEvent(project, clock, track, sequence, event, due);
    }
    // Once the list is done this stores a null sequence, which trackHasEventsLeft reads as
    // finished.
    storePlayCursor(track, cursor);
}

// What the notes of a list say about keys that sound now, by channel and
// key: the last note event of such a key before a slot decides.
enum class KeyState : std::uint8_t { Silent, Asked, EndsThere, SoundsThere };
using KeyStates = std::array<std::array<KeyState, kKeys>, kChannels>;

EventSlot slotBefore(EventSlot at) {
    if (at.slot > 0) return {at.block, static_cast<std::int16_t>(at.slot - 1)};
    if (at.block->previous != nullptr) return {at.block->previous, kEventsPerBlock - 1};
    return {};
}

// Behind the last slot of the list's last block.
EventSlot behindLastBlock(EventBlock* list) {
    if (list == nullptr) return {};
    while (list->next != nullptr)
        list = list->next;
    return {list, kEventsPerBlock};
}

// Back from `stop` (from the end when `stop` is none) until every asked key
// has its answer; keys left unanswered have no note there.
void answerKeys(const Track& track, const Sequence& sequence, EventBlock* list, EventSlot stop,
                int asked, KeyStates& keys) {
    if (stop.block == nullptr) stop = behindLastBlock(list);
    if (stop.block == nullptr) return;
    for (EventSlot at = slotBefore(stop); at.block != nullptr && asked > 0;
         at = slotBefore(at)) {
        const Event& event = at.block->slots[static_cast<std::size_t>(at.slot)];
        if (!event.isNoteOn() && !event.isNoteOff()) continue;
        const int key = transposedKey(event, sequence);
        if (key < 0) continue;
        KeyState& state = keys[static_cast<std::size_t>(eventChannel(track, event))]
                              [static_cast<std::size_t>(key)];
        if (state != KeyState::Asked) continue;
        state = event.isNoteOn() && event.data2 != 0 ? KeyState::SoundsThere : KeyState::EndsThere;
        --asked;
    }
}

// A note-off, due at `due`, for every key sounding on the track's port that
// the sequence's old list left sounding and its new `list` does not: its
// note-off was moved before the cursor or deleted, and would never come.
void endAbandonedNotes(Project& project, const Track& track, const Sequence& sequence,
                       EventBlock* list, const Cursor& old, const Cursor& now, ClockTime due) {
    const int port = track.port.load();
    if (!portOpen(project, port)) return;
    const bool fixed = track.hasFixedChannel();
    const int firstChannel = fixed ? track.channel.load() : 0;
    const int lastChannel = fixed ? firstChannel : kChannels - 1;
    KeyStates before{};
    int asked = 0;
    for (int channel = firstChannel; channel <= lastChannel; ++channel) {
        for (int key = 0; key < kKeys; ++key) {
            if (keyMark(project, port, channel, key).load(std::memory_order_relaxed) == 0) continue;
            before[static_cast<std::size_t>(channel)][static_cast<std::size_t>(key)] =
                KeyState::Asked;
            ++asked;
        }
    }
    if (asked == 0) return;
    KeyStates after = before;
    answerKeys(track, sequence, old.list, old.sequence == &sequence ? old.at : EventSlot{}, asked,
               before);
    answerKeys(track, sequence, list, now.sequence == &sequence ? now.at : EventSlot{}, asked,
               after);
    for (int channel = firstChannel; channel <= lastChannel; ++channel) {
        for (int key = 0; key < kKeys; ++key) {
            const auto c = static_cast<std::size_t>(channel);
            const auto k = static_cast<std::size_t>(key);
            if (before[c][k] != KeyState::SoundsThere || after[c][k] == KeyState::SoundsThere)
                continue;
            if (keyMark(project, port, channel, key).exchange(0, std::memory_order_relaxed) == 0)
                continue;
            project.midiOutput().sendShortAt(port, due,
                                             static_cast<std::uint8_t>(kNoteOff | channel),
                                             static_cast<std::uint8_t>(key), 0);
        }
    }
}

// How many blocks lie before the slot's block in its list.
std::size_t blocksBefore(EventSlot at) {
    std::size_t count = 0;
    for (const EventBlock* block = at.block->previous; block != nullptr; block = block->previous)
        ++count;
    return count;
}

// The slot at the same place (block number and slot) in another list, or
// behind its last block when it has fewer.
EventSlot samePlaceIn(EventBlock* list, EventSlot at) {
    EventBlock* block = list;
    for (std::size_t n = blocksBefore(at); n > 0; --n) {
        if (block->next == nullptr) return {block, kEventsPerBlock};
        block = block->next;
    }
    return {block, at.slot};
}

// The play cursor moved from its sequence's old list to the new one: onto
// the first event due after `sent`, the last tick whose events went out.
// Events of the new list due by then count as sent, the rest as not, so an
// edit makes the player neither repeat nor skip anything. An edit changes
// the list little around the cursor, so the search starts where the cursor
// was: from there it is as long as the edit moved things.
void followPlayCursor(Project& project, const PlayerClock& clock, int index, Tick sent,
                      ClockTime due) {
    Track& track = project.track(index);
    const Cursor old = playCursor(track);
    Sequence* sequence = old.sequence != nullptr ? old.sequence : old.ranOutIn;
    if (sequence == nullptr) return;
    EventBlock* list = sequence->events;
    if (list == old.list) return;
    const Tick latency = portLatency(project, clock, track.port.load());
    const auto dueOf = [&](EventSlot at) {
        const Event& event = at.block->slots[static_cast<std::size_t>(at.slot)];
        return eventTime(track, clampTick(std::int64_t{sequence->start} + event.position),
                         latency);
    };
    // A cursor held back by a closed port has sent nothing from its event on.
    if (old.sequence != nullptr && !atEnd(old.at))
        sent = std::min<Tick>(sent, dueOf(old.at) - 1);

    Cursor cursor;
    if (list != nullptr && !atEnd({list, 0})) {
        // Back over what lies behind the end or is not yet due, then on over
        // what is.
        EventSlot at = old.sequence != nullptr ? samePlaceIn(list, old.at) : behindLastBlock(list);
        for (EventSlot before = slotBefore(at);
             before.block != nullptr &&
             (before.block->slots[static_cast<std::size_t>(before.slot)].isEndMarker() ||
              dueOf(before) > sent);
             before = slotBefore(before))
            at = before;
        while (!atEnd(at) && dueOf(at) <= sent)
            if (++at.slot == kEventsPerBlock) at = {at.block->next, 0};
        if (!atEnd(at)) cursor = Cursor{sequence, at, list};
    }
    if (cursor.sequence == nullptr) {
        cursor = firstEventFrom(sequence->next);
        if (cursor.sequence == nullptr) cursor = ranOut(sequence, list);
    }
    endAbandonedNotes(project, track, *sequence, list, old, cursor, due);
    storePlayCursor(track, cursor);
}

}  // namespace

void followEditedLists(Project& project, const PlayerClock& clock, int index, Tick sent,
                       Tick loopStart, ClockTime due) {
    followPlayCursor(project, clock, index, sent, due);
    const TrackRowState& row = project.row(index);
    // Without a loop cursor an edit may have given the loop something to play.
    if (row.loopSequence == nullptr || row.loopSequence->events != row.loopList)
        prepareLoopCursor(project, clock, index, loopStart);
}

Tick eventTime(const Track& track, Tick tick, Tick latencyTicks) {
    // Latency brings an event forward and a positive shift puts it back: tick 960 with latency 10
    // and shift 5 is due at 955.
    return clampTick(std::int64_t{tick} - latencyTicks + track.shift.load());
}

// Finds the notes held at the position without replaying the past: the walk only notes velocities,
// and what remains is sent at the end. With no latency or shift, a note of velocity 90 from tick
// 100 to 300 is restarted at position 200 but not at 400.
void chaseTrack(Project& project, const PlayerClock& clock, int index, ClockTime due) {
    Track& track = project.track(index);
    const int port = track.port.load();
    const bool open = portOpen(project, port);
    const Tick latency = portLatency(project, clock, port);
    const Tick position = clock.position();
    // Data bytes 0 and 64 are the low and high halves of 8192, the bend's centre. Without a fixed
    // channel the track has no single channel to reset.
    if (open && track.hasFixedChannel())
        project.midiOutput().sendShortAt(
            port, due, static_cast<std::uint8_t>(kPitchBend | track.channel.load()), 0,
            kPitchBendCentre);

    Sequence* first = track.sequences;
    // Sequences that ended before the position are passed over whole, so a note left on in one of
    // them is not restarted.
    while (first != nullptr && std::int64_t{first->end} + track.shift.load() < position)
        first = first->next;

    // Velocities of the notes sounding at the position, by channel and key.
    std::array<std::array<std::uint8_t, kKeys>, kChannels> sounding{};
    Cursor cursor = firstEventFrom(first);
    for (; cursor.sequence != nullptr; advance(cursor)) {
        const Event& event = eventAt(cursor);
        // Stops at an event due exactly at the position, which playUpTo then sends; no event is
        // handled by both or by neither.
        if (eventTime(track, absoluteTick(cursor), latency) >= position) break;
        if (!(event.isNoteOn() || event.isNoteOff()) || cursor.sequence->mute.load() != 0) continue;
        const int key = transposedKey(event, *cursor.sequence);
        if (key < 0) continue;
        sounding[static_cast<std::size_t>(eventChannel(track, event))]
                [static_cast<std::size_t>(key)] = event.isNoteOn() ? event.data2 : 0;
    }
    // Stored before the return below, so that a muted track or one without an open port also gets
    // its new cursor.
    storePlayCursor(track, cursor);

    if (!open || track.mute.load() != 0) return;
    for (int channel = 0; channel < kChannels; ++channel) {
        if (project.mixer.muted(port, channel)) continue;
        for (int key = 0; key < kKeys; ++key) {
            const std::uint8_t velocity =
                sounding[static_cast<std::size_t>(channel)][static_cast<std::size_t>(key)];
            if (velocity == 0) continue;
            project.midiOutput().sendShortAt(port, due,
                                             static_cast<std::uint8_t>(kNoteOn | channel),
                                             static_cast<std::uint8_t>(key), velocity);
            // Restarted notes are marked like played ones, so silenceTrack finds them too.
            keyMark(project, port, channel, key).store(velocity, std::memory_order_relaxed);
            project.mixer.noteLevel(port, channel, velocity);
        }
    }
}

void prepareLoopCursor(Project& project, const PlayerClock& clock, int index, Tick loopStart) {
    Track& track = project.track(index);
    const Tick latency = portLatency(project, clock, track.port.load());
    Sequence* first = track.sequences;
    while (first != nullptr && eventTime(track, first->end, latency) < loopStart)
        first = first->next;
    // A sequence whose events all lie before the loop start hands on to the
    // next one rather than ending the track after the jump.
    Cursor cursor = firstEventFrom(first);
    while (cursor.sequence != nullptr &&
           eventTime(track, absoluteTick(cursor), latency) < loopStart)
        advance(cursor);
    TrackRowState& row = project.row(index);
    row.loopSequence = cursor.sequence;
    row.loopCursor = cursor.at;
    row.loopList = cursor.list;
}

void playTrackEvents(Project& project, const PlayerClock& clock, int index, Tick& nextEventTime) {
    playUpTo(project, clock, index, clock.position(), nextEventTime);
}

void playTrackEventsBefore(Project& project, const PlayerClock& clock, int index, Tick end) {
    // The first event past the end must not set the caller's next event time, so it goes into a
    // throwaway.
    Tick ignored = std::numeric_limits<Tick>::max();
    // playUpTo includes its position, hence the minus one: with an end of 1920, events due up to
    // 1919 go out and one at 1920 does not. The clock still limits it, so nothing is sent early.
    playUpTo(project, clock, index, std::min(clock.position(), end - 1), ignored);
}

void silenceTrack(Project& project, int index, ClockTime due) {
    const Track& track = project.track(index);
    const int port = track.port.load();
    if (!portOpen(project, port)) return;
    const bool fixed = track.hasFixedChannel();
    // Without a fixed channel the events choose their own, so all 16 are searched.
    const int firstChannel = fixed ? track.channel.load() : 0;
    const int lastChannel = fixed ? firstChannel : kChannels - 1;
    for (int channel = firstChannel; channel <= lastChannel; ++channel) {
        for (int key = 0; key < kKeys; ++key) {
            // Reads and clears the mark in one step, so a second call sends no further note-off.
            // Marks belong to port and channel, not to the track, so keys another track sounded
            // there are released as well.
            if (keyMark(project, port, channel, key).exchange(0, std::memory_order_relaxed) == 0)
                continue;
            project.midiOutput().sendShortAt(port, due,
                                             static_cast<std::uint8_t>(kNoteOff | channel),
                                             static_cast<std::uint8_t>(key), 0);
        }
    }
}

void restoreLoopCursor(Project& project, int index) {
    Track& track = project.track(index);
    const TrackRowState& row = project.row(index);
    track.playSequence = row.loopSequence;
    track.playCursor = row.loopCursor;
    track.playList = row.loopList;
    track.playRanOutIn = nullptr;
}

bool trackHasEventsLeft(const Project& project, int index) {
    const Track& track = project.track(index);
    // A track without an open port counts as done, since playUpTo does not move its cursor and
    // waiting for its end would not finish.
    return track.playSequence != nullptr && portOpen(project, track.port.load());
}

}  // namespace trelvo
