#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <string_view>

namespace trelvo {

// Text in a fixed field of N bytes: at most N - 1 bytes of text and the
// terminating zero, stored inline (no heap), so records that hold names and
// paths stay plain values.
//
// Longer texts are truncated to N - 1 bytes. Texts are UTF-8, so a cut never
// splits a multi-byte sequence: when the byte after the cut continues a
// character, the cut moves back to that character's first byte and the whole
// character is dropped. Input that is not UTF-8 (more than three continuation
// bytes in a row) is cut at N - 1 bytes as it stands.
//
// A zero byte in the input ends the text there, as it would in the field.
template <std::size_t N>
class FixedString {
    static_assert(N >= 1, "the field needs room for the terminating zero");

public:
    static constexpr std::size_t kFieldSize = N;
    static constexpr std::size_t kCapacity = N - 1;

    constexpr FixedString() noexcept = default;
    constexpr explicit FixedString(std::string_view text) noexcept { assign(text); }

    // Both return true when the text had to be truncated.
    constexpr bool assign(std::string_view text) noexcept {
        size_ = 0;
        return appendToField(text);
    }
    constexpr bool append(std::string_view text) noexcept { return appendToField(text); }

    constexpr void clear() noexcept {
        size_ = 0;
        chars_[0] = '\0';
    }

    constexpr const char* c_str() const noexcept { return chars_.data(); }
    constexpr std::string_view view() const noexcept { return {chars_.data(), size_}; }
    constexpr std::size_t size() const noexcept { return size_; }
    constexpr bool empty() const noexcept { return size_ == 0; }

    friend constexpr bool operator==(const FixedString& a, const FixedString& b) noexcept {
        return a.view() == b.view();
    }
    friend constexpr bool operator==(const FixedString& a, std::string_view b) noexcept {
        return a.view() == b;
    }
    friend constexpr std::strong_ordering operator<=>(const FixedString& a,
                                                      const FixedString& b) noexcept {
        return a.view() <=> b.view();
    }
    friend constexpr std::strong_ordering operator<=>(const FixedString& a,
                                                      std::string_view b) noexcept {
        return a.view() <=> b;
    }

private:
    static constexpr bool isContinuationByte(char c) noexcept {
        return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u;
    }

    // Length of the longest prefix of text that fits in room bytes without
    // ending inside a UTF-8 sequence.
    static constexpr std::size_t fittingLength(std::string_view text, std::size_t room) noexcept {
        if (text.size() <= room) return text.size();
        std::size_t cut = room;
        // A UTF-8 character has at most three continuation bytes.
        for (int stepsBack = 0; stepsBack < 3 && cut > 0 && isContinuationByte(text[cut]);
             ++stepsBack) {
            --cut;
        }
        return isContinuationByte(text[cut]) ? room : cut;
    }

    constexpr bool appendToField(std::string_view text) noexcept {
        const std::size_t end = text.find('\0');
        if (end != std::string_view::npos) text = text.substr(0, end);
        const std::size_t length = fittingLength(text, kCapacity - size_);
        for (std::size_t i = 0; i < length; ++i)
            chars_[size_ + i] = text[i];
        size_ += length;
        chars_[size_] = '\0';
        return length < text.size();
    }

    std::array<char, N> chars_{};
    std::size_t size_ = 0;
};

// Names and texts (track, sequence and marker names, cluster names).
using Name = FixedString<128>;
// File and folder paths.
using PathText = FixedString<1024>;

extern template class FixedString<128>;
extern template class FixedString<1024>;

}  // namespace trelvo
