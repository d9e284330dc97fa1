/*
 * Fixture helpers for the device tests: an environment variable pointed at a temporary home, file
 * and socket utilities, builders for WAV bytes and identity replies, and the editor's test panel.
 * TempDataHome swaps a variable for the lifetime of the object. The WAV builders go from samples
 * through PutSample and the fmt body to RiffBytes, writing every field in little-endian order.
 * OpenPanel installs a canvas factory and LayOutTestPanel before opening the editor, so Panel,
 * TagText and the control pointers are valid only after it runs.
 */
#include "tests/device/LibraryFixtures.h"

#include "device/DeviceMessage.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace omnar::test {

// Records whether the variable was set, so the destructor can restore the old value or remove it.
TempDataHome::TempDataHome(const char* variable) : variable(variable) {
    if (const char* old = std::getenv(variable)) {
        hadValue = true;
        saved = old;
    }
    // The last argument 1 overwrites any existing value.
    setenv(variable, temp.Folder().c_str(), 1);
}

TempDataHome::~TempDataHome() {
    if (hadValue)
        setenv(variable.c_str(), saved.c_str(), 1);
    else
        unsetenv(variable.c_str());
}

std::string TempDataHome::PresetsFolder() const {
    return Folder() + "/OmnarControl/Presets/";
}
std::string TempDataHome::UserIRFolder() const {
    return Folder() + "/OmnarControl/User IRs/";
}
std::string TempDataHome::FactoryIRFolder() const {
    return Folder() + "/OmnarControl/Factory IRs/";
}

// Truncates any existing file; write errors are not reported.
void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file byte by byte; a missing file gives an empty result.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Creates one regular file whose name matches the marked temporary pattern, plus files and a link
// that only look like temporaries; the sorted return lists only the look-alikes and the link,
// never the regular marked file.
std::vector<std::string> PlaceTemporaries(const std::string& folder, const std::string& name) {
    const std::string prefix = folder + "/." + name + ".tmp-";
    const std::string marked = "." + name + ".omnar-tmp-";
    // The only file of the marked shape that is a regular file.
    WriteFile(folder + "/" + marked + "Ab12Cd", Bytes(300, 0x41));
    std::vector<std::string> lookAlikes;
    for (const char* suffix : {"notes!", "a.b.cd", "x y z!", "backup"}) {
        WriteFile(prefix + suffix, Bytes(10, 0x42));
        lookAlikes.push_back("." + name + ".tmp-" + suffix);
    }
    // The program makes no links: one of the marked shape is the user's.
    if (symlink("notes.txt", (folder + "/" + marked + "Lnk123").c_str()) == 0)
        lookAlikes.push_back(marked + "Lnk123");
    // Sorted so that the result can be compared directly with HiddenNames.
    std::sort(lookAlikes.begin(), lookAlikes.end());
    return lookAlikes;
}

// Returns kRowNotRun when not running as root, because only root can hand a file to another owner;
// otherwise it fills path and returns 0 or 1.
int PlaceOtherUsersLeftover(const std::string& folder, const std::string& name, std::string& path) {
    if (geteuid() != 0)
        return kRowNotRun;
    constexpr uid_t kNobody = 65534;
    path = folder + "/." + name + ".omnar-tmp-Zz99Yy";
    // lchown changes the file itself and does not follow a link.
    WriteFile(path, Bytes(10, 0x43));
    // Root that cannot give a file away has lost a privilege: a failure, not a row not run.
    return Check(lchown(path.c_str(), kNobody, kNobody) == 0,
                 "giving " + path + " to nobody: " + std::strerror(errno))
               ? 0
               : 1;
}

// Lists the entries of the folder whose names start with a dot, sorted, so a test can compare them
// as a set.
std::vector<std::string> HiddenNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (const std::string name = entry.path().filename().string(); name[0] == '.')
            names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

// Returns bind's result, or -1 when the path does not fit; the descriptor is closed at once, but
// the bound socket's name stays in the file system.
int BindSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path needs room for the terminator, so a path of exactly its size is rejected.
    if (path.size() >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int bound = fd < 0 ? -1 : bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    if (fd >= 0)
        close(fd);
    return bound;
}

// stat follows links, so a dangling link counts as missing.
bool FileExists(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0;
}

