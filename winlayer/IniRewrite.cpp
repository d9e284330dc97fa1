/*
 * Rebuilds an ini file's text from its current image in one pass over the original lines. The old
 * text is parsed again to get the keys as they were, and each key line is checked against both
 * that and the image. IniTextBuilder collects the output: kept lines pass through byte for byte,
 * and changed keys are written anew. New keys are spliced in at a remembered offset when their
 * section closes, and sections that only the image has are appended after the pass.
 */
#include "winlayer/IniRewrite.h"

#include <vector>

namespace winlayer {

namespace {

constexpr std::string_view kStartMark = "\xEF\xBB\xBF";

// Each piece keeps its own line break, so joining the pieces gives back the text. "a\r\nb" gives
// "a\r\n" and "b", and empty text gives no lines.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        const std::size_t length = newline == std::string_view::npos ? text.size() : newline + 1;
        lines.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return lines;
}

// Writes the lines of a rewritten file in the line break the file uses.
class IniTextBuilder {
public:
    explicit IniTextBuilder(std::string_view lineBreak) : m_break(lineBreak) {}

    void Keep(std::string_view line) { m_text += line; }
    void AddKey(std::string_view key, std::string_view value) {
        EndLastLine();
        m_text.append(key).append("=").append(value).append(m_break);
    }
    void AddSectionAtEnd(const std::string& name, const IniSection& keys) {
        EndLastLine();
        // Puts one blank line before the new section unless the text already ends with two breaks.
        // With "\n", "[a]\nx=1\n" gets one more "\n" before "[b]".
        if (!m_text.empty() && !m_text.ends_with(std::string(m_break) + std::string(m_break)))
            m_text += m_break;
        m_text.append("[").append(name).append("]").append(m_break);
        for (const auto& [key, value] : keys)
            if (!key.empty())
                AddKey(key, value);
        m_text += m_break;
    }
    // Where a key added later to the section just written goes.
    std::size_t Mark() const { return m_text.size(); }
    // Keys that are in after but not in before are built in a scratch builder and inserted at mark
    // as one block. If the byte before mark is not '\n', a break goes first: "[a]\nx=1" with mark
    // 7 becomes "[a]\nx=1\ny=2\n".
    void AddNewKeysAt(std::size_t mark, const IniSection& before, const IniSection& after) {
        IniTextBuilder added(m_break);
        for (const auto& [key, value] : after)
            if (!key.empty() && !before.Find(key.c_str()))
                added.AddKey(key, value);
        if (added.m_text.empty())
            return;
        if (mark > 0 && m_text[mark - 1] != '\n')
            added.m_text.insert(0, m_break);
        m_text.insert(mark, added.m_text);
    }
    std::string Take() { return std::move(m_text); }

private:
    void EndLastLine() {
        if (!m_text.empty() && m_text.back() != '\n')
            m_text += m_break;
    }
    std::string_view m_break;
    std::string m_text;
};

} // namespace

std::string RewriteIni(const IniImage& image) {
    const IniImage read = ParseIni(image.text);
    const std::vector<std::string_view> lines = SplitLines(image.text);
    std::vector<IniLine> parsed;
    // The keys of a repeated section are those of its last header.
    SortedStringMap<std::size_t> lastHeader(&strcasecmp);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        // The start mark is cut only for classifying; lines keeps it, so a kept first line writes
        // it back.
        if (i == 0 && line.starts_with(kStartMark))
            line.remove_prefix(kStartMark.size());
        parsed.push_back(ClassifyIniLine(line));
        if (parsed.back().kind == IniLine::Kind::Header && !parsed.back().name.empty())
            lastHeader.Append(std::string(parsed.back().name), i);
    }
    lastHeader.SortUnique();

    IniTextBuilder text(!lines.empty() && lines.front().ends_with("\r\n") ? "\r\n" : "\n");
    const IniSection* before = nullptr;
    const IniSection* after = nullptr;
    std::size_t newKeysMark = 0;
    bool dropping = false;
    SortedStringMap<bool> rewrittenKeys(&strcasecmp);
    const auto closeSection = [&] {
        if (before && after)
            text.AddNewKeysAt(newKeysMark, *before, *after);
        before = after = nullptr;
        dropping = false;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const IniLine& line = parsed[i];
        if (line.kind == IniLine::Kind::Header) {
            closeSection();
            const std::string name(line.name);
            dropping = !name.empty() && !image.sections.Find(name.c_str());
            if (dropping) {
                // A dropped first header must not take the start mark with it.
                if (i == 0 && lines[i].starts_with(kStartMark))
                    text.Keep(kStartMark);
                continue;
            }
            text.Keep(lines[i]);
            // Only the header that lastHeader holds for the name gets before and after. Lines
            // under other headers of that name, or under a header with an empty name, pass through
            // unchanged.
            if (!name.empty() && *lastHeader.Find(name.c_str()) == i) {
                before = read.sections.Find(name.c_str());
                after = image.sections.Find(name.c_str());
                rewrittenKeys.Clear();
                newKeysMark = text.Mark();
            }
            continue;
        }
        if (dropping)
            continue;
        if (line.kind != IniLine::Kind::Key || !before || !after) {
            text.Keep(lines[i]);
            continue;
        }
        const std::string key(line.name);
        const std::string* was = before->Find(key.c_str());
        const std::string* now = after->Find(key.c_str());
        // A key the image no longer has loses its line, and the mark does not move past it.
        if (!now)
            continue;
        if (was && *was == *now) {
            text.Keep(lines[i]);
        } else {
            // One line holds the new value; later repeats would hide it.
            if (rewrittenKeys.Find(key.c_str()))
                continue;
            rewrittenKeys.Insert(key.c_str(), true);
            text.AddKey(line.name, *now);
        }
        // Moving the mark only after key lines puts new keys right after the section's last key,
        // ahead of its trailing blank and note lines.
        newKeysMark = text.Mark();
    }
    // The section still open at the end gets its new keys here; then each section the old text
    // lacks is appended.
    closeSection();
    for (const auto& [name, keys] : image.sections)
        if (!read.sections.Find(name.c_str()))
            text.AddSectionAtEnd(name, keys);
    return text.Take();
}

} // namespace winlayer
