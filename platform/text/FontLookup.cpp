/*
 * Lists the files fontconfig knows for a family and style, and reads a font file whole into shared
 * bytes. Lookups hold the shared fontconfig mutex for their whole run, while the file reader
 * touches no fontconfig state. Each fontconfig object sits in a smart pointer whose deleter
 * destroys it, so every early return frees it.
 */
#include "platform/text/FontLookup.h"

#include "platform/text/ProcessFontConfig.h"

#include <filesystem>
#include <fstream>
#include <memory>

namespace text {

namespace {

struct ObjectSetDeleter {
    void operator()(FcObjectSet* s) const { FcObjectSetDestroy(s); }
};
struct FontSetDeleter {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};

} // namespace

std::vector<std::string> FindInstalledFontFiles(const std::string& family,
                                                const std::string& style) {
    std::vector<std::string> files;
    // Held until return, so listing and reading the result set stay serialised with other lookups.
    std::lock_guard lock(FontConfigMutex());
    FcConfig* config = ProcessFontConfig();
    if (!config)
        return files;
    PatternPtr pattern(FcPatternCreate());
    std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(
        FcObjectSetBuild(FC_FILE, FC_INDEX, static_cast<char*>(nullptr)));
    if (!pattern || !objects)
        return files;
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pattern.get(), FC_STYLE, reinterpret_cast<const FcChar8*>(style.c_str()));
    std::unique_ptr<FcFontSet, FontSetDeleter> fonts(
        FcFontList(config, pattern.get(), objects.get()));
    if (!fonts)
        return files;
    for (int i = 0; i < fonts->nfont; ++i) {
        FcChar8* file = nullptr;
        // Entries without a file path are skipped, so the result may be shorter than nfont.
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch && file)
            files.emplace_back(reinterpret_cast<const char*>(file));
    }
    return files;
}

std::shared_ptr<const std::vector<unsigned char>> ReadFontFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return nullptr;
    // Read in large blocks: a character at a time through a stream iterator,
    // the panel's fonts had taken a tenth of the program's start.
    constexpr size_t kBlock = 1 << 16;
    auto bytes = std::make_shared<std::vector<unsigned char>>();
    std::error_code unknownSize;
    // A block more than the file, for the last read that meets its end.
    if (const auto size = std::filesystem::file_size(path, unknownSize); !unknownSize)
        bytes->reserve(size + kBlock);
    // Each round grows the buffer by a block, reads into it, then shrinks to the bytes read. A
    // 70000-byte file reads 65536 bytes, then 4464, then stops at end of file.
    while (in) {
        const size_t old = bytes->size();
        bytes->resize(old + kBlock);
        in.read(reinterpret_cast<char*>(bytes->data() + old), kBlock);
        bytes->resize(old + static_cast<size_t>(in.gcount()));
    }
    // A read error or an empty file both count as failure.
    if (in.bad() || bytes->empty())
        return nullptr;
    return bytes;
}

} // namespace text
