/*
 * Checks how the list of catalog languages is derived from environment variables without touching
 * the real environment: environmentOf wraps a map as the lookup that catalogLanguages asks. The
 * order of the expected lists matters, with the preferred language first.
 */
#include <gtest/gtest.h>

#include <map>

#include "catalog/CatalogLanguage.h"

namespace trelvo {
namespace {

using Variables = std::map<std::string, std::string, std::less<>>;

EnvironmentLookup environmentOf(Variables variables) {
    // The lambda owns the map, so the lookup stays valid after the caller's copy is gone. A
    // variable set to empty text is returned as such, not as nullopt, which is what the empty
    // LC_ALL case relies on.
    return [variables = std::move(variables)](std::string_view name) -> std::optional<std::string> {
        auto found = variables.find(name);
        if (found == variables.end()) return std::nullopt;
        return found->second;
    };
}

using Languages = std::vector<std::string>;

TEST(CatalogLanguageTest, ChoosesLikeGettext) {
    struct Case {
        Variables variables;
        Languages expected;
    };
    const Case cases[] = {
        {{}, {}},
        {{{"LANG", "de_DE.UTF-8"}}, {"de_DE", "de"}},
        {{{"LANG", "de_AT.UTF-8@euro"}}, {"de_AT@euro", "de_AT", "de@euro", "de"}},
        {{{"LANG", "fr_FR.UTF-8"}, {"LC_MESSAGES", "de_DE.UTF-8"}}, {"de_DE", "de"}},
        {{{"LANG", "fr_FR"}, {"LC_MESSAGES", "it_IT"}, {"LC_ALL", "de"}}, {"de"}},
        {{{"LANG", "de_DE"}, {"LC_ALL", ""}}, {"de_DE", "de"}},  // empty counts as unset
        // LANGUAGE outranks the locale ...
        {{{"LANG", "fr_FR"}, {"LANGUAGE", "de_CH:it::en"}}, {"de_CH", "de", "it", "en"}},
        // ... but not when the locale is C: then nothing is translated.
        {{{"LANG", "C"}, {"LANGUAGE", "de"}}, {}},
        {{{"LC_ALL", "POSIX"}, {"LANGUAGE", "de"}}, {}},
        {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "de"}}, {}},
        {{{"LANGUAGE", "de"}}, {}},  // no locale at all is the C locale
    };
    for (const Case& c : cases) {
        EXPECT_EQ(catalogLanguages(environmentOf(c.variables)), c.expected)
            << ::testing::PrintToString(c.variables);
    }
}

TEST(CatalogLanguageTest, NamesThatCouldLeaveTheCatalogFolderAreDropped) {
    // Only "it" remains of the four LANGUAGE items, and de_DE from LANG does not step in for the
    // dropped ones.
    EXPECT_EQ(
        catalogLanguages(environmentOf({{"LANG", "de_DE"}, {"LANGUAGE", "../../etc:de/x:..:it"}})),
        Languages({"it"}));
    EXPECT_TRUE(languageVariants("..").empty());
}

TEST(CatalogLanguageTest, EnglishIsBuiltIn) {
    EXPECT_TRUE(isBuiltinLanguage("en"));
    EXPECT_TRUE(isBuiltinLanguage("en_GB"));
    // Shares its first letter with en, so comparing less than the whole language code would fail
    // here.
    EXPECT_FALSE(isBuiltinLanguage("eo"));
    EXPECT_FALSE(isBuiltinLanguage("de"));
}

}  // namespace
}  // namespace trelvo
