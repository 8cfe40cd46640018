/*
 * Converts the window table to and from lines such as window_main=0/-1/640/480. Parsing matches
 * each line's key against the slots and overwrites that slot's box in place; formatting writes the
 * slots in order. The read and write functions wrap these steps with path lookup and file access.
 */
#include "settings/WindowsConfig.h"

#include <array>
#include <optional>

#include "platform/files/ReadFile.h"
#include "settings/ConfigText.h"

namespace trelvo {

namespace {

// leadingInteger stops at the slash, so the value need not be cut first. From "20/30" left becomes
// 20 and top 30, then the missing slash ends the loop and width and height stay. An empty value
// still sets left to 0.
void applyBoxValue(WindowBox& box, std::string_view value) {
    const std::array<std::int16_t*, 4> fields = {&box.left, &box.top, &box.width, &box.height};
    for (std::int16_t* field : fields) {
        *field = leadingIntegerCutTo<std::int16_t>(value);
        const std::size_t slash = value.find('/');
        if (slash == std::string_view::npos) break;
        value.remove_prefix(slash + 1);
    }
}

}  // namespace

void parseWindowsConfig(WindowPositions& positions, std::string_view text) {
    for (const ConfigEntry& entry : splitConfigEntries(text)) {
        for (WindowSlot slot : kWindowSlots) {
            if (entry.key == windowSlotKey(slot)) applyBoxValue(positions[slot], entry.value);
        }
    }
}

std::string formatWindowsConfig(const WindowPositions& positions) {
    std::string text;
    for (WindowSlot slot : kWindowSlots) {
        const WindowBox& box = positions[slot];
        text += windowSlotKey(slot);
        text += '=';
        text += std::to_string(box.left) + '/' + std::to_string(box.top) + '/' +
                std::to_string(box.width) + '/' + std::to_string(box.height) + '\n';
    }
    return text;
}

bool readWindowsConfig(WindowPositions& positions, const ProgramPaths& paths) {
    const std::optional<std::string> text =
        readRegularFile(paths.resolveForRead(kWindowsConfigName));
    if (!text) return false;
    parseWindowsConfig(positions, *text);
    return true;
}

IoStatus writeWindowsConfig(const WindowPositions& positions, const ProgramPaths& paths) {
    return writeFileAtomically(paths.resolveForWriteMakingFolder(kWindowsConfigName),
                               formatWindowsConfig(positions));
}

}  // namespace trelvo
