#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/FixedString.h"

namespace trelvo {

inline constexpr int kControllerCount = 128;

// Kind bits of a controller.
inline constexpr std::uint8_t kControllerCentred = 1;  // drawn around the middle, like a pan
inline constexpr std::uint8_t kControllerSwitch = 2;   // the editor sets only 0 and 127
inline constexpr std::uint8_t kControllerNamed = 4;    // named in the controller file

// The names and kinds of controllers 0-127. A controller no file names is
// called "(Contr. <number>)" and has kind 0.
struct ControllerTable {
    ControllerTable() noexcept { reset(); }

    // Every controller back to its default name and kind 0.
    void reset() noexcept;

    std::array<Name, kControllerCount> names;
    std::array<std::uint8_t, kControllerCount> kinds{};
};

// "(Contr. <number>)"
Name defaultControllerName(int number) noexcept;

// One program of a bank and the bank select and program numbers that choose it.
struct ProgramEntry {
    Name name;
    std::int8_t bankMsb = -1;  // -1: not sent
    std::int8_t bankLsb = -1;
    std::int8_t program = 0;
    ProgramEntry* next = nullptr;
};

// Named programs that apply on a range of channels. Owns its entries.
struct Bank {
    Bank() noexcept = default;
    ~Bank();
    Bank(const Bank&) = delete;
    Bank& operator=(const Bank&) = delete;

    // Only a containment test: a range read from a file may reach outside
    // 0-15 or be empty (first above last).
    bool appliesTo(int channel) const { return channel >= firstChannel && channel <= lastChannel; }

    Name name;
    ProgramEntry* firstProgram = nullptr;
    ProgramEntry* lastProgram = nullptr;
    std::size_t programCount = 0;
    std::int8_t firstChannel = 0;  // both inclusive
    std::int8_t lastChannel = 15;
    Bank* next = nullptr;
};

// What a connected device offers: banks of programs and controller names.
// Owns its banks; the library links instruments through next.
struct Instrument {
    Instrument() noexcept = default;
    ~Instrument();
    Instrument(const Instrument&) = delete;
    Instrument& operator=(const Instrument&) = delete;

    // Frees every bank with its entries.
    void freeBanks() noexcept;

    Name name;  // its definition file's name; "???" for the default instrument
    Bank* firstBank = nullptr;
    Bank* lastBank = nullptr;
    std::size_t bankCount = 0;
    ControllerTable controllers;
    Instrument* next = nullptr;
};

// Append through the allocation hook; none when no memory is available.
// Names longer than 127 bytes are cut.
Bank* appendBank(Instrument& instrument, std::string_view name, std::int8_t firstChannel,
                 std::int8_t lastChannel);
ProgramEntry* appendProgram(Bank& bank, std::string_view name, std::int8_t bankMsb,
                            std::int8_t bankLsb, std::int8_t program);

// Where findProgram found an entry: the bank's position among all banks of
// the instrument and the entry's position in that bank, both from 0.
struct ProgramPosition {
    int bank = 0;
    int entry = 0;

    friend bool operator==(const ProgramPosition&, const ProgramPosition&) = default;
};

// The first entry, in the banks that apply on the channel, with equal bank
// select and program numbers. A negative program is never found.
std::optional<ProgramPosition> findProgram(const Instrument& instrument, int channel,
                                           std::int8_t bankMsb, std::int8_t bankLsb,
                                           std::int8_t program);

}  // namespace trelvo