namespace {

// Least significant byte first: 0x1234 with 2 bytes gives 0x34 then 0x12.
void PutLe(Bytes& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(std::uint8_t(value >> (8 * i)));
}

// Scales a sample in -1..1 to the width in bitsPerSample; the 8-bit form is unsigned around 128,
// so 0.0 is written as 128 and -1.0 as 0.
void PutSample(Bytes& out, double x, const WavSpec& wav) {
    switch (wav.bitsPerSample) {
    case 8:
        out.push_back(std::uint8_t(std::lround(x * 128.0 + 128.0)));
        break;
    case 16:
        // Negative values wrap through the unsigned type: -1.0 gives -32767, written as 0x01 0x80.
        PutLe(out, std::uint32_t(std::int32_t(std::lround(x * 32767.0))), 2);
        break;
    case 24:
        PutLe(out, std::uint32_t(std::int32_t(std::lround(x * 8388607.0))), 3);
        break;
    default:
        // The extensible form takes its coding from subFormat; code 1 means integer PCM, and any
        // other code writes the 32-bit float pattern.
        if ((wav.formatTag == 0xFFFE ? wav.subFormat : wav.formatTag) == 1) {
            PutLe(out, std::uint32_t(std::int32_t(std::llround(x * 2147483647.0))), 4);
        } else {
            const float f = float(x);
            std::uint32_t bits;
            std::memcpy(&bits, &f, 4);
            PutLe(out, bits, 4);
        }
    }
}

} // namespace

// Gives the 16-byte basic fmt body; the byte rate is rate times blockAlign, so 48000 Hz with a
// 6-byte block gives 288000.
Bytes FmtBody(int tag, int channels, std::uint32_t rate, int blockAlign, int bits) {
    Bytes body;
    PutLe(body, std::uint32_t(tag), 2);
    PutLe(body, std::uint32_t(channels), 2);
    PutLe(body, rate, 4);
    PutLe(body, rate * std::uint32_t(blockAlign), 4);
    PutLe(body, std::uint32_t(blockAlign), 2);
    PutLe(body, std::uint32_t(bits), 2);
    return body;
}

// Extends the basic body with the extension size 22, the valid bits, a zero channel mask,
// subFormat and a fixed 14-byte tail, for 40 bytes in all.
Bytes ExtensibleFmtBody(int channels, std::uint32_t rate, int blockAlign, int bits, int subFormat) {
    Bytes body = FmtBody(0xFFFE, channels, rate, blockAlign, bits);
    PutLe(body, 22, 2);
    PutLe(body, std::uint32_t(bits), 2);
    PutLe(body, 0, 4);
    PutLe(body, std::uint32_t(subFormat), 2);
    const Bytes guidTail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                            0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    body.insert(body.end(), guidTail.begin(), guidTail.end());
    return body;
}

