#pragma once

// The characters a name may hold on the pedal: printable ASCII. Names typed
// or pasted in go through here, so the panel shows what the pedal and the
// library will keep.

#include <string>
#include <string_view>

namespace omnar {

// The text with common accented letters and typographic marks made plain
// ("é" to "e", "ß" to "ss", "’" to "'"), control characters made spaces,
// and every other character that is not printable ASCII left out.
std::u32string PlainNameText(std::u32string_view text);

// A name the pedal or a file holds (up to its end, as NameFieldText cuts
// it), as the editor shows it in lists, rows, boxes and on stderr: every
// byte outside printable ASCII (0x20-0x7E) as '?'. Only shown: the name
// itself, written back to the pedal or into a file, keeps its bytes.
std::string ShownName(std::string_view name);

} // namespace omnar
