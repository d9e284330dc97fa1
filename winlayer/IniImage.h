#pragma once

#include "winlayer/SortedStringMap.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <strings.h>

// The in-memory image of one ini file: sections of key = raw value lines,
// names compared without regard to case.
namespace winlayer {

using IniSection = SortedStringMap<std::string>;
using IniSections = SortedStringMap<IniSection>;

inline IniSection NewIniSection() {
    return IniSection(&strcasecmp);
}

// Larger than any ini file a program keeps its settings in: such a file is
// never written over, and no write makes one.
inline constexpr std::size_t kMaxIniFileBytes = std::size_t{1} << 20;

struct IniImage {
    IniSections sections{&strcasecmp};
    // A control byte (but a tab or a line break) stood anywhere, or before
    // the first section came a line that is neither a note, a key, blank nor
    // a whole "[name]" header (prose, JSON), or more than 256 KB: the file
    // is something else, and nothing was kept.
    bool notAnIniFile = false;
    // The bytes read, kept so a write can leave what it does not change as
    // it was; longer than kMaxIniFileBytes when the file was larger.
    std::string text;
};

// What one line of an ini file holds for a reader.
struct IniLine {
    enum class Kind { Other, Header, Key };
    Kind kind = Kind::Other;
    // A header's section name (empty for "[]"), or a key.
    std::string_view name;
    // A key's raw value.
    std::string_view value;
};
// A physical line, its line break included and a file's start mark removed.
IniLine ClassifyIniLine(std::string_view line);

// Builds an image from lines fed in file order.
class IniParser {
public:
    // A physical line, its line break included. False once the parser wants
    // no more lines.
    bool AddLine(std::string_view line);
    IniImage Finish();

private:
    void CloseSection();

    IniImage m_image;
    std::string m_currentName;
    bool m_inSection = false;
    IniSection m_currentKeys = NewIniSection();
    bool m_sawSection = false;
    bool m_firstLine = true;
    std::size_t m_bytesBeforeFirstSection = 0;
};

// Reads a whole stream or text; lines longer than 32 MB are taken in pieces.
IniImage ReadIni(std::FILE* file);
IniImage ParseIni(std::string_view text);

// A fresh file's text: sections and keys in map order, each section followed by
// an empty line.
std::string SerializeIni(const IniImage& image);

// A value as callers see it: blanks around it removed, then one pair of
// matching quotes.
std::string_view TrimIniValue(std::string_view raw);

// Whether a name or value survives being written and read back.
bool IsStorableSectionName(std::string_view name);
bool IsStorableKey(std::string_view key);
bool IsStorableValue(std::string_view value);

} // namespace winlayer
