/*
 * Stands in for the popups in tests: each question is first written to a list, then answered from
 * values the test queued beforehand. The answer callback runs before the ask method returns, so a
 * test sees the result right after the click that led to the question. An entry is taken off its
 * queue before the callback runs, so a question asked from within the callback gets the next one.
 */
#pragma once

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <QStringList>

#include "gui/widgets/PopupAsker.h"

namespace trelvo::test {

// Answers the windows' questions at once from queues and records what was
// asked: "text Unnamed 127", "number 100 40..4000", "channel 1/0",
// "program 2", "grid 0". An empty queue (or a null text) is a cancelled popup:
// no answer comes.
class ScriptedAsk final : public gui::PopupAsker {
public:
    std::vector<std::string> asked;
    std::deque<QString> texts;
    // Shared by askNumber and askController, so entries must be queued in the order the questions
    // come.
    std::deque<int> numbers;
    std::deque<gui::ChannelChoice> channels;
    std::deque<int> grids;
    bool programChosen = true;

    void askText(QPoint, const QString& value, int maxLength, TextAnswer answer) override {
        asked.push_back("text " + value.toStdString() + " " + std::to_string(maxLength));
        if (texts.empty()) return;
        const QString text = texts.front();
        texts.pop_front();
        // An empty but non-null text does count as an answer. The length limit is recorded, not
        // applied.
        if (!text.isNull()) answer(text);
    }
    void askNumber(QPoint, int value, int minimum, int maximum, NumberAnswer answer) override {
        asked.push_back("number " + std::to_string(value) + " " + std::to_string(minimum) +
                        ".." + std::to_string(maximum));
        if (numbers.empty()) return;
        const int number = numbers.front();
        numbers.pop_front();
        // With limits 40 to 4000 a queued 5000 is answered as 4000; askController passes its
        // number on unchanged.
        answer(std::clamp(number, minimum, maximum));
    }
    void askChannel(QPoint, gui::ChannelChoice current, const QStringList&, ChannelAnswer answer) override {
        asked.push_back("channel " + std::to_string(current.channel) + "/" +
                        std::to_string(current.port));
        if (channels.empty()) return;
        const gui::ChannelChoice choice = channels.front();
        channels.pop_front();
        // Choosing the current channel again uses up the entry but gives no answer.
        if (choice != current) answer(choice);
    }
    void askGrid(QPoint, QuantizeGrids offered, NumberAnswer answer) override {
        asked.push_back("grid " + std::to_string(static_cast<int>(offered)));
        if (grids.empty()) return;
        const int grid = grids.front();
        grids.pop_front();
        // A queued 0 is used up as a cancelled popup.
        if (grid != 0) answer(grid);
    }
    // The compressor answers Okay with compressorSettings when set, else cancels.
    std::optional<CompressorSettings> compressorSettings;
    void askCompressor(QPoint, const CompressorSettings& settings, CompressorClosed closed) override {
        asked.emplace_back("compressor");
        // Unlike the others this callback runs on cancel too, with the settings passed in and
        // false.
        closed(compressorSettings.value_or(settings), compressorSettings.has_value());
    }
    void askController(QPoint, const ControllerTable*, NumberAnswer answer) override {
        asked.emplace_back("controller");
        if (numbers.empty()) return;
        const int number = numbers.front();
        numbers.pop_front();
        answer(number);
    }
    void askProgram(QPoint, Project&, int track, Chosen chosen) override {
        asked.push_back("program " + std::to_string(track));
        // Sets no program in the project; it just reports that one was chosen.
        if (programChosen) chosen();
    }
};

}  // namespace trelvo::test
