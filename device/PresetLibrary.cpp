/*
 * Keeps the editor's local preset and IR library in step with its preset list. Slot files are
 * named by three-digit number plus ".dat", and their first 256 bytes give both the shown name and
 * a two-byte checksum per slot. RefreshPresetList lists the folder once and opens only the listed
 * slots, while ListPresetFolder walks the folder's names in numeric order. The remaining members
 * clear, write or tidy library files and turn failures into messages.
 */
#include "controls/ITextControl.h"
#include "device/FileReader.h"
#include "device/FileWriter.h"
#include "device/NameText.h"
#include "device/OmnarControl.h"
#include "device/PanelReach.h"
#include "device/SlotFileName.h"
#include "platform/sys/Folders.h"
#include "platform/sys/StagedFile.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

using namespace omnar::panel_reach;

namespace {

// A slot file is read up to 256 bytes, with the name stored from byte 2 for up to 32 bytes.
constexpr int kSlotFileBytes = 256;
constexpr int kNameOffset = 2;
constexpr int kNameBytes = 32;

// The first 256 bytes of a slot file, zero-filled; false when it does not open.
bool ReadSlotFile(const char* path, std::array<uint8_t, kSlotFileBytes>& bytes) {
    // Zero-filled before reading, so bytes past the end of a short file count as zero in the name
    // and in the checksum.
    bytes.fill(0);
    FileReader reader;
    reader.Open(path);
    if (reader.Descriptor() < 0)
        return false;
    int got = 0;
    // Read may return fewer bytes than asked; the loop stops at end of file or on an error, keeps
    // what it has, and still reports the file as opened.
    while (got < kSlotFileBytes) {
        const int n = reader.Read(bytes.data() + got, kSlotFileBytes - got);
        if (n <= 0)
            break;
        got += n;
    }
    return true;
}

std::string SlotName(const std::array<uint8_t, kSlotFileBytes>& bytes) {
    const char* name = reinterpret_cast<const char*>(bytes.data() + kNameOffset);
    // strnlen caps the name at 32 bytes, so a name with no terminator does not run into the
    // following bytes.
    return std::string(name, strnlen(name, kNameBytes));
}

// The slot a file name stands for ("001.dat" .. "128.dat"), or -1.
int SlotOfFileName(const char* name) {
    // The match is exact and case-sensitive; callers that want case ignored lowercase the name
    // first.
    if (std::strlen(name) != 7 || std::strcmp(name + 3, ".dat") != 0)
        return -1;
    if (!std::isdigit(uint8_t(name[0])) || !std::isdigit(uint8_t(name[1])) ||
        !std::isdigit(uint8_t(name[2])))
        return -1;
    const int number = (name[0] - '0') * 100 + (name[1] - '0') * 10 + (name[2] - '0');
    // "001.dat" is slot 0; "000.dat" and numbers above kSlotCount give -1.
    return number >= 1 && number <= kSlotCount ? number - 1 : -1;
}

// The slots whose file name the folder lists (the case of ".dat" aside, for
// file systems that ignore it); nothing when it cannot be listed.
std::optional<std::bitset<kSlotCount>> ListedSlots(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return std::nullopt;
    std::bitset<kSlotCount> listed;
    // errno is cleared before each readdir so that a null result with errno still 0 means the end
    // of the listing, not an error.
    errno = 0;
    while (const dirent* entry = readdir(dir)) {
        char name[8] = {};
        // Names that are not 7 characters long leave the buffer empty, which SlotOfFileName
        // rejects.
        if (std::strlen(entry->d_name) == 7)
            for (int i = 0; i < 7; ++i)
                name[i] = char(std::tolower(uint8_t(entry->d_name[i])));
        if (const int slot = SlotOfFileName(name); slot >= 0)
            listed.set(std::size_t(slot));
        errno = 0;
    }
    const bool whole = errno == 0;
    closedir(dir);
    // A listing cut short by an error gives nothing, so the caller opens every slot rather than
    // trust a partial set.
    return whole ? std::optional(listed) : std::nullopt;
}

std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    vx::ui::DirectoryScanner scanner;
    if (scanner.First(folder.c_str()) != 0)
        return names;
    do {
        // Hidden names starting with '.' and directories are left out; a folder that cannot be
        // scanned gives an empty list.
        if (scanner.CurrentName()[0] != '.' && !scanner.CurrentIsDirectory())
            names.emplace_back(scanner.CurrentName());
    } while (scanner.Next());
    return names;
}

} // namespace

