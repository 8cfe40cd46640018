#pragma once

#include <QString>

#include "catalog/Catalog.h"

namespace trelvo::gui {

// A numbered text of the catalog in the user's language, for Qt.
inline QString catalogQString(int number) {
    const std::string_view text = catalogText(number);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace trelvo::gui
