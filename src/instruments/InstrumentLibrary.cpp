/*
 * Keeps the instruments in a singly linked list whose head is a member object, so a lookup that
 * fails can still hand out the default. Loading empties the list, fills the head with generated
 * programs, gathers file names from two folders and appends one node per readable file. Lookups
 * then walk the list by name or position, and a port's channel is resolved from slot to name to
 * instrument. The pointers and references handed out lead into the list and become invalid when it
 * is freed or loaded again.
 */
#include "instruments/InstrumentLibrary.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "catalog/Catalog.h"
#include "catalog/MessageFormat.h"
#include "instruments/InstrumentFile.h"
#include "platform/files/ReadFile.h"
#include "platform/memory/Allocation.h"
#include "platform/ui/Requester.h"

namespace trelvo {

namespace fs = std::filesystem;

namespace {

constexpr int kStandardBankText = 192;
constexpr int kProgramNumberText = 193;
constexpr int kMissingInstrumentsText = 194;

std::string instrumentFileName(std::string_view fileName) {
    std::string name(kInstrumentFolder);
    name += fileName;
    return name;
}

// The names in the folder that may be instruments: none has a ".", so
// controller files and hidden files are never taken for one.
void collectInstrumentNames(const fs::path& folder, std::vector<std::string>& names) {
    // With the error code forms a folder that is missing or can't be read adds no names instead of
    // throwing. A failure part-way ends the walk and keeps the names found so far.
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        std::string name = entry->path().filename().string();
        if (name.find('.') == std::string::npos) names.push_back(std::move(name));
    }
}

// The per-user copy of the instrument folder: the user folder holds the same
// relative paths as the program folder.
fs::path userInstrumentFolder(const ProgramPaths& paths) {
    // The prefix is cut off by its length without being compared, so kInstrumentFolder has to
    // begin with it. What is left must be relative: joining an absolute path would replace the
    // user folder.
    const std::string_view relative = kInstrumentFolder.substr(ProgramPaths::kPrefix.size());
    return paths.userDir() / fs::path(relative);
}

}  // namespace

// The name is set only here. freeInstruments leaves it alone, so the default can be found by name
// after a reload too.
InstrumentLibrary::InstrumentLibrary() noexcept {
    default_.name.assign(kDefaultSlotInstrument);
}

InstrumentLibrary::~InstrumentLibrary() {
    freeInstruments();
}

// Only the nodes behind the head are deleted, as the head is part of this object. Its banks and
// controller names are cleared in place.
void InstrumentLibrary::freeInstruments() {
    Instrument* instrument = default_.next;
    while (instrument != nullptr) {
        // The link is read before the delete, since it lies in the node being freed.
        Instrument* following = instrument->next;
        delete instrument;
        instrument = following;
    }
    default_.next = nullptr;
    lastLoaded_ = nullptr;
    loadedCount_ = 0;
    default_.freeBanks();
    default_.controllers.reset();
}

void InstrumentLibrary::loadInstruments(const ProgramPaths& paths) {
    // Without this a second load would append the same files again and give the head another
    // standard bank.
    freeInstruments();

    // The result can be ignored: on failure the table stays as freeInstruments has just reset it.
    readControllerFileInto(paths.resolveForRead(kDefaultControllerFile), default_.controllers);
    // When no bank can be added its programs are skipped, and loading goes on with the files.
    if (Bank* standard = appendBank(default_, catalogText(kStandardBankText), 0, 15)) {
        for (int program = 0; program < 128; ++program) {
            appendProgram(*standard, formatMessage(catalogText(kProgramNumberText), {program}), -1,
                          -1, static_cast<std::int8_t>(program));
        }
    }

    std::vector<std::string> names;
    collectInstrumentNames(userInstrumentFolder(paths), names);
    collectInstrumentNames(paths.resolve(kInstrumentFolder), names);
    // A name found in both folders is in the list twice, and std::unique removes only neighbours,
    // so the sort has to come first. The file is then read once, and resolveForRead picks the
    // copy.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const std::string& name : names)
        readInstrumentFile(paths, name);
}