// Orders strings with their digit runs compared as numbers: "p9" comes before "p10" because the
// runs 9 and 10 differ in length, and "p007" equals "p7" once the leading zeros are skipped. Other
// bytes compare as unsigned, and a string that is a prefix of the other comes first.
int CompareNumeric(const char* a, const char* b) {
    while (*a && *b) {
        if (std::isdigit(uint8_t(*a)) && std::isdigit(uint8_t(*b))) {
            while (*a == '0')
                ++a;
            while (*b == '0')
                ++b;
            const char* aEnd = a;
            const char* bEnd = b;
            while (std::isdigit(uint8_t(*aEnd)))
                ++aEnd;
            while (std::isdigit(uint8_t(*bEnd)))
                ++bEnd;
            // Without leading zeros, the longer run is the larger number.
            if (aEnd - a != bEnd - b)
                return aEnd - a < bEnd - b ? -1 : 1;
            if (const int order = std::strncmp(a, b, std::size_t(aEnd - a)))
                return order < 0 ? -1 : 1;
            a = aEnd;
            b = bEnd;
            continue;
        }
        if (*a != *b)
            return uint8_t(*a) < uint8_t(*b) ? -1 : 1;
        ++a;
        ++b;
    }
    return *a ? 1 : (*b ? -1 : 0);
}

int OmnarControl::ParamInt(int index) const {
    // The parameter at `index` must exist; its current value is truncated to an int.
    return int(GetParam(index)->CurrentValue());
}

void OmnarControl::SetPresetRow(int row, const char* name) {
    if (row < 0 || row >= kSlotCount || !mPresetRows[std::size_t(row)])
        return;
    // With the patch offset on, rows are numbered from 1: row 4 shows " 05 ", and with it off " 04
    // ".
    const int offset = ParamInt(kPatchOffsetParam) != 0 ? 1 : 0;
    char number[16];
    std::snprintf(number, sizeof number, " %02d ", row + offset);
    mPresetRows[std::size_t(row)]->SetString((number + omnar::ShownName(name)).c_str());
}

void ReadPresetName(OmnarControl* editor, const VxString& path, int row) {
    std::array<uint8_t, kSlotFileBytes> bytes;
    // A file that does not open leaves the row as it was.
    if (ReadSlotFile(path.Get(), bytes))
        editor->SetPresetRow(row, SlotName(bytes).c_str());
}

void OmnarControl::ClearLocalLibrary() {
    for (const std::string& folder :
         {sys::PresetsFolder(), sys::UserIRFolder(), sys::FactoryIRFolder()}) {
        if (mLibraryDir.First(folder.c_str()) == 0) {
            do {
                // In a do-while, continue jumps to the loop condition, so Next still runs after a
                // directory is skipped.
                if (mLibraryDir.CurrentIsDirectory())
                    continue;
                VxString path;
                mLibraryDir.CurrentFullPath(path);
                const char* dot = std::strrchr(path.Get(), '.');
                // Only names whose last extension is exactly ".dat" are removed; other files in
                // the library folders stay.
                if (dot && std::strcmp(dot, ".dat") == 0)
                    unlink(path.Get());
            } while (mLibraryDir.Next());
        }
        // Closed after every folder, including one whose scan failed to start.
        mLibraryDir.Close();
    }
}

