#pragma once

#include "winlayer/IniImage.h"

#include <string>

namespace winlayer {

// The file's text after the changes made to image since image.text was read:
// only the lines of changed or removed keys and of removed sections differ,
// a new key goes after the last key of its section, a new section at the end;
// notes, blank lines and the order of the rest stay byte for byte. An image
// read from no text gives SerializeIni's text.
std::string RewriteIni(const IniImage& image);

} // namespace winlayer
