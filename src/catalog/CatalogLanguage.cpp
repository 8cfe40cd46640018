/*
 * Turns locale settings into an ordered list of catalog names without duplicates. catalogLanguages
 * picks the locale, splits LANGUAGE into names when it holds any, and merges what languageVariants
 * gives for each name. Names are filtered inside languageVariants, so whatever reaches the list
 * consists of ASCII letters, digits, '_', '-' and '@'. The environment is read through the lookup
 * passed in, and no state is kept between calls.
 */
#include "catalog/CatalogLanguage.h"

#include <algorithm>
#include <optional>

namespace trelvo {

namespace {

bool isCLocale(std::string_view name) {
    return name == "C" || name == "POSIX" || name.starts_with("C.");
}

bool isSafeName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-' || c == '@';
    });
}

// The first occurrence keeps its place, so a repeated name cannot lower an earlier preference.
void addOnce(std::vector<std::string>& list, std::string name) {
    if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(std::move(name));
}

std::optional<std::string> nonEmpty(const EnvironmentLookup& environment, std::string_view name) {
    auto value = environment(name);
    if (value && !value->empty()) return value;
    return std::nullopt;
}

}  // namespace

std::vector<std::string> languageVariants(std::string_view localeName) {
    // language[_territory][.codeset][@modifier]
    std::string_view modifier;
    // The modifier goes first because it stands last: cutting at the dot first would lose it.
    // "de_AT.UTF-8@euro" gives "@euro", then "de_AT".
    if (auto at = localeName.find('@'); at != std::string_view::npos) {
        modifier = localeName.substr(at);
        localeName = localeName.substr(0, at);
    }
    if (auto dot = localeName.find('.'); dot != std::string_view::npos) {
        localeName = localeName.substr(0, dot);
    }
    // Without '_' this is the whole name, and addOnce drops the second round's repeats.
    std::string_view language = localeName.substr(0, localeName.find('_'));

    std::vector<std::string> variants;
    for (std::string_view base : {localeName, language}) {
        std::string withModifier = std::string(base) + std::string(modifier);
        if (!modifier.empty() && isSafeName(withModifier)) addOnce(variants, withModifier);
        if (isSafeName(base)) addOnce(variants, std::string(base));
    }
    return variants;
}

std::vector<std::string> catalogLanguages(const EnvironmentLookup& environment) {
    std::optional<std::string> locale = nonEmpty(environment, "LC_ALL");
    if (!locale) locale = nonEmpty(environment, "LC_MESSAGES");
    if (!locale) locale = nonEmpty(environment, "LANG");
    // Tested before LANGUAGE is read, so LANG=C with LANGUAGE=de still yields an empty list.
    if (!locale || isCLocale(*locale)) return {};

    std::vector<std::string> names;
    if (auto list = nonEmpty(environment, "LANGUAGE")) {
        std::string_view rest = *list;
        while (!rest.empty()) {
            auto colon = rest.find(':');
            std::string_view name = rest.substr(0, colon);
            if (!name.empty()) names.emplace_back(name);
            // The last name has no colon, so the rest is consumed and the loop ends.
            rest.remove_prefix(colon == std::string_view::npos ? rest.size() : colon + 1);
        }
    }
    if (names.empty()) names.push_back(*locale);

    std::vector<std::string> languages;
    for (const std::string& name : names) {
        for (std::string& variant : languageVariants(name))
            addOnce(languages, std::move(variant));
    }
    return languages;
}

bool isBuiltinLanguage(std::string_view language) {
    return language == "en" || language.starts_with("en_") || language.starts_with("en@");
}

}  // namespace trelvo
