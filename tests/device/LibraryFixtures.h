#pragma once

#include "controls/IFreqResponseGraph.h"
#include "controls/IInvisibleSelectControl.h"
#include "controls/ITextControl.h"
#include "device/OmnarControl.h"
#include "framework/Timer.h"
#include "tests/framework/PluginFixtures.h"
#include "tests/support/ChildRows.h"
#include "tests/support/TempImageFolder.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace omnar::test {

using Bytes = std::vector<std::uint8_t>;

// XDG_DATA_HOME (or another such variable) pointed at a fresh temporary
// folder for the object's life.
class TempDataHome {
public:
    explicit TempDataHome(const char* variable = "XDG_DATA_HOME");
    ~TempDataHome();
    TempDataHome(const TempDataHome&) = delete;
    TempDataHome& operator=(const TempDataHome&) = delete;

    const std::string& Folder() const { return temp.Folder(); }
    std::string PresetsFolder() const;
    std::string UserIRFolder() const;
    std::string FactoryIRFolder() const;

private:
    vx::test::TempImageFolder temp;
    std::string variable;
    std::string saved;
    bool hadValue = false;
};

void WriteFile(const std::string& path, const Bytes& bytes);
// Beside a file called name in folder: what a killed write of it left
// (".NAME.omnar-tmp-" and six letters or digits, the user's own, its lock
// free) and look-alikes no clean-up may take: the user's own files of other
// shapes (".NAME.tmp-backup" among them), and a link of the marked
// shape. Answers the look-alikes'
// names, sorted.
std::vector<std::string> PlaceTemporaries(const std::string& folder, const std::string& name);
// In a child only (a ChildRows row): beside a file called name in folder, a
// temporary of a killed write's shape that another user (nobody) left, which
// no clean-up may take; 0 with its path in path. Only root can give a file
// to another user: elsewhere nothing is placed and the answer is kRowNotRun;
// 1 when root could not (said on stderr).
int PlaceOtherUsersLeftover(const std::string& folder, const std::string& name, std::string& path);
// The sorted names in folder that begin with a dot.
std::vector<std::string> HiddenNames(const std::string& folder);
// A socket bound at path (it stays when its descriptor is closed); 0 or -1.
int BindSocket(const std::string& path);
Bytes ReadFile(const std::string& path);
bool FileExists(const std::string& path);

// A WAV file's bytes. Samples are interleaved values in -1..1, written in
// the format given (32-bit with tag 3 as float). Tag 0xFFFE writes the
// extensible 40-byte format whose sub-format begins with subFormat.
struct WavSpec {
    int formatTag = 1;
    int channels = 1;
    std::uint32_t sampleRate = 44100;
    int bitsPerSample = 16;
    std::vector<double> samples;
    int subFormat = 1;
};
// The 40-byte extensible fmt body: the plain 16 bytes with tag 0xFFFE, then
// the extension size, valid bits, channel mask and the sub-format GUID.
Bytes ExtensibleFmtBody(int channels, std::uint32_t rate, int blockAlign, int bits, int subFormat);
Bytes WavBytes(const WavSpec& wav);
// Raw RIFF/WAVE bytes around the given chunks (each id, size and body as given).
struct RawChunk {
    std::string id;
    std::uint32_t size;
    Bytes body;
};
Bytes RiffBytes(const std::vector<RawChunk>& chunks);
Bytes FmtBody(int tag, int channels, std::uint32_t rate, int blockAlign, int bits);

