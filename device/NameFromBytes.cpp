/*
 * Turns name bytes from files into plain printable ASCII. The bytes are decoded as UTF-8, dropping
 * a trailing character cut short, or else as Latin-1. They then go through PlainNameText, take the
 * fallback if that emptied a non-blank name, and are cut to maxLength.
 */
#include "device/NameFromBytes.h"

#include "device/NameText.h"
#include "platform/sys/Utf8.h"

#include <algorithm>
#include <cstdint>

namespace omnar {

namespace {

// The length of the whole characters before a last one cut short, or npos
// when the end is no cut UTF-8 character.
std::size_t LengthBeforeCutCharacter(std::string_view bytes) {
    // Walks back over at most three continuation bytes to the last lead byte. For "ab" then E2 82,
    // the lead E2 at back 2 wants 3 bytes, so the whole part is 2 bytes long.
    for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto lead = std::uint8_t(bytes[bytes.size() - back]);
        if ((lead & 0xC0) == 0x80)
            continue;
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        return length > back ? bytes.size() - back : std::string_view::npos;
    }
    return std::string_view::npos;
}

std::u32string Decoded(std::string_view bytes) {
    if (sys::IsValidUtf8(bytes))
        return sys::Utf8ToUtf32(bytes);
    if (const std::size_t whole = LengthBeforeCutCharacter(bytes);
        whole != std::string_view::npos && sys::IsValidUtf8(bytes.substr(0, whole)))
        return sys::Utf8ToUtf32(bytes.substr(0, whole));
    // Each byte becomes the code point of equal value, so no input fails to decode.
    std::u32string latin1;
    for (const char c : bytes)
        latin1 += char32_t(std::uint8_t(c));
    return latin1;
}

bool IsBlank(std::u32string_view text) {
    return std::all_of(text.begin(), text.end(), [](char32_t c) { return c <= U' ' || c == 0x7F; });
}

} // namespace

std::string PlainNameFromBytes(std::string_view bytes, std::size_t maxLength,
                               std::string_view fallback) {
    const std::u32string decoded = Decoded(bytes);
    std::u32string plain = PlainNameText(decoded);
    if (IsBlank(plain) && !IsBlank(decoded))
        plain.assign(fallback.begin(), fallback.end());
    if (plain.size() > maxLength)
        plain.resize(maxLength);
    // Printable ASCII only: one byte per character.
    return std::string(plain.begin(), plain.end());
}

} // namespace omnar
