#pragma once

// Names that come from files (a WAV's file name, a preset file's name fields)
// made plain as typed names are, so the pedal and the library keep the same.

#include <cstddef>
#include <string>
#include <string_view>

namespace omnar {

// The bytes decoded as UTF-8 (a last character cut off by a fixed-size field
// left out), or as Latin-1 when they are no UTF-8; then made plain by
// PlainNameText and cut to at most maxLength characters. A name whose
// characters all have no plain form (emoji, CJK) takes the fallback rather
// than turning blank.
std::string PlainNameFromBytes(std::string_view bytes, std::size_t maxLength,
                               std::string_view fallback = "");

} // namespace omnar
