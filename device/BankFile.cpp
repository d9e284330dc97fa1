#include "device/BankFormat.h"
#include "device/FileReader.h"
#include "device/FileRefusal.h"
#include "device/FileWriter.h"
#include "device/OmnarControl.h"
#include "device/PanelReach.h"
#include "platform/sys/StagedFile.h"
#include "toolkit/ICanvas.h"

#include <algorithm>
#include <cerrno>

using namespace omnar::panel_reach;

namespace {

constexpr const char* kBankExtension = "z3b";
constexpr const char* kBankDefaultName = "Omnar_Presets_and_IRs";

} // namespace

int OmnarControl::WriteBankFile() {
    sys::RemoveAbandonedTemporariesOf(mBankExportPath.Get());
    FileWriter writer;
    writer.Open(mBankExportPath.Get());
    if (writer.Descriptor() < 0)
        return writer.Error() != 0 ? writer.Error() : EIO;
    const int32_t length = std::clamp(mBankLength, 0, kBankBufferSize);
    const bool accepted = writer.Write(mBankBuffer.data(), length) == length;
    if (writer.Close() && accepted)
        return 0;
    return writer.Error() != 0 ? writer.Error() : EIO;
}

void OmnarControl::FinishBankBackup() {
    const int error = WriteBankFile();
    if (error == 0)
        ShowMessage("Finished successfully!");
    else
        ShowMessage(omnar::WriteFailureText(mBankExportPath.Get(), error).c_str());
}

bool OmnarControl::ChooseBankExportPath() {
    mBankExportPath.SetBounded(mBankPath.empty() ? kBankDefaultName : mBankPath.c_str());
    if (vx::ui::ICanvas* canvas = GetGraphics()) {
        VxString folder;
        canvas->RunFileDialog(mBankExportPath, folder, vx::ui::EFileAction::Save, kBankExtension);
    }
    if (mBankExportPath.GetLength() == 0)
        return false;
    mBankPath = mBankExportPath.Get();
    // The main loop went on under the chooser: a sync may have started.
    if (!PedalFreeFor(kBackupRefused))
        return false;
    // Fetching the whole bank takes many seconds: a target the final write
    // would refuse (a folder, a file another program holds or that cannot be
    // replaced, a folder that takes no new file) is said before any of it,
    // found by opening that write and leaving it.
    FileWriter probe;
    probe.Open(mBankPath.c_str());
    if (probe.Descriptor() < 0) {
        ShowMessage(omnar::WriteFailureText(mBankPath, probe.Error()).c_str());
        return false;
    }
    probe.Discard();
    return true;
}

void OmnarControl::LoadImportedBank() {
    vx::ui::ICanvas* canvas = GetGraphics();
    if (!canvas || !PedalFreeFor("The bank was not restored") ||
        !AskOkCancel(
            "This operation will overwrite the current Presets!\nAre you sure to continue?"))
        return;
    VxString path(mBankPath.c_str());
    VxString folder;
    canvas->RunFileDialog(path, folder, vx::ui::EFileAction::Open, kBankExtension);
    if (path.GetLength() == 0)
        return;
    mBankPath = path.Get();
    // The main loop went on under the question and the chooser: a sync may
    // have started.
    if (!PedalFreeFor("The bank was not restored"))
        return;
    // Read aside first: a refused file leaves the last stream in place.
    FileFault fault;
    const auto bank = ReadWholeFile(path.Get(), kBankBufferSize, &fault);
    if (!bank) {
        if (const std::string text =
                omnar::RefusalText(fault, path.Get(), "bank file", kBankBufferSize);
            !text.empty())
            ShowMessage(text.c_str());
        return;
    }
    omnar::BankProblem bankProblem = omnar::BankProblem::None;
    const auto count = omnar::CountBankMessages(*bank, &bankProblem);
    if (!count) {
        ShowMessage(bankProblem == omnar::BankProblem::DamagedIR
                        ? "Damaged impulse response in the bank file."
                        : omnar::kUnknownFileFormat);
        return;
    }
    // A restore armed without a device would wait for it forever.
    if (!mConnected) {
        RefuseForNoPedal("The bank was not restored");
        return;
    }
    std::copy(bank->begin(), bank->end(), mBankBuffer.begin());
    mBankLength = int32_t(bank->size());
    mRestoreIndex = 0;
    mRestoreCount = *count;
    mRestoreActive = mBulkBeginPending = true;
    mRestoreReady = false;
    SetProgress(kProgressKnob, kProgressText, 0.0);
    ShowProgress("Restoring...");
    AskWhoAnswers("The bank was not restored", [this] { mRestoreReady = mRestoreActive; });
}
