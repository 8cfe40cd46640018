/*
 * Loads catalogs from temporary program and user folders and checks the texts that result. pathsIn
 * and localeOf supply the folders and the locale to loadUserCatalog. The returned catalog is
 * either asked directly or handed to a ScopedCatalog, after which catalogText uses it until the
 * scope ends. The last test reads the German catalog from the source tree instead.
 */
#include <gtest/gtest.h>

#include <map>

#include "catalog/BuiltinTexts.h"
#include "catalog/Catalog.h"
#include "catalog/CatalogFile.h"
#include "support/TemporaryFolder.h"

namespace trelvo {
namespace {

namespace fs = std::filesystem;
using test::TemporaryFolder;
using test::writeTextFile;

EnvironmentLookup localeOf(std::string lang) {
    // Variables other than LANG are reported as unset, so LANG alone decides the language.
    return [lang = std::move(lang)](std::string_view name) -> std::optional<std::string> {
        if (name == "LANG") return lang;
        return std::nullopt;
    };
}

ProgramPaths pathsIn(const TemporaryFolder& folder) {
    // The two roots lie side by side in the temporary folder: a test writes below prog or user to
    // choose which copy can be found.
    return ProgramPaths(folder / "prog", folder / "user", [](const fs::path&) { return true; });
}

TEST(CatalogTest, WithoutACatalogEveryTextIsTheBuiltinOne) {
    TemporaryFolder folder;
    // Nothing was written to the folder, so German finds no file and both forms of catalogText,
    // with and without a default, must give the built-in text.
    ScopedCatalog installed(loadUserCatalog(pathsIn(folder), localeOf("de_DE.UTF-8")));
    for (const BuiltinText& entry : builtinTexts()) {
        EXPECT_EQ(catalogText(entry.number, entry.text), entry.text);
        EXPECT_EQ(catalogText(entry.number), entry.text);
    }
    EXPECT_EQ(catalogText(13), "");  // not used by the program
}

TEST(CatalogTest, ACatalogLackingANumberStillShowsItsDefault) {
    TemporaryFolder folder;
    writeTextFile(folder / "prog/System/Catalogs/de/Trelvo.catalog",
                  "145 = \"Quantisieren...\"\n"
                  "this line is damaged\n"
                  "147 = \"Unterteilen\"\n");
    Catalog catalog = loadUserCatalog(pathsIn(folder), localeOf("de_DE.UTF-8"));
    // Asked before the catalog is moved into the ScopedCatalog; afterwards its contents can't be
    // relied on.
    EXPECT_EQ(catalog.language(), "de");
    ScopedCatalog installed(std::move(catalog));
    EXPECT_EQ(catalogText(145, "Quantize..."), "Quantisieren...");
    EXPECT_EQ(catalogText(146, "Split"), "Split");
    // This entry comes after the damaged line, so it shows that the rest of the file is still
    // read.
    EXPECT_EQ(catalogText(147), "Unterteilen");
}

TEST(CatalogTest, MostSpecificLanguageWinsAndTheUserCopyOutranksTheProgramFolder) {
    TemporaryFolder folder;
    writeTextFile(folder / "prog/System/Catalogs/de/Trelvo.catalog", "146 = \"Trennen\"\n");
    writeTextFile(folder / "prog/System/Catalogs/de_CH/Trelvo.catalog", "146 = \"Teilen\"\n");
    EXPECT_EQ(loadUserCatalog(pathsIn(folder), localeOf("de_CH.UTF-8")).text(146, ""), "Teilen");
    // No de_AT folder exists, so the search goes on to de and finds Trennen.
    EXPECT_EQ(loadUserCatalog(pathsIn(folder), localeOf("de_AT.UTF-8")).text(146, ""), "Trennen");

    writeTextFile(folder / "user/System/Catalogs/de/Trelvo.catalog", "146 = \"Spalten\"\n");
    EXPECT_EQ(loadUserCatalog(pathsIn(folder), localeOf("de_AT.UTF-8")).text(146, ""), "Spalten");
}

TEST(CatalogTest, EnglishAndTheCLocaleUseNoCatalog) {
    TemporaryFolder folder;
    // An English catalog does exist, so the size of 0 shows that it is passed over and not merely
    // missing.
    writeTextFile(folder / "prog/System/Catalogs/en/Trelvo.catalog", "146 = \"Splat\"\n");
    writeTextFile(folder / "prog/System/Catalogs/de/Trelvo.catalog", "146 = \"Trennen\"\n");
    EXPECT_EQ(loadUserCatalog(pathsIn(folder), localeOf("en_GB.UTF-8")).size(), 0u);
    EXPECT_EQ(loadUserCatalog(pathsIn(folder), localeOf("C")).size(), 0u);
}

TEST(CatalogTest, AFolderInPlaceOfTheFileIsNoCatalog) {
    TemporaryFolder folder;
    // Creates a directory under the catalog's own file name, so a check that the path merely
    // exists would succeed.
    fs::create_directories(folder / "prog/System/Catalogs/de/Trelvo.catalog");
    EXPECT_EQ(loadUserCatalog(pathsIn(folder), localeOf("de_DE")).size(), 0u);
}

TEST(CatalogTest, ScopedCatalogsNestAndRestore) {
    EXPECT_EQ(catalogText(146), "Split");
    {
        ScopedCatalog outer(Catalog("de", {{146, "Trennen"}}));
        {
            ScopedCatalog inner(Catalog("fr", {{146, "Diviser"}}));
            EXPECT_EQ(catalogText(146), "Diviser");
        }
        // The end of the inner scope must bring back the outer catalog, not the built-in text.
        EXPECT_EQ(catalogText(146), "Trennen");
    }
    EXPECT_EQ(catalogText(146), "Split");
}

// The shipped translation must cover every number with usable texts.
TEST(ShippedCatalogTest, GermanCatalogIsComplete) {
    const fs::path file = fs::path(TRELVO_SOURCE_SYSTEM_DIR) / "Catalogs/de/Trelvo.catalog";
    const std::string text = test::readTextFile(file);
    ASSERT_FALSE(text.empty()) << file;
    const auto contents = parseCatalogFile(text);
    EXPECT_TRUE(contents.skippedLines.empty()) << ::testing::PrintToString(contents.skippedLines);
    EXPECT_EQ(contents.entries.size(), builtinTexts().size());
    for (const BuiltinText& entry : builtinTexts()) {
        auto found = contents.entries.find(entry.number);
        // Has to be an ASSERT, because found is dereferenced below.
        ASSERT_NE(found, contents.entries.end()) << entry.number;
        const auto count = [](std::string_view s, char c) {
            return std::count(s.begin(), s.end(), c);
        };
        EXPECT_EQ(count(found->second, '|'), count(entry.text, '|')) << entry.number;
        // Counted in the parsed text, where an escaped line break from the file is already a
        // single newline character.
        EXPECT_EQ(count(found->second, '\n'), count(entry.text, '\n')) << entry.number;
    }
}

}  // namespace
}  // namespace trelvo
