/*
 * Translates between EnvironmentSettings and key=value text by way of one table, kSettingKeys,
 * which pairs each key with a pointer to its member. Parsing looks up the key of each entry, while
 * formatting walks the table from top to bottom. In both, std::visit supplies the member with its
 * real type, so strings and integers are told apart at compile time. The read and write functions
 * resolve the path and pass the file's text through these two.
 */
#include "settings/EnvironmentConfig.h"

#include <array>
#include <optional>
#include <type_traits>
#include <variant>

#include "platform/files/ReadFile.h"
#include "settings/ConfigText.h"

namespace trelvo {

namespace {

using SettingMember =
    std::variant<std::uint16_t EnvironmentSettings::*, std::int32_t EnvironmentSettings::*,
                 std::uint8_t EnvironmentSettings::*, std::int8_t EnvironmentSettings::*,
                 std::string EnvironmentSettings::*>;

// The member is one of the pointer types listed in SettingMember; a setting of a further type
// needs an alternative there first.
struct SettingKey {
    std::string_view key;
    SettingMember member;
};

// The order in which the file is written.
const std::array<SettingKey, 22> kSettingKeys{{
    {"wb_screen", &EnvironmentSettings::wb_screen},
    {"screen_mode", &EnvironmentSettings::screen_mode},
    {"screen_width", &EnvironmentSettings::screen_width},
    {"screen_height", &EnvironmentSettings::screen_height},
    {"screen_depth", &EnvironmentSettings::screen_depth},
    {"backdrop", &EnvironmentSettings::backdrop},
    {"path_project", &EnvironmentSettings::path_project},
    {"path_midi", &EnvironmentSettings::path_midi},
    {"path_sysex", &EnvironmentSettings::path_sysex},
    {"path_korvane", &EnvironmentSettings::path_korvane},
    {"start_project", &EnvironmentSettings::start_project},
    {"start_project_active", &EnvironmentSettings::start_project_active},
    {"keyboard_type", &EnvironmentSettings::keyboard_type},
    {"mouse_wheel_swap", &EnvironmentSettings::mouse_wheel_swap},
    {"player_priority", &EnvironmentSettings::player_priority},
    {"thru_priority", &EnvironmentSettings::thru_priority},
    {"sysex_buffer_size", &EnvironmentSettings::sysex_buffer_size},
    {"soundfont", &EnvironmentSettings::soundfont},
    {"autosave_interval", &EnvironmentSettings::autosave_interval},
    {"undo_steps", &EnvironmentSettings::undo_steps},
    {"undo_memory", &EnvironmentSettings::undo_memory},
    {"gesture_modifier", &EnvironmentSettings::gesture_modifier},
}};

// The match is exact, with case and spaces: "Undo_Steps" or "undo_steps " is not found and gives
// null. The pointer leads into the constant table, so it stays valid.
const SettingKey* findSetting(std::string_view key) {
    for (const SettingKey& setting : kSettingKeys) {
        if (setting.key == key) return &setting;
    }
    return nullptr;
}

}  // namespace

// The defaults themselves are the member initialisers of EnvironmentSettings.
void setEnvironmentDefaults(EnvironmentSettings& settings) {
    settings = EnvironmentSettings{};
}

// Settings the text does not mention keep their value; nothing is reset to defaults first.
void parseEnvironmentConfig(EnvironmentSettings& settings, std::string_view text) {
    for (const ConfigEntry& entry : splitConfigEntries(text)) {
        const SettingKey* setting = findSetting(entry.key);
        if (setting == nullptr) continue;
        std::visit(
            [&](auto member) {
                auto& field = settings.*member;
                using Field = std::remove_reference_t<decltype(field)>;
                if constexpr (std::is_same_v<Field, std::string>) {
                    // Copies the characters, because the entry is only a view into the text.
                    field.assign(entry.value);
                } else {
                    // "300" for an 8-bit unsigned setting is stored as 44 (300 - 256), and an
                    // empty value or one without leading digits as 0.
                    field = leadingIntegerCutTo<Field>(entry.value);
                }
            },
            setting->member);
    }
}

std::string formatEnvironmentConfig(const EnvironmentSettings& settings) {
    std::string text;
    for (const SettingKey& setting : kSettingKeys) {
        text += setting.key;
        text += '=';
        std::visit(
            [&](auto member) {
                const auto& field = settings.*member;
                using Field = std::remove_cvref_t<decltype(field)>;
                if constexpr (std::is_same_v<Field, std::string>) {
                    // Like "%s": the text ends at a NUL.
                    text += std::string_view(field.c_str());
                } else {
                    // Widening to long long fits all four integer types and prints the 8-bit ones
                    // as numbers, not characters: player_priority 40 gives "40".
                    text += std::to_string(static_cast<long long>(field));
                }
            },
            setting.member);
        text += '\n';
    }
    return text;
}

bool readEnvironmentConfig(EnvironmentSettings& settings, const ProgramPaths& paths) {
    const std::optional<std::string> text =
        readRegularFile(paths.resolveForRead(kEnvironmentConfigName));
    // Parsing starts only once the whole text is there, so a failed read cannot leave half of the
    // settings changed.
    if (!text) return false;
    parseEnvironmentConfig(settings, *text);
    return true;
}

// The text is built from the table alone, so unknown keys and other lines of the old file are not
// carried over.
IoStatus writeEnvironmentConfig(const EnvironmentSettings& settings, const ProgramPaths& paths) {
    return writeFileAtomically(paths.resolveForWriteMakingFolder(kEnvironmentConfigName),
                               formatEnvironmentConfig(settings));
}

}  // namespace trelvo
