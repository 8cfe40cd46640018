/*
 * Keeps an instrument's banks, and each bank's programs, as singly linked lists in the order they
 * were appended. Each list has a tail pointer, so appending takes constant time however long it
 * grows, and findProgram walks from the head, so the earliest match wins. The lists own their
 * nodes: deleting a bank frees its entries, and freeBanks deletes the banks.
 */
#include "instruments/Instrument.h"

#include <charconv>
#include <memory>

#include "platform/memory/Allocation.h"

namespace trelvo {

Name defaultControllerName(int number) noexcept {
    // Sixteen characters hold any 32-bit int with its sign, so the conversion cannot run out of
    // room. Number 7 gives "(Contr. 7)".
    char digits[16];
    const auto converted = std::to_chars(digits, digits + sizeof digits, number);
    Name name("(Contr. ");
    name.append(std::string_view(digits, static_cast<std::size_t>(converted.ptr - digits)));
    name.append(")");
    return name;
}

void ControllerTable::reset() noexcept {
    for (int number = 0; number < kControllerCount; ++number)
        names[static_cast<std::size_t>(number)] = defaultControllerName(number);
    kinds.fill(0);
}

Bank::~Bank() {
    // A loop, not a chain of destructors: a bank may hold many thousand entries.
    ProgramEntry* entry = firstProgram;
    while (entry != nullptr) {
        ProgramEntry* following = entry->next;
        delete entry;
        entry = following;
    }
}

Instrument::~Instrument() {
    freeBanks();
}

void Instrument::freeBanks() noexcept {
    Bank* bank = firstBank;
    while (bank != nullptr) {
        // The link is read before the delete, since it lies inside the bank being freed.
        Bank* following = bank->next;
        delete bank;
        bank = following;
    }
    // Both ends must be cleared: appendBank tests lastBank and would otherwise link a new bank to
    // freed memory.
    firstBank = nullptr;
    lastBank = nullptr;
    bankCount = 0;
}

Bank* appendBank(Instrument& instrument, std::string_view name, std::int8_t firstChannel,
                 std::int8_t lastChannel) {
    std::unique_ptr<Bank> created = tryCreate<Bank>();
    if (!created) return nullptr;
    // From here the instrument's list owns the bank; the returned pointer is only a view and dies
    // with freeBanks.
    Bank* bank = created.release();
    bank->name.assign(name);
    bank->firstChannel = firstChannel;
    bank->lastChannel = lastChannel;
    if (instrument.lastBank != nullptr) {
        instrument.lastBank->next = bank;
    } else {
        instrument.firstBank = bank;
    }
    instrument.lastBank = bank;
    ++instrument.bankCount;
    return bank;
}

ProgramEntry* appendProgram(Bank& bank, std::string_view name, std::int8_t bankMsb,
                            std::int8_t bankLsb, std::int8_t program) {
    std::unique_ptr<ProgramEntry> created = tryCreate<ProgramEntry>();
    if (!created) return nullptr;
    ProgramEntry* entry = created.release();
    entry->name.assign(name);
    entry->bankMsb = bankMsb;
    entry->bankLsb = bankLsb;
    entry->program = program;
    if (bank.lastProgram != nullptr) {
        bank.lastProgram->next = entry;
    } else {
        bank.firstProgram = entry;
    }
    bank.lastProgram = entry;
    ++bank.programCount;
    return entry;
}

std::optional<ProgramPosition> findProgram(const Instrument& instrument, int channel,
                                           std::int8_t bankMsb, std::int8_t bankLsb,
                                           std::int8_t program) {
    // Entries may hold a negative program, since numbers from a file are cut to 8 bits, so this
    // must be tested before comparing.
    if (program < 0) return std::nullopt;
    int bankIndex = 0;
    for (const Bank* bank = instrument.firstBank; bank != nullptr; bank = bank->next, ++bankIndex) {
        // A skipped bank still advances bankIndex. If bank 0 covers channels 0-8 and bank 1 covers
        // 9, a match on channel 9 in the first entry gives {1, 0}.
        if (!bank->appliesTo(channel)) continue;
        int entryIndex = 0;
        for (const ProgramEntry* entry = bank->firstProgram; entry != nullptr;
             entry = entry->next, ++entryIndex) {
            if (entry->bankMsb == bankMsb && entry->bankLsb == bankLsb &&
                entry->program == program) {
                return ProgramPosition{bankIndex, entryIndex};
            }
        }
    }
    return std::nullopt;
}

}  // namespace trelvo