int OmnarControl::WriteLibraryFile(const std::string& path, std::span<const uint8_t> bytes,
                                   bool* entryRefused) {
    FileWriter writer;
    writer.Open(path.c_str());
    // A writer that did not open skips the write, and Close then decides the result.
    if (writer.Descriptor() >= 0)
        writer.Write(bytes.data(), int32_t(bytes.size()));
    const bool whole = writer.Close();
    if (entryRefused)
        *entryRefused = writer.EntryRefused();
    // Returns 0 for a file written whole; otherwise the writer's error, or EIO when it recorded
    // none.
    return whole ? 0 : (writer.Error() != 0 ? writer.Error() : EIO);
}

void OmnarControl::ReportWriteFailure(const std::string& path, int error, const char* after) {
    const std::string folder = sys::FolderOfPath(path);
    // `after` is appended right after the closing period and must not be null.
    const std::string text = "The library folder\n" + folder +
                             "\ncould not be written: " + std::strerror(error) + "." + after;
    ShowMessage(text.c_str());
}

void OmnarControl::ReportRefusedEntry(const std::string& path, int error) {
    const std::string text =
        "The library file\n" + path + "\ncould not be written: " + std::strerror(error) + ".";
    ShowMessage(text.c_str());
}

void OmnarControl::RemoveAbandonedLibraryFiles() {
    const auto isSlotFile = [](std::string_view name) {
        // Unlike SlotOfFileName, this test is case-sensitive and does not check the number's
        // range.
        return name.size() == 7 && name.ends_with(".dat") &&
               std::all_of(name.begin(), name.begin() + 3,
                           [](char c) { return std::isdigit(uint8_t(c)) != 0; });
    };
    for (const std::string& folder :
         {sys::PresetsFolder(), sys::UserIRFolder(), sys::FactoryIRFolder()})
        sys::RemoveAbandonedTemporaries(folder, isSlotFile);
}

void OmnarControl::RefreshPresetList() {
    mStreamCount = 0;
    const std::string folder = sys::PresetsFolder();
    // Most slots have no file: one look at the folder spares opening the
    // missing ones, which took most of the start-up's reading.
    const std::optional<std::bitset<kSlotCount>> listed = ListedSlots(folder);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        std::array<uint8_t, kSlotFileBytes> bytes{};
        const bool opened = (!listed || listed->test(std::size_t(slot))) &&
                            ReadSlotFile((folder + omnar::SlotFileName(slot)).c_str(), bytes);
        // A slot that is unlisted or does not open shows an empty name, and its 256 zero bytes
        // give the checksum {0, 0}.
        SetPresetRow(slot, opened ? SlotName(bytes).c_str() : "");
        int sum = 0;
        for (const uint8_t b : bytes)
            sum += b;
        // The byte sum is split into two 7-bit values, high then low, so a sum of 300 gives {2,
        // 44}; bits above the fourteenth are dropped.
        mPresetChecksums[std::size_t(slot)] = {uint8_t((sum >> 7) & 0x7F), uint8_t(sum & 0x7F)};
    }
}

void OmnarControl::ListPresetFolder() {
    const std::string folder = sys::PresetsFolder();
    std::vector<std::string> names = FolderNames(folder);
    // Sorting fixes only the order in which files are read, since each name maps to its own row.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return CompareNumeric(a.c_str(), b.c_str()) < 0;
    });
    // Each file fills its own slot's row, so a missing file moves no other.
    int listed = 0;
    for (const std::string& name : names) {
        const int slot = SlotOfFileName(name.c_str());
        // Names that do not match a slot name exactly, in any letter case other than lower, are
        // skipped.
        if (slot < 0)
            continue;
        ReadPresetName(this, VxString((folder + name).c_str()), slot);
        ++listed;
    }
    // The slot sync is ended only once at least kSlotCount slot files were read.
    if (listed >= kSlotCount)
        mSlotSyncActive = false;
}
