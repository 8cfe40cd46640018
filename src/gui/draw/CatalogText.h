#pragma once

#include <QString>

#include "catalog/Catalog.h"
#include "common/FixedString.h"

namespace trelvo::gui {

// A numbered text of the catalog as Qt shows it.
inline QString catalogQString(int number) {
    const std::string_view text = catalogText(number);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A fixed-size name of the model as Qt shows it.
template <std::size_t N>
QString fixedQString(const FixedString<N>& text) {
    const std::string_view view = text.view();
    return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
}

}  // namespace trelvo::gui
