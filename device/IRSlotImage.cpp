/*
 * Builds and reads the fixed-size IR slot image: little-endian 16-bit words holding a header value
 * of 1, the gain, the name field and the fixed-point samples. NormalizingGain picks the gain that
 * BuildIRImage stores, and ParseIRImage reads the same layout back. The name helpers trim, test or
 * pad the name field.
 */
#include "device/IRSlotImage.h"

#include "device/NameFromBytes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

namespace omnar {
namespace {

void PutLe16(uint8_t* at, uint16_t value) {
    at[0] = uint8_t(value & 0xFF);
    at[1] = uint8_t(value >> 8);
}

uint16_t GetLe16(const uint8_t* at) {
    return uint16_t(at[0] | at[1] << 8);
}

} // namespace

double NormalizingGain(std::span<const double> samples) {
    double energy = 0.0;
    for (const double x : samples.first(std::min(samples.size(), kIRImageSamples)))
        energy += x * x;
    if (!(energy > 0.0) || !std::isfinite(energy))
        return 1.0;
    // The gain can only lower the level: energy 4 gives 1.2 / (2 × 1.414) ≈ 0.42, while energy
    // 0.25 gives about 1.7, which is capped to 1.0.
    return std::min(1.0, 1.2 / (std::sqrt(energy) * 1.4142135623730951));
}

int16_t SampleToFixed(double x) {
    if (!std::isfinite(x))
        return 0;
    // Truncating toward zero and then clamping makes 1.0 store as 32767 instead of wrapping to
    // -32768.
    return int16_t(std::clamp(std::trunc(x * 32768.0), -32768.0, 32767.0));
}

IRImageBytes BuildIRImage(std::span<const double> samples, const IRNameField& name, double gain) {
    IRImageBytes image{};
    PutLe16(image.data(), 1);
    // A gain of 1.0 is stored as 32768, which still fits the unsigned word; ParseIRImage divides
    // it back to 1.0.
    PutLe16(image.data() + 2, uint16_t(std::clamp(std::trunc(gain * 32768.0), 0.0, 32768.0)));
    std::memcpy(image.data() + kIRNameOffset, name.data(), kIRNameBytes);
    for (std::size_t i = 0; i < kIRImageSamples; ++i) {
        // Input shorter than the image is padded with zero samples; anything past kIRImageSamples
        // is dropped.
        const double x = i < samples.size() ? samples[i] : 0.0;
        PutLe16(image.data() + kIRSamplesOffset + 2 * i, uint16_t(SampleToFixed(x)));
    }
    return image;
}

IRImageContents ParseIRImage(std::span<const uint8_t, kIRImageBytes> image) {
    IRImageContents contents;
    contents.gain = GetLe16(image.data() + 2) / 32768.0;
    std::memcpy(contents.name.data(), image.data() + kIRNameOffset, kIRNameBytes);
    for (std::size_t i = 0; i < kIRImageSamples; ++i)
        contents.samples[i] = int16_t(GetLe16(image.data() + kIRSamplesOffset + 2 * i)) / 32768.0;
    return contents;
}

std::string NameFieldText(std::span<const uint8_t> field) {
    const auto end = std::find(field.begin(), field.end(), uint8_t(0));
    std::string text(field.begin(), end);
    // A field that is all spaces gives npos here, and npos + 1 wraps to 0, so the whole text is
    // erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string TrimmedName(std::span<const char> field) {
    return NameFieldText({reinterpret_cast<const uint8_t*>(field.data()), field.size()});
}

bool IsEmptyIRImage(std::span<const uint8_t> image) {
    if (image.size() != kIRImageBytes)
        return false;
    const auto samples = image.subspan(kIRSamplesOffset);
    return NameFieldText(image.subspan(kIRNameOffset, kIRNameBytes)).empty() &&
           std::all_of(samples.begin(), samples.end(), [](uint8_t b) { return b == 0; });
}

IRNameField PaddedName(std::string_view text) {
    IRNameField field;
    field.fill(' ');
    std::memcpy(field.data(), text.data(), std::min(text.size(), kIRNameBytes));
    return field;
}

std::string IRNameFromPath(std::string_view path) {
    // Without a slash, rfind gives npos and npos + 1 wraps to 0, so the whole path is taken.
    std::string_view name = path.substr(path.rfind('/') + 1);
    if (name.size() >= 4 && strncasecmp(name.data() + name.size() - 4, ".wav", 4) == 0)
        name.remove_suffix(4);
    return PlainNameFromBytes(name, kIRNameBytes, "IR");
}

} // namespace omnar
