/*
 * Names the catalog numbers used by the editor window and turns a numbered entry into a QString. A
 * caller passes one of the constants to catalogQString, which fetches the text through
 * catalogText.
 */
#pragma once

#include <QString>

#include "catalog/Catalog.h"

// The catalog texts of the editor window, by name.
namespace trelvo::gui::text {

inline constexpr int kFreeGrid = 202;
inline constexpr int kFaceButton = 203;
inline constexpr int kRelativePosition = 206;
inline constexpr int kNote = 207;
inline constexpr int kVelocity = 208;
inline constexpr int kChannel = 209;
inline constexpr int kControllerPosition = 222;
inline constexpr int kController = 223;
inline constexpr int kValue = 224;
inline constexpr int kControllerChannel = 225;
inline constexpr int kAliasQuestion = 237;
inline constexpr int kAliasButtons = 238;
inline constexpr int kEditDynamics = 239;
inline constexpr int kMoveNotes = 240;
inline constexpr int kCreateNote = 241;
inline constexpr int kCreateController = 242;
inline constexpr int kMoveController = 243;
inline constexpr int kGrid = 263;
inline constexpr int kLength = 264;
inline constexpr int kTriplet = 289;

// The size goes along with the pointer because a string_view need not end in a zero byte; the
// bytes are decoded as UTF-8.
inline QString catalogQString(int number) {
    const std::string_view t = catalogText(number);
    return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

}  // namespace trelvo::gui::text