// The editor with its shared state in reach, as the other parts of the editor reach it.
class LibraryEditor : public OmnarControl {
public:
    using OmnarControl::mApplyingValues;
    using OmnarControl::mConnected;
    using OmnarControl::mCurrentPage;
    using OmnarControl::mCustomIRSelectLeft;
    using OmnarControl::mCustomIRSelectRight;
    using OmnarControl::mFactoryIRNames;
    using OmnarControl::mFirmwarePrepared;
    using OmnarControl::mFirmwareSending;
    using OmnarControl::mGate;
    using OmnarControl::mIRDisplay;
    using OmnarControl::mIRGain;
    using OmnarControl::mIRImportBusy;
    using OmnarControl::mIRListRows;
    using OmnarControl::mIRNames;
    using OmnarControl::mIRReceive;
    using OmnarControl::mIRSamples;
    using OmnarControl::mIRUploadSending;
    using OmnarControl::mIRUploadSlot;
    using OmnarControl::mLastWavPath;
    using OmnarControl::mLayoutBuilt;
    using OmnarControl::mPedalIRs;
    using OmnarControl::mPresetChecksums;
    using OmnarControl::mPresetRows;
    using OmnarControl::mRepliesRead;
    using OmnarControl::mRunOnMainLater;
    using OmnarControl::mSlotSyncActive;
    using OmnarControl::mStagedIRImage;
    using OmnarControl::mStreamCount;
    using OmnarControl::mTransferBuffer;
    using OmnarControl::mTransferCheckHi;
    using OmnarControl::mTransferCheckLo;
    using OmnarControl::mTransferPos;
    using OmnarControl::mTransferRemaining;
    using OmnarControl::mTransferSize;
    using OmnarControl::mUserIRFocusA;
    using OmnarControl::mUserIRFocusB;
    using OmnarControl::mUserIRNumberA;
    using OmnarControl::mUserIRNumberB;
    using OmnarControl::OmnarControl;

    // Sets a parameter's value as the device path does, without sending.
    void SetValue(int index, double value) { GetParam(index)->Set(value); }

    // Opens a recording panel laid out by TestPanel.
    vx::test::RecordingCanvas& OpenPanel();
    vx::test::RecordingCanvas& Panel();
    // Text of the control with the tag; "" when there is none.
    std::string TagText(int tag);

    std::vector<std::string> panelEvents;
};

// The identity reply of a pedal of this serial.
Bytes IdentityReply(const std::string& serial = "OMN-SIM-000001");

// The editor taken as connected to one pedal that answered alone, or as
// having lost it, without the exchange that connects one.
template <class Editor>
void TakeAsConnected(Editor& editor, bool connected = true) {
    editor.mConnected = connected;
    if (connected)
        editor.mGate.Connected("OMN-SIM-000001");
    else
        editor.mGate.Lost();
}

// The identity request a connected editor sends before an import or a
// transfer, answered by one pedal alone: its reply, the transfer ticks a
// second pedal's would come in, each after a UI tick that read the replies,
// and then what waited for it, as the main loop runs it.
template <class Editor>
void AnswerAlone(Editor& editor) {
    struct OneTick : vx::Timer {
        void Stop() override {}
        uint32_t IntervalsElapsed() const override { return 1; }
    };
    const Bytes reply = IdentityReply();
    editor.ProcessSysEx({0, int(reply.size()), reply.data()});
    std::vector<std::function<void()>> posted;
    const auto later = std::exchange(
        editor.mRunOnMainLater, [&posted](std::function<void()> task) { posted.push_back(task); });
    OneTick timer;
    for (int i = 0; i < 3; ++i) {
        editor.mRepliesRead = true;
        editor.OnZMK3Timer(timer);
    }
    editor.mRunOnMainLater = later;
    for (const auto& task : posted)
        task();
}

// The part of the panel the device core writes to: the 128 preset rows, the
// 32 IR list rows and the two columns a click in them lands on (16 rows of
// 20 px each), the tagged labels 68..75, the response graph, the preset
// number and name fields, the progress pairs, the knob-bank controls, the
// status texts, and one control in each group the device core shows, hides,
// enables or disables (the seven device groups start disabled).
void LayOutTestPanel(vx::ui::ICanvas& canvas, LibraryEditor& editor);

} // namespace omnar::test
