#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/env/EnvironmentVariables.h"
#include "platform/files/ProgramPaths.h"

namespace trelvo {

// The translated texts of one language. An empty catalog answers every number
// with the built-in English text.
class Catalog {
public:
    Catalog() = default;
    Catalog(std::string language, std::map<int, std::string> texts);

    // The catalog's text for the number, else `builtinDefault`.
    std::string_view text(int number, std::string_view builtinDefault) const;

    const std::string& language() const { return language_; }
    std::size_t size() const { return texts_.size(); }
    bool contains(int number) const { return texts_.contains(number); }

private:
    std::string language_;
    std::map<int, std::string> texts_;
};

// Reads one catalog file. nullopt when it can't be read; damaged lines are
// skipped (see parseCatalogFile).
std::optional<Catalog> loadCatalogFile(const std::filesystem::path& file, std::string language);

// "PROGDIR:System/Catalogs/<language>/Trelvo.catalog"
std::string catalogFileName(std::string_view language);

// The catalog of the user's language: the first language of
// catalogLanguages() with a readable catalog file. English, "C" and languages
// without a catalog give the empty catalog (built-in texts).
Catalog loadUserCatalog(const ProgramPaths& paths, const EnvironmentLookup& environment);

// Makes a catalog the one catalogText() answers from while this object lives;
// the previous one comes back afterwards. The program installs one at start-up
// before its worker threads start; tests install their own.
class ScopedCatalog {
public:
    explicit ScopedCatalog(Catalog catalog);
    ~ScopedCatalog();
    ScopedCatalog(const ScopedCatalog&) = delete;
    ScopedCatalog& operator=(const ScopedCatalog&) = delete;

private:
    Catalog catalog_;
    const Catalog* previous_;
};

// The installed catalog's text for a number, else `builtinDefault`.
std::string_view catalogText(int number, std::string_view builtinDefault);

// The same with the built-in English text of the number as the default; an
// unused number gives an empty text.
std::string_view catalogText(int number);

}  // namespace trelvo