// Writes each chunk's size as given, not as measured, and adds no pad byte, so tests can build
// files with wrong or odd sizes.
Bytes RiffBytes(const std::vector<RawChunk>& chunks) {
    Bytes body = {'W', 'A', 'V', 'E'};
    for (const RawChunk& chunk : chunks) {
        body.insert(body.end(), chunk.id.begin(), chunk.id.end());
        PutLe(body, chunk.size, 4);
        body.insert(body.end(), chunk.body.begin(), chunk.body.end());
    }
    Bytes out = {'R', 'I', 'F', 'F'};
    // The RIFF size counts "WAVE" and every chunk header.
    PutLe(out, std::uint32_t(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes WavBytes(const WavSpec& wav) {
    // Bytes per frame: 2 channels at 24 bits give 6.
    const int blockAlign = wav.channels * wav.bitsPerSample / 8;
    Bytes data;
    // Samples are written in the given order, so stereo data must already be interleaved.
    for (const double x : wav.samples)
        PutSample(data, x, wav);
    const Bytes fmt =
        wav.formatTag == 0xFFFE
            ? ExtensibleFmtBody(wav.channels, wav.sampleRate, blockAlign, wav.bitsPerSample,
                                wav.subFormat)
            : FmtBody(wav.formatTag, wav.channels, wav.sampleRate, blockAlign, wav.bitsPerSample);
    return RiffBytes(
        {{"fmt ", std::uint32_t(fmt.size()), fmt}, {"data", std::uint32_t(data.size()), data}});
}

vx::test::RecordingCanvas& LibraryEditor::OpenPanel() {
    // Must be set before OpenEditor, which builds the graphics through this factory.
    SetMakeGraphicsFunc([this] {
        return std::make_unique<vx::test::AttachingCanvas>(*this, panelEvents, 1920, 1200, 1.f);
    });
    SetLayoutFunc([this](vx::ui::ICanvas* canvas) { LayOutTestPanel(*canvas, *this); });
    OpenEditor(nullptr);
    return Panel();
}

vx::test::RecordingCanvas& LibraryEditor::Panel() {
    // Valid only after OpenPanel, since it dereferences the graphics without checking them.
    return static_cast<vx::test::RecordingCanvas&>(*GetGraphics());
}

// Builds a full-size identity dump with the serial written as a text field at its place and the
// check digits stored before the end byte.
Bytes IdentityReply(const std::string& serial) {
    Bytes reply = {0xF0, 0x00, 0x51, 0x21, 0x05, 0x52, omnar::kEditorVersionByte, 0x0F};
    reply.resize(omnar::kDumpSize, 0);
    const auto field = omnar::MakeTextField(serial);
    std::copy(field.begin(), field.end(), reply.begin() + omnar::kIdentitySerialAt);
    // The check digits are computed after the serial is copied in, so the sum covers it.
    const auto digits = omnar::CheckDigits(
        omnar::ByteSum(std::span<const std::uint8_t>(reply).subspan(8, omnar::kDumpDataSize)));
    reply[264] = digits[0];
    reply[265] = digits[1];
    reply[266] = 0xF7;
    return reply;
}

// Returns an empty string when no panel is open or the tagged control is not a text control.
std::string LibraryEditor::TagText(int tag) {
    const auto* control =
        GetGraphics() ? dynamic_cast<vx::ui::ITextControl*>(GetGraphics()->FindControlByTag(tag))
                      : nullptr;
    return control ? control->GetString() : "";
}

void LayOutTestPanel(vx::ui::ICanvas& canvas, LibraryEditor& editor) {
    const vx::ui::IRECT row(0, 0, 200, 20);
    for (auto& control : editor.mPresetRows)
        control = static_cast<vx::ui::ITextControl*>(
            canvas.AddControl(new vx::ui::ITextControl(row), -1, "presetlist"));
    for (auto& control : editor.mIRListRows)
        control = static_cast<vx::ui::ITextControl*>(
            canvas.AddControl(new vx::ui::ITextControl(row), -1, "irlist"));
    for (const int column : {0, 1}) {
        const float left = 200.f * float(column);
        // Two side-by-side areas, tags 87 and 88, each 200 wide.
        auto* area = new vx::ui::IInvisibleSelectControl3(87 + column, 0,
                                                          vx::ui::IRECT(left, 0, left + 200, 320));
        (column == 0 ? editor.mCustomIRSelectLeft : editor.mCustomIRSelectRight) = area;
        canvas.AddControl(area, -1, "irlist");
    }
    for (int tag = 68; tag <= 75; ++tag)
        canvas.AddControl(new vx::ui::ITextControl(row), tag, "irlabels");
    editor.mIRDisplay = static_cast<vx::ui::IFreqResponseGraph*>(canvas.AddControl(
        new vx::ui::IFreqResponseGraph(vx::ui::IRECT(0, 0, 400, 200), vx::ui::IColor(), 4096, 0),
        -1, "irgraph"));
    const auto text = [&](int tag, const char* group) {
        return canvas.AddControl(new vx::ui::ITextControl(row), tag, group);
    };
    for (const int tag : {1, 104, 151, 152, 153})
        text(tag, "texts");
    canvas.AddControl(new vx::ui::IEditableTextControl(row), 148, "texts");
    text(56, "progresscontrols");
    text(57, "progresscontrols");
    text(58, "progresscontrols");
    text(77, "factorypresetcontrols");
    text(78, "factorypresetcontrols");
    text(149, "firmwarecontrols");
    text(150, "firmwarecontrols");
    text(64, "knobbank");
    text(103, "knobbank");
    for (const char* group : {"fwupdatecontrols", "fwbgcontrols", "maincontrols"})
        text(-1, group);
    for (const char* group : {"bcontrols", "bcontrolsa", "bcontrolsb", "prebcontrolsa",
                              "prebcontrolsb", "postbcontrolsa", "postbcontrolsb"})
        text(-1, group)->SetDisabled(true);
    // Set last, after every control pointer above is filled in.
    editor.mLayoutBuilt = true;
}

} // namespace omnar::test
