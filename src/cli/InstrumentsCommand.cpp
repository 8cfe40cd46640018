#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "cli/CliCommands.h"
#include "instruments/InstrumentLibrary.h"

namespace trelvo::cli {

namespace {

using json = nlohmann::ordered_json;

// "plain", "centred" or "switch"; the file format cannot give both bits.
std::string controllerKindWord(std::uint8_t kind) {
    const bool centred = (kind & kControllerCentred) != 0;
    const bool isSwitch = (kind & kControllerSwitch) != 0;
    if (centred && isSwitch) return "centred switch";
    if (centred) return "centred";
    if (isSwitch) return "switch";
    return "plain";
}

json bankJson(const Bank& bank) {
    json programs = json::array();
    for (const ProgramEntry* entry = bank.firstProgram; entry != nullptr; entry = entry->next)
        programs.push_back(
            json::array({entry->name.view(), entry->bankMsb, entry->bankLsb, entry->program}));
    return {{"name", bank.name.view()},
            {"first_channel", bank.firstChannel},
            {"last_channel", bank.lastChannel},
            {"programs", std::move(programs)}};
}

json instrumentJson(const Instrument& instrument) {
    json banks = json::array();
    for (const Bank* bank = instrument.firstBank; bank != nullptr; bank = bank->next)
        banks.push_back(bankJson(*bank));
    json controllers = json::array();
    for (int number = 0; number < kControllerCount; ++number) {
        const auto index = static_cast<std::size_t>(number);
        const std::uint8_t kind = instrument.controllers.kinds[index];
        if ((kind & kControllerNamed) == 0) continue;
        controllers.push_back(json::array(
            {number, instrument.controllers.names[index].view(), controllerKindWord(kind)}));
    }
    return {{"name", instrument.name.view()},
            {"banks", std::move(banks)},
            {"controllers", std::move(controllers)}};
}

}  // namespace

// Prints the list as start-up builds it, the default instrument first.
// Channels are printed 0-15 as kept, not counted from 1 as in the files.
int runInstrumentsCommand(CliContext& context) {
    if (!context.args.empty()) {
        context.err << "trelvo-cli instruments: unexpected argument \"" << context.args.front()
                    << "\"\n";
        return 2;
    }
    InstrumentLibrary library;
    library.loadInstruments(context.paths);
    json list = json::array();
    for (const Instrument* instrument = library.firstInstrument(); instrument != nullptr;
         instrument = instrument->next) {
        list.push_back(instrumentJson(*instrument));
    }
    // Names come from files as they stand: bytes that are no UTF-8 are
    // replaced rather than stopping the output.
    context.out << list.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
    return 0;
}

}  // namespace trelvo::cli
