/*
 * Finds the catalog of the user's language, loads it and answers text lookups from whichever
 * catalog is installed. The installed one is an atomic pointer that starts at an empty catalog and
 * is never null, so a lookup needs no check. ScopedCatalog swaps the pointer and puts the old one
 * back, so nested objects must end in reverse order.
 */
#include "catalog/Catalog.h"

#include <atomic>
#include <utility>

#include "catalog/BuiltinTexts.h"
#include "catalog/CatalogFile.h"
#include "catalog/CatalogLanguage.h"
#include "platform/files/ReadFile.h"

namespace trelvo {

namespace fs = std::filesystem;

namespace {

// A catalog holds a few hundred short texts; anything far larger is not one.
constexpr std::size_t kLargestCatalogFile = 4 * 1024 * 1024;

const Catalog kBuiltinOnly;

std::atomic<const Catalog*> installedCatalog{&kBuiltinOnly};

}  // namespace

Catalog::Catalog(std::string language, std::map<int, std::string> texts)
    : language_(std::move(language)), texts_(std::move(texts)) {}

// The view points into this catalog's map or at the caller's default, so it must not outlive
// either.
std::string_view Catalog::text(int number, std::string_view builtinDefault) const {
    auto found = texts_.find(number);
    return found == texts_.end() ? builtinDefault : std::string_view(found->second);
}

std::optional<Catalog> loadCatalogFile(const fs::path& file, std::string language) {
    std::optional<std::string> text = readRegularFile(file, kLargestCatalogFile);
    if (!text) return std::nullopt;
    return Catalog(std::move(language), parseCatalogFile(*text).entries);
}

std::string catalogFileName(std::string_view language) {
    return std::string(ProgramPaths::kPrefix) + "System/Catalogs/" + std::string(language) +
           "/Trelvo.catalog";
}

Catalog loadUserCatalog(const ProgramPaths& paths, const EnvironmentLookup& environment) {
    for (const std::string& language : catalogLanguages(environment)) {
        // A built-in language ends the search, even when later ones have a catalog: with German,
        // English, French and no German file, the result is English, not French.
        if (isBuiltinLanguage(language)) break;
        if (auto catalog =
                loadCatalogFile(paths.resolveForRead(catalogFileName(language)), language)) {
            return std::move(*catalog);
        }
    }
    return Catalog();
}

// catalog_ is declared before previous_ and so is complete by the time its address is published.
ScopedCatalog::ScopedCatalog(Catalog catalog)
    : catalog_(std::move(catalog)),
      previous_(installedCatalog.exchange(&catalog_, std::memory_order_acq_rel)) {}

// Runs before catalog_ is destroyed, so new lookups no longer reach it; views handed out earlier
// become invalid.
ScopedCatalog::~ScopedCatalog() {
    installedCatalog.store(previous_, std::memory_order_release);
}

std::string_view catalogText(int number, std::string_view builtinDefault) {
    return installedCatalog.load(std::memory_order_acquire)->text(number, builtinDefault);
}

std::string_view catalogText(int number) {
    return catalogText(number, builtinText(number).value_or(std::string_view()));
}

}  // namespace trelvo
