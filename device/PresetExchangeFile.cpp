/*
 * Reads and writes the single-preset exchange file and decides which of its IR images go to which
 * position. ParsePresetExchange checks size, magic, version and image count, in that order, before
 * filling any contents, so any verdict other than Ok leaves the contents empty. Its name strings
 * and image spans are views copied or taken from `file`, and the spans stay valid only while those
 * bytes live. BuildExchangeHeader writes the same layout the parser reads, and ImportUploads works
 * on the parser's raw IR names.
 */
#include "device/PresetExchangeFile.h"

#include <algorithm>
#include <cstring>

namespace omnar {
namespace {

// Written to every header; as major × 10 + minor this is 10, below the limit the parser refuses
// from.
constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 0;
// Major x 10 + minor from which a file is newer than this editor reads.
constexpr int kFirstUnsupportedVersion = 11;

std::string Trimmed(std::span<const std::uint8_t> field) {
    std::string text(field.begin(), field.end());
    // An all-blank field gives npos, and npos + 1 wraps to 0, so the whole text is erased. Only
    // blanks are trimmed, not NUL bytes.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::array<char, kExchangeNameSize> Raw(std::span<const std::uint8_t> field) {
    std::array<char, kExchangeNameSize> raw{};
    // The field must hold at least kExchangeNameSize bytes; the bytes are kept untrimmed for exact
    // comparison with an image's name.
    std::copy_n(field.begin(), raw.size(), raw.begin());
    return raw;
}

void PutText(std::span<std::uint8_t> field, std::string_view text) {
    // Blank-filled first, so a short or empty text leaves blanks, never zeros; a longer one is cut
    // to the field.
    std::fill(field.begin(), field.end(), ' ');
    std::copy_n(text.begin(), std::min(text.size(), field.size()), field.begin());
}

std::size_t FolderEnd(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? 0 : slash + 1;
}

bool NameMatches(std::span<const std::uint8_t> image,
                 const std::array<char, kExchangeNameSize>& headerName) {
    // Compares all 32 bytes, blanks included, so a name matches only byte for byte.
    return std::memcmp(image.data() + kImageNameAt, headerName.data(), headerName.size()) == 0;
}

} // namespace

ExchangeUploads ImportUploads(const ExchangeContents& c, bool userA, bool userB) {
    ExchangeUploads uploads;
    if (c.images.size() == 2) {
        if (userA)
            uploads.a = c.images[0];
        if (userB)
            uploads.b = c.images[1];
    } else if (!c.images.empty()) {
        // With exactly one image, B takes it if B alone plays a user IR, or if the image's name
        // equals B's stored name and not A's; otherwise A takes it if A plays one, and if neither
        // does, nothing is uploaded.
        const auto image = c.images[0];
        const bool toB =
            userB &&
            (!userA || (NameMatches(image, c.rawIRNameB) && !NameMatches(image, c.rawIRNameA)));
        if (toB)
            uploads.b = image;
        else if (userA)
            uploads.a = image;
    }
    return uploads;
}

ParsedExchange ParsePresetExchange(std::span<const std::uint8_t> file) {
    ParsedExchange parsed;
    if (file.size() > kExchangeFileMax) {
        parsed.verdict = ExchangeVerdict::TooLarge;
        return parsed;
    }
    // Either of two four-byte magics is accepted; any other, or a file shorter than a header,
    // stays UnknownFormat.
    if (file.size() < kExchangeHeaderSize ||
        (std::memcmp(file.data(), "OMNP", 4) != 0 && std::memcmp(file.data(), "ZMKP", 4) != 0))
        return parsed;
    // The version bytes are read as signed, so version 1.0 gives 10 and passes, while 1.1 gives 11
    // and is refused.
    const int version = int(std::int8_t(file[4])) * 10 + int(std::int8_t(file[5]));
    if (version >= kFirstUnsupportedVersion) {
        parsed.verdict = ExchangeVerdict::UnsupportedVersion;
        return parsed;
    }
    // The size check above keeps this subtraction from wrapping. 262 bytes give 0 images, 2698
    // give 1 and 5134 give 2; 300 bytes give 0 images but no exact match, so UnknownFormat.
    const std::size_t images = (file.size() - kExchangeHeaderSize) / kExchangeImageSize;
    if (images > 2 || kExchangeHeaderSize + images * kExchangeImageSize != file.size())
        return parsed;
    ExchangeContents& c = parsed.contents;
    for (std::size_t i = 0; i < kExchangeValueCount; ++i)
        c.values[i] = std::int8_t(file[kExchangeValuesAt + i]);
    c.name = Trimmed(file.subspan(kExchangeNameAt, kExchangeNameSize));
    c.irNameA = Trimmed(file.subspan(kExchangeIRNameAAt, kExchangeNameSize));
    c.irNameB = Trimmed(file.subspan(kExchangeIRNameBAt, kExchangeNameSize));
    c.rawIRNameA = Raw(file.subspan(kExchangeIRNameAAt, kExchangeNameSize));
    c.rawIRNameB = Raw(file.subspan(kExchangeIRNameBAt, kExchangeNameSize));
    for (std::size_t k = 0; k < images; ++k)
        c.images.push_back(
            file.subspan(kExchangeHeaderSize + k * kExchangeImageSize, kExchangeImageSize));
    parsed.verdict = ExchangeVerdict::Ok;
    return parsed;
}

std::array<std::uint8_t, kExchangeHeaderSize> BuildExchangeHeader(const ExchangeHeaderFields& f) {
    std::array<std::uint8_t, kExchangeHeaderSize> header{};
    std::memcpy(header.data(), "OMNP", 4);
    header[4] = kVersionMajor;
    header[5] = kVersionMinor;
    const std::span<std::uint8_t> all(header);
    PutText(all.subspan(kExchangeNameAt, kExchangeNameSize), f.name);
    PutText(all.subspan(kExchangeIRNameAAt, kExchangeNameSize), f.irNameA);
    PutText(all.subspan(kExchangeIRNameBAt, kExchangeNameSize), f.irNameB);
    for (std::size_t i = 0; i < kExchangeValueCount; ++i)
        header[kExchangeValuesAt + i] = std::uint8_t(f.values[i] & 0xFF);
    return header;
}

std::string WithoutExtension(std::string_view path) {
    const std::size_t dot = path.find_last_of('.');
    // A dot inside a folder name is not an extension: "a.b/c" is returned whole.
    if (dot == std::string_view::npos || dot < FolderEnd(path))
        return std::string(path);
    return std::string(path.substr(0, dot));
}

std::string ExchangeNameFromPath(std::string_view path) {
    const std::string bare = WithoutExtension(path);
    // Works on the path with its extension already cut, so "dir/Lead.syx" gives "Lead".
    return bare.substr(FolderEnd(bare));
}

} // namespace omnar
