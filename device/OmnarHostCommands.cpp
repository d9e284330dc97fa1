#include "device/MessageBuilders.h"
#include "device/OmnarControl.h"
#include "platform/sys/Folders.h"
#include "toolkit/ICanvas.h"
#include "toolkit/IPanelControl.h"
#include "toolkit/ResourcePath.h"
#include "winlayer/PrivateProfile.h"

#include <charconv>
#include <filesystem>
#include <utility>

namespace {

constexpr int kSettingsGlobals = 0;
constexpr const char* kRebuildQuestion =
    "Rebuild Local Library fetches every preset of the local library again from the pedal; a "
    "file the pedal cannot send whole is kept. Continue?";
constexpr const char* kFileKept = "a file the pedal cannot send whole is kept";

} // namespace

void OmnarControl::OnHostRequestingMessage(int32_t command) {
    switch (command) {
    case 1:
        mFirmwarePageOverPedal = mFirmwarePageOverPedal || mConnected;
        // The loader stays reachable with no device found.
        mConnected = true;
        mPollEnabled = false;
        ShowGroup("fwbgcontrols", true);
        ShowGroup("fwupdatecontrols", true);
        EnableGroup("fwupdatecontrols", true);
        EnableGroup("maincontrols", false);
        break;
    case 2:
        mPollEnabled = false;
        ShowGroup("globalsettingscontrols", true);
        SendSettingsRequest(kSettingsGlobals);
        break;
    case 3:
        AskRebuildLibrary();
        break;
    case 5:
        LoadImportedBank();
        break;
    case 6:
        if (!PedalFreeFor(kBackupRefused) || !ChooseBankExportPath())
            break;
        mBackupActive = true;
        mBackupReady = false;
        mBankLength = 0;
        mBackupPresetIndex = mBackupIRIndex = 0;
        mBackupIRWanted.fill(false);
        AskWhoAnswers(kBackupRefused, [this] { mBackupReady = mBackupActive; });
        break;
    default:
        break;
    }
}

// The user agrees first; the refill goes only once the connection's pedal
// answered alone, as a second pedal's presets would refill the library too.
// The pedal's checksums are then asked for at once, or once a running
// transfer ends, and the sync refills the library with its usual progress.
void OmnarControl::AskRebuildLibrary() {
    vx::ui::ICanvas* canvas = GetGraphics();
    if (!canvas)
        return;
    canvas->RunMessageBox(kRebuildQuestion, "Rebuild Local Library",
                          vx::ui::EMsgBoxButtons::OKCancel, [this](vx::ui::EMsgBoxResult answer) {
                              if (answer == vx::ui::EMsgBoxResult::OK)
                                  RebuildAgreed();
                          });
}

// A preset or IR the pedal cannot send whole (its dumps come back damaged)
// would otherwise be lost with the library: nothing is deleted, each file
// is replaced only by a dump that came whole, and the sync's end names what
// could not be read. The checksums recorded are ones no pedal sends (its
// bytes are 7-bit), so every slot is asked for.
void OmnarControl::ClearLibraryForRefill() {
    mPresetChecksums.fill({0x80, 0x80});
}

bool OmnarControl::RebuildLibrary(bool say) {
    // A reply awaited outside a transfer (an IR fetched, the connection's
    // settings) comes within ticks: the rebuild waits for it too.
    if (!mConnected || PedalBusyWith() || mAwaited != Awaited::None)
        return false;
    AskWhoAnswers("The local library was not rebuilt", [this, say] {
        if (PedalBusyWith() || mAwaited != Awaited::None) {
            RebuildAfterTransfer(say);
            return;
        }
        ClearLibraryForRefill();
        // Only files are refilled: the pedal still plays the panel's unsaved edits.
        mKeepPanelEdits = true;
        SendSettingsRequest(omnar::kSettingsChecksums);
        Await(Awaited::Checksums);
        // The box runs the main loop, and the sync under it.
        if (say)
            ShowMessage(
                (std::string("The pedal's presets are being fetched again; ") + kFileKept + ".")
                    .c_str());
    });
    return true;
}

void OmnarControl::RebuildAfterTransfer(bool say) {
    mLibraryRefillWanted = true;
    if (!say)
        return;
    mRebuildPromise =
        std::string("The pedal's presets are fetched again once the running transfer ends; ") +
        kFileKept + ".";
    ShowMessage(mRebuildPromise.c_str());
}

bool OmnarControl::OnHostRequestingAboutBox() {
    if (!GetGraphics())
        return false;
    ShowGroup("aboutcontrols", true);
    return true;
}

std::string OmnarControl::ManualPath() {
    VxString path;
    if (!vx::FindResourcePath("Vorlix_ZQTR_OM_XN1.pdf", "pdf", path))
        return "";
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path.Get(), error);
    return error ? std::string(path.Get()) : absolute.lexically_normal().string();
}

// A missing manual is no error the user needs to hear about; a manual that
// nothing on this machine can show is: the box says where to find it.
bool OmnarControl::OnHostRequestingManual() {
    const std::string path = ManualPath();
    if (path.empty() || !mOpenDocument)
        return true;
    if (!mOpenDocument(path))
        ReportManualNotOpened();
    return true;
}

void OmnarControl::ReportManualNotOpened() {
    if (vx::ui::ICanvas* canvas = GetGraphics())
        canvas->RunMessageBox(
            ("No program to show PDF files was found. The manual is here:\n" + ManualPath())
                .c_str(),
            "Manual", vx::ui::EMsgBoxButtons::OK);
}

bool OmnarControl::FitEditorInto(int width, int height) {
    if (!IStandaloneApp::FitEditorInto(width, height))
        return false;
    mScaleForScreen = GetGraphics()->GetDrawScale();
    return true;
}

void OmnarControl::OnEditorClose() {
    ForgetPanelControls();
    vx::ui::ICanvas* canvas = GetGraphics();
    if (canvas && canvas->NControls() > 0)
        if (const auto* panel = dynamic_cast<const vx::ui::IPanelControl*>(canvas->GetControl(0)))
            mBackgroundPattern = panel->Fill();
    if (mConnected)
        SendEditorClosed();
    const float scale = canvas ? canvas->GetDrawScale() : StoredScale();
    const bool forced = mScaleForScreen > 0.f && scale == mScaleForScreen;
    mScaleForScreen = 0.f;
    if (forced || !SettingsFileVerdict().writable)
        return;
    char text[32];
    const auto [end, error] =
        std::to_chars(text, text + sizeof text - 1, double(scale), std::chars_format::fixed, 6);
    *end = 0;
    const std::string settings = sys::SettingsFilePath();
    WritePrivateProfileString("GUI", "scale", error == std::errc() ? text : "1.000000",
                              settings.c_str());
}