const Instrument* InstrumentLibrary::readInstrumentFile(const ProgramPaths& paths,
                                                        std::string_view fileName) {
    const std::string name = instrumentFileName(fileName);
    const std::optional<std::string> text =
        readRegularFile(paths.resolveForRead(name), kMaxInstrumentFileBytes);
    if (!text) return nullptr;
    // Until it is linked in, the instrument belongs to this pointer, so a failed parse frees it
    // and leaves the list untouched.
    std::unique_ptr<Instrument> instrument = tryCreate<Instrument>();
    if (!instrument || !parseInstrumentFile(*text, *instrument)) return nullptr;
    instrument->name.assign(fileName);

    const std::string controllerName = name + std::string(kControllerFileExtension);
    if (!readControllerFileInto(paths.resolveForRead(controllerName), instrument->controllers)) {
        // Without either file the table keeps its default names.
        readControllerFileInto(paths.resolveForRead(kDefaultControllerFile),
                               instrument->controllers);
    }

    // From here the list owns the instrument. The tail pointer saves walking the list for each
    // append; it is null while only the head exists, and then the new node goes directly behind
    // the head.
    Instrument* appended = instrument.release();
    if (lastLoaded_ != nullptr) {
        lastLoaded_->next = appended;
    } else {
        default_.next = appended;
    }
    lastLoaded_ = appended;
    ++loadedCount_;
    return appended;
}

const Instrument* InstrumentLibrary::findInstrument(std::string_view name) const {
    for (const Instrument* instrument = &default_; instrument != nullptr;
         instrument = instrument->next) {
        if (instrument->name == name) return instrument;
    }
    return nullptr;
}

// Counts in the same order as instrumentAt, so an index found here leads back to the same
// instrument until the list changes.
int InstrumentLibrary::instrumentIndex(std::string_view name) const {
    int index = 0;
    for (const Instrument* instrument = &default_; instrument != nullptr;
         instrument = instrument->next, ++index) {
        if (instrument->name == name) return index;
    }
    return -1;
}

const Instrument& InstrumentLibrary::instrumentAt(int index) const {
    const Instrument* instrument = &default_;
    // Stopping at the last node keeps the index in range: with two loaded instruments, index 5
    // ends at the second of them.
    for (int i = 0; i < index && instrument->next != nullptr; ++i)
        instrument = instrument->next;
    return *instrument;
}

const Instrument& InstrumentLibrary::instrumentFor(const PortTable& ports, int port,
                                                   int channel) const {
    if (port < 0 || port >= kOutputPorts) return default_;
    const InstrumentSlot* passed = nullptr;
    // The early exit relies on slots sorted by first channel. With slots starting at 0, 4 and 9,
    // channel 5 passes the first two and stops at the third, so the slot starting at 4 names the
    // instrument.
    for (const InstrumentSlot& slot : ports.output(port).instrumentSlots) {
        if (slot.firstChannel > channel) break;
        passed = &slot;
    }
    if (passed == nullptr) return default_;
    const Instrument* instrument = findInstrument(passed->instrument.view());
    return instrument != nullptr ? *instrument : default_;
}

void InstrumentLibrary::reportMissingInstruments(const PortTable& ports,
                                                 Requester& requester) const {
    // The views point into the port table's slots, so the table must not change before the text is
    // built.
    std::vector<std::string_view> missing;
    for (int port = 0; port < kOutputPorts && !ports.output(port).clusterName.empty(); ++port) {
        for (const InstrumentSlot& slot : ports.output(port).instrumentSlots) {
            if (slot.firstChannel < 0 || slot.firstChannel > 15) continue;
            const std::string_view name = slot.instrument.view();
            if (findInstrument(name) != nullptr) continue;
            if (std::find(missing.begin(), missing.end(), name) == missing.end())
                missing.push_back(name);
        }
    }
    if (missing.empty()) return;
    std::string text(catalogText(kMissingInstrumentsText));
    for (const std::string_view name : missing) {
        text += '\n';
        text += name;
    }
    requester.showMessage(text);
}

}  // namespace trelvo
