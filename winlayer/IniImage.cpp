#include "winlayer/IniImage.h"

#include <algorithm>
#include <utility>

namespace winlayer {

namespace {

constexpr std::size_t kMaxLineLength = 0x2000000;
constexpr std::size_t kMaxBytesBeforeFirstSection = 0x40000;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsLineEndOrBlank(char c) {
    return IsBlank(c) || c == '\n' || c == '\r';
}

std::string_view TrimRight(std::string_view text) {
    while (!text.empty() && IsLineEndOrBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view TrimLeftBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    return text;
}

// Text files hold no control characters but tabs and line breaks: a NUL or
// any other marks binary bytes, wherever in the file it stands.
bool HoldsControlBytes(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r' && c != '\n') ||
               c == '\x7f';
    });
}

bool IsNote(std::string_view text) {
    return text.empty() || text.front() == ';' || text.front() == '#';
}

// What may stand before a file's first section, blanks trimmed: nothing, a
// note (';' or '#'), a key line, or the first header whole ("[name]", then
// at most a note). Anything else there (a JSON array's "[{", a "[link](...)"
// of notes, prose) marks another kind of file.
bool FitsBeforeFirstSection(std::string_view line) {
    if (IsNote(line))
        return true;
    if (line.front() != '[')
        return line.find('=') != std::string_view::npos;
    const std::size_t close = line.find(']');
    return close != std::string_view::npos && IsStorableSectionName(line.substr(1, close - 1)) &&
           IsNote(TrimLeftBlanks(line.substr(close + 1)));
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// Splits bytes into physical lines, each ending after its '\n', with over-long
// lines cut into pieces.
template <class Sink>
class LineSplitter {
public:
    explicit LineSplitter(Sink& sink) : m_sink(sink) {}
    bool Feed(std::string_view bytes) {
        while (!bytes.empty()) {
            const std::size_t room = kMaxLineLength - m_line.size();
            const std::size_t newline = bytes.substr(0, room).find('\n');
            const std::size_t take =
                newline == std::string_view::npos ? std::min(room, bytes.size()) : newline + 1;
            m_line.append(bytes.substr(0, take));
            bytes.remove_prefix(take);
            if ((newline != std::string_view::npos || m_line.size() >= kMaxLineLength) && !Emit())
                return false;
        }
        return true;
    }
    void Finish() {
        if (!m_line.empty())
            Emit();
    }

private:
    bool Emit() {
        const bool more = m_sink.AddLine(m_line);
        m_line.clear();
        return more;
    }
    Sink& m_sink;
    std::string m_line;
};

} // namespace

IniLine ClassifyIniLine(std::string_view line) {
    // Names and values are C strings: a NUL ends the line's text.
    line = line.substr(0, line.find('\0'));
    line = TrimLeftBlanks(TrimRight(line));
    if (!line.empty() && line.front() == '[') {
        const std::size_t close = line.find(']');
        if (close == std::string_view::npos)
            return {};
        // A name no write could store ends the section before it as "[]"
        // does, and its keys are read nowhere.
        const std::string_view name = line.substr(1, close - 1);
        return {IniLine::Kind::Header, IsStorableSectionName(name) ? name : std::string_view(), {}};
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return {};
    const std::string_view key = TrimRight(line.substr(0, equals));
    if (key.empty())
        return {};
    return {IniLine::Kind::Key, key, line.substr(equals + 1)};
}

bool IniParser::AddLine(std::string_view line) {
    if (m_image.text.size() <= kMaxIniFileBytes)
        m_image.text.append(line.substr(0, kMaxIniFileBytes + 1 - m_image.text.size()));
    // Editors that save UTF-8 may mark the file's start.
    if (std::exchange(m_firstLine, false) && line.starts_with("\xEF\xBB\xBF"))
        line.remove_prefix(3);
    if (!m_sawSection)
        m_bytesBeforeFirstSection += line.size();
    if (HoldsControlBytes(line) ||
        (!m_sawSection && (m_bytesBeforeFirstSection > kMaxBytesBeforeFirstSection ||
                           !FitsBeforeFirstSection(TrimLeftBlanks(TrimRight(line)))))) {
        m_image.notAnIniFile = true;
        return false;
    }
    const IniLine parsed = ClassifyIniLine(line);
    if (parsed.kind == IniLine::Kind::Header) {
        CloseSection();
        m_currentName.assign(parsed.name);
        m_inSection = !m_currentName.empty();
        m_sawSection = m_sawSection || m_inSection;
    } else if (parsed.kind == IniLine::Kind::Key && m_inSection) {
        m_currentKeys.Append(std::string(parsed.name), std::string(parsed.value));
    }
    return true;
}

void IniParser::CloseSection() {
    if (!m_inSection)
        return;
    m_currentKeys.SortUnique();
    // A repeated section replaces the keys of the earlier one.
    m_image.sections.Insert(m_currentName.c_str(), std::move(m_currentKeys));
    m_currentKeys = NewIniSection();
    m_inSection = false;
}

IniImage IniParser::Finish() {
    if (m_image.notAnIniFile) {
        m_image.sections.Clear();
        m_image.text.clear();
        return std::move(m_image);
    }
    CloseSection();
    return std::move(m_image);
}

IniImage ReadIni(std::FILE* file) {
    IniParser parser;
    LineSplitter splitter(parser);
    // On the stack: a 64 KB block cleared on the heap cost more than reading
    // a settings file of a few hundred bytes.
    char chunk[8192];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        if (!splitter.Feed(std::string_view(chunk, got)))
            return parser.Finish();
    }
    splitter.Finish();
    return parser.Finish();
}

IniImage ParseIni(std::string_view text) {
    IniParser parser;
    LineSplitter splitter(parser);
    if (splitter.Feed(text))
        splitter.Finish();
    return parser.Finish();
}

std::string SerializeIni(const IniImage& image) {
    std::string text;
    for (const auto& [name, keys] : image.sections) {
        text += '[';
        text += name;
        text += "]\n";
        for (const auto& [key, value] : keys) {
            if (key.empty())
                continue;
            text += key;
            text += '=';
            text += value;
            text += '\n';
        }
        text += '\n';
    }
    return text;
}

std::string_view TrimIniValue(std::string_view raw) {
    std::string_view value = TrimLeftBlanks(raw);
    while (!value.empty() && IsBlank(value.back()))
        value.remove_suffix(1);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

bool IsStorableSectionName(std::string_view name) {
    // A name opening as JSON does ('{', '[' or '"') would make a file whose
    // first header is read as another kind of file.
    const std::string_view start = TrimLeftBlanks(name);
    return !start.empty() && start.find_first_of("{[\"") != 0 && !HasLineBreak(name) &&
           name.find(']') == std::string_view::npos && !HoldsControlBytes(name);
}

bool IsStorableKey(std::string_view key) {
    // A blank key, or one read back as a header or a '[' line, would be lost.
    const std::string_view start = TrimLeftBlanks(key);
    return !start.empty() && start.front() != '[' && !HasLineBreak(key) &&
           key.find('=') == std::string_view::npos && !HoldsControlBytes(key);
}

bool IsStorableValue(std::string_view value) {
    // Control bytes would make the file read back as binary.
    return !HasLineBreak(value) && !HoldsControlBytes(value);
}

} // namespace winlayer
