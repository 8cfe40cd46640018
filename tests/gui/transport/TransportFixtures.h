/*
 * Stands in for the transport bar's partners so that its logic can run without an engine or
 * popups. Two of the fakes append each call to a vector of strings, which a test then compares in
 * order, while the player only counts its wakes. Answers are set beforehand: a flag or a queue
 * decides what the code under test gets back.
 */
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <QStringList>

#include "gui/transport/InfoPanelEdits.h"
#include "gui/transport/TransportCommands.h"
#include "midi/PlayerControl.h"

namespace trelvo::test {

// Records the transport calls as "startPlayback", "locate 1024", "sync 1".
class RecordingCommands final : public gui::TransportCommands {
public:
    std::vector<std::string> calls;
    bool syncAnswer = true;  // false: the Sync button is refused

    void startPlayback() override { calls.emplace_back("startPlayback"); }
    void startRecording() override { calls.emplace_back("startRecording"); }
    void stopOrRewind() override { calls.emplace_back("stopOrRewind"); }
    void locate(Tick position) override { calls.push_back("locate " + std::to_string(position)); }
    bool syncButtonChanged(bool selected) override {
        calls.push_back(std::string("sync ") + (selected ? "1" : "0"));
        // The result is the state the button ends up in. With syncAnswer false, a request for true
        // returns false, so the button stays as it was.
        return syncAnswer ? selected : !selected;
    }
};

// A player that is idle as soon as it is asked.
class IdlePlayer final : public PlayerControl {
public:
    int wakes = 0;
    void wakePlayer() override { ++wakes; }
    bool waitUntilIdle(ClockDuration) override { return true; }
};

// Answers the info panel's questions from queues and records what was asked:
// "text Unnamed 127", "number 100 40..4000", "channel 1/0", "program 2".
class ScriptedAsk final : public gui::InfoPanelAsk {
public:
    std::vector<std::string> asked;
    std::deque<QString> texts;  // a null QString: the popup was cancelled
    std::deque<int> numbers;
    std::deque<gui::ChannelChoice> channels;
    bool programChosen = true;

    std::optional<QString> text(QPoint, const QString& value, int maxLength) override {
        asked.push_back("text " + value.toStdString() + " " + std::to_string(maxLength));
        // An empty queue counts as a cancelled popup, since the fallback is a null QString. An
        // empty but non-null string is still an answer.
        const QString answer = take(texts, QString());
        if (answer.isNull()) return std::nullopt;
        return answer;
    }
    int number(QPoint, int value, int minimum, int maximum) override {
        asked.push_back("number " + std::to_string(value) + " " + std::to_string(minimum) +
                        ".." + std::to_string(maximum));
        // With nothing queued the current value comes back, as if the user had confirmed it
        // unchanged. A queued number is not held to the minimum and maximum.
        return take(numbers, value);
    }
    gui::ChannelChoice channel(QPoint, gui::ChannelChoice current, const QStringList&) override {
        asked.push_back("channel " + std::to_string(current.channel) + "/" +
                        std::to_string(current.port));
        return take(channels, current);
    }
    bool program(QPoint, Project&, int track) override {
        asked.push_back("program " + std::to_string(track));
        return programChosen;
    }

private:
    // Answers leave in the order they were queued, one per question.
    template <typename T>
    static T take(std::deque<T>& queue, T fallback) {
        if (queue.empty()) return fallback;
        T value = queue.front();
        queue.pop_front();
        return value;
    }
};

}  // namespace trelvo::test
