/*
 * Seeds the simulated pedal's state folder and the editor's library from devsim's factory state,
 * and reads both back so tests can compare them. The pedal side goes through SaveSlotFiles, while
 * library slot files and bank files are written as raw images with ofstream. Bank files
 * concatenate one dump per slot in slot order. Firmware and WAV inputs are generated from their
 * size alone, so every run gets the same bytes.
 */
#include "tests/e2e/DeviceData.h"

#include "tests/devsim/SimSlotFiles.h"
#include "tests/devsim/SimState.h"
#include "tests/support/SlotFileName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace e2e {

namespace fs = std::filesystem;

namespace {

using omnar::test::SlotFileName;

// A file that cannot be opened reads as an empty vector.
std::vector<char> ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Names count from 1: slot 0 becomes "Restored 001". snprintf cuts a name at 39 characters.
void Rename(devsim::PresetImage& image, const char* format, int slot) {
    char name[40];
    std::snprintf(name, sizeof name, format, slot + 1);
    const auto field = devsim::TextField(name);
    std::copy(field.begin(), field.end(), image.begin() + devsim::kPresetNameOffset);
}

void WriteBank(const fs::path& file, bool renamed) {
    const devsim::SimState pedal = devsim::FactoryState();
    std::vector<devsim::Bytes> dumps;
    for (int slot = 0; slot < devsim::kPresetCount; ++slot) {
        devsim::PresetImage image = pedal.presets[std::size_t(slot)];
        if (renamed)
            Rename(image, "Restored %03d", slot);
        dumps.push_back(
            devsim::BuildDump(0x41, devsim::kProtocolVersion, std::uint8_t(slot), image));
    }
    const devsim::Bytes bank = devsim::Concat(dumps);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bank.data()), std::streamsize(bank.size()));
}

} // namespace

// The assertion returns early on a failed save, which is why callers wrap this in
// ASSERT_NO_FATAL_FAILURE.
void SeedPedalAndLibrary(const fs::path& stateDir, const fs::path& presetsFolder,
                         const std::vector<int>& differing) {
    const devsim::SimState pedal = devsim::FactoryState();
    ASSERT_EQ(devsim::SaveSlotFiles(stateDir, pedal), "");
    fs::create_directories(presetsFolder);
    for (int slot = 0; slot < devsim::kPresetCount; ++slot) {
        devsim::PresetImage image = pedal.presets[std::size_t(slot)];
        if (std::find(differing.begin(), differing.end(), slot) != differing.end())
            Rename(image, "Stale %03d", slot);
        std::ofstream(presetsFolder / SlotFileName(slot), std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    }
}

// Order matters. SeedPedalAndLibrary first writes a factory pedal and library, then the second
// SaveSlotFiles overwrites the pedal with the changed preset and adds user IR 0. Last, the
// library's copies of both are overwritten to match.
void SeedPedalPlayingUserIR0(const fs::path& stateDir, const fs::path& presetsFolder) {
    devsim::SimState pedal = devsim::FactoryState();
    auto& values = pedal.presets[std::size_t(pedal.currentSlot)];
    values[devsim::kPresetValuesOffset + 40] = 1; // slot 7 on its user IR
    values[devsim::kPresetValuesOffset + 53] = 0; // user IR number 0, high and low digits
    values[devsim::kPresetValuesOffset + 54] = 0;
    pedal.userIRs.resize(devsim::kUserIRCount);
    pedal.userIRs[0] = devsim::SyntheticFactoryIR(3);
    // The edit buffer gets the changed values too, so the pedal's current preset plays user IR 0
    // as well.
    pedal.editBuffer = values;
    ASSERT_NO_FATAL_FAILURE(SeedPedalAndLibrary(stateDir, presetsFolder, {}));
    ASSERT_EQ(devsim::SaveSlotFiles(stateDir, pedal), "");
    const auto write = [](const fs::path& file, const auto& bytes) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    write(presetsFolder / SlotFileName(pedal.currentSlot), values);
    // The library's IR folder sits beside the presets folder, and IR 0 is file 001.dat.
    write(presetsFolder.parent_path() / "User IRs" / "001.dat", *pedal.userIRs[0]);
}

void WriteFactoryBank(const fs::path& file) {
    WriteBank(file, false);
}

void WriteRenamedBank(const fs::path& file) {
    WriteBank(file, true);
}

// A library file of the wrong size always counts. Otherwise the bytes must equal the pedal's, so a
// missing pedal file also makes that slot differ.
std::vector<int> SlotsDiffering(const fs::path& stateDir, const fs::path& presetsFolder) {
    std::vector<int> slots;
    for (int slot = 0; slot < devsim::kPresetCount; ++slot) {
        const auto pedal = ReadBytes(stateDir / "Presets" / SlotFileName(slot));
        const auto library = ReadBytes(presetsFolder / SlotFileName(slot));
        if (library.size() != devsim::kDumpDataSize || library != pedal)
            slots.push_back(slot);
    }
    return slots;
}

// Errors are ignored, so a missing folder gives an empty list.
std::vector<std::string> LeftTemporaries(const fs::path& folder) {
    std::vector<std::string> found;
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ignored))
        if (entry.path().filename().string().find(".omnar-tmp-") != std::string::npos)
            found.push_back(entry.path().string());
    return found;
}

// Byte i is (i * 7 + i / 251) & 0xFF: i = 1 gives 7, and i = 251 gives 1758 & 0xFF = 222.
void WriteFirmware(const fs::path& file, int size) {
    std::ofstream out(file, std::ios::binary);
    for (int i = 0; i < size; ++i)
        out.put(char((i * 7 + i / 251) & 0xFF));
}

// Sizes follow from 2 bytes a frame: 1000 frames give a data size of 2000 and a RIFF size of 2036.
void WriteCabinetWav(const fs::path& file, int frames) {
    std::ofstream out(file, std::ios::binary);
    const auto le = [&](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.put(char(value >> (8 * i)));
    };
    out << "RIFF";
    le(std::uint32_t(36 + 2 * frames), 4);
    out << "WAVEfmt ";
    le(16, 4);
    le(1, 2);     // PCM
    le(1, 2);     // mono
    le(44100, 4); // rate
    le(88200, 4); // bytes a second
    le(2, 2);     // block
    le(16, 2);    // bits
    out << "data";
    le(std::uint32_t(2 * frames), 4);
    for (int i = 0; i < frames; ++i) {
        // The decay keeps the peak below 20000. The int16 cast keeps negative samples in two's
        // complement, and only the low two bytes are written.
        const double sample = std::exp(-i / 300.0) * std::sin(i * 0.21);
        le(std::uint32_t(std::int16_t(sample * 20000)), 2);
    }
}

// The four-iterator std::equal also compares lengths, so a file of any other size fails the check.
bool HoldsEmptyIRImage(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const devsim::IRImage empty = devsim::BlankIRImage();
    return std::equal(bytes.begin(), bytes.end(), empty.begin(), empty.end());
}

} // namespace e2e
