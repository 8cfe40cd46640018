#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/env/EnvironmentVariables.h"

namespace trelvo {

// The catalog languages to try, best first, from the user's locale as gettext
// chooses them: the locale is the first non-empty of LC_ALL, LC_MESSAGES and
// LANG; when it is "C" or "POSIX" (or unset) there is no translation and the
// list is empty; otherwise LANGUAGE, a colon-separated list, takes precedence
// over the locale. Each name gives its variants from most to least specific:
// "de_AT.UTF-8@euro" tries "de_AT@euro", "de_AT", "de@euro", "de".
// Names that could leave the catalog folder (with '/' or "..") are dropped.
std::vector<std::string> catalogLanguages(const EnvironmentLookup& environment);

// The variants of one locale name, most specific first; empty for an unusable name.
std::vector<std::string> languageVariants(std::string_view localeName);

// English is built in: a list that reaches it stops there.
bool isBuiltinLanguage(std::string_view language);

}  // namespace trelvo
