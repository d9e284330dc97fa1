/*
 * Resolves a requested font name to an installed face through fontconfig, adds extra font files to
 * the shared configuration, and maps code points to glyph indices with stb_truetype. A trailing "
 * Italic" or " Bold" in the name is read as a style request. Fontconfig calls are serialised on
 * the shared mutex; glyph lookup reads the font file itself and takes no lock.
 */
#include "platform/text/FontMatch.h"

#include "platform/text/FontLookup.h"
#include "platform/text/ProcessFontConfig.h"

#include <memory>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace text {

namespace {

// Removes the suffix only when the name ends with it, and reports whether it did.
bool CutSuffix(std::string& name, const char* suffix) {
    const std::string word = suffix;
    if (name.size() < word.size() || name.compare(name.size() - word.size(), word.size(), word))
        return false;
    name.resize(name.size() - word.size());
    return true;
}

std::string StringOf(FcPattern* pattern, const char* object) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value)
        return {};
    return reinterpret_cast<const char*>(value);
}

} // namespace

MatchedFont MatchFontName(const std::string& requestedName) {
    std::string family = requestedName;
    // Italic is cut first, so "Sans Bold Italic" gives family "Sans", bold and italic. "Sans
    // Italic Bold" keeps " Italic" in the family and is only bold.
    const bool italic = CutSuffix(family, " Italic");
    const bool bold = CutSuffix(family, " Bold");
    std::lock_guard lock(FontConfigMutex());
    FcConfig* config = ProcessFontConfig();
    PatternPtr pattern(FcPatternCreate());
    if (!config || !pattern)
        return {};
    // No family: fontconfig's default face.
    if (!family.empty())
        FcPatternAddString(pattern.get(), FC_FAMILY,
                           reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // These substitutions fill in the configured and default properties that FcFontMatch expects
    // on the pattern.
    FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(config, pattern.get(), &result));
    if (!match)
        return {};
    MatchedFont font;
    font.family = StringOf(match.get(), FC_FAMILY);
    font.style = StringOf(match.get(), FC_STYLE);
    font.fullName = StringOf(match.get(), FC_FULLNAME);
    if (font.fullName.empty())
        font.fullName = font.style.empty() ? font.family : font.family + " " + font.style;
    font.file = StringOf(match.get(), FC_FILE);
    // The result is not checked; a match without an index leaves faceIndex as it was initialised.
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &font.faceIndex);
    // bold and italic record what was asked for, not what the matched face provides.
    font.bold = bold;
    font.italic = italic;
    return font;
}

bool RegisterFontFile(const std::string& path) {
    std::lock_guard lock(FontConfigMutex());
    FcConfig* config = ProcessFontConfig();
    // False when there is no configuration or fontconfig rejects the file.
    return config &&
           FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str())) != 0;
}

std::vector<uint32_t> GlyphIndices(const std::string& file, int faceIndex,
                                   const std::vector<char32_t>& codePoints) {
    // Any code point left unresolved, including every one when the file cannot be read, maps to
    // glyph 0.
    std::vector<uint32_t> glyphs(codePoints.size(), 0);
    const auto bytes = ReadFontFile(file);
    if (!bytes)
        return glyphs;
    // The offset is negative when faceIndex is not a face in the file.
    const int offset = stbtt_GetFontOffsetForIndex(bytes->data(), faceIndex);
    stbtt_fontinfo info;
    if (offset < 0 || !stbtt_InitFont(&info, bytes->data(), offset))
        return glyphs;
    for (size_t i = 0; i < codePoints.size(); ++i)
        glyphs[i] = static_cast<uint32_t>(stbtt_FindGlyphIndex(&info, int(codePoints[i])));
    return glyphs;
}

} // namespace text
