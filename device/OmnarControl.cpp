#include "device/OmnarControl.h"
#include "platform/sys/Open.h"

#include "controls/ITextControl.h"
#include "device/DeviceMessage.h"
#include "device/FactoryIRNames.h"
#include "device/ModeDefaults.h"
#include "device/OmnarConfig.h"
#include "device/ParamTable.h"
#include "device/ReplyRules.h"
#include "framework/Timer.h"
#include "platform/ak/Application.h"
#include "render/view/ICanvasMac.h"
#include "toolkit/ICanvas.h"

#include <functional>
#include <mutex>
#include <utility>

namespace {

// The panel: 1920 x 1200 units at 60 frames a second, drawn at half scale.
constexpr int kPanelWidth = 1920;
constexpr int kPanelHeight = 1200;
constexpr int kPanelFps = 60;
constexpr float kPanelDrawScale = 0.5f;
constexpr uint8_t kEditBufferCommand = 0x20;
constexpr uint8_t kPresetSelectCommand = 0x23;
constexpr uint8_t kPresetDumpRequestCommand = 0x40;
constexpr uint8_t kParamChangeCommand = 0x50;
constexpr uint8_t kSettingsDumpCommand = 0x52;
constexpr uint8_t kFactoryResetCommand = 0x56;
// The device parameter whose change stores the edit buffer in the slot it names.
constexpr uint8_t kStoreParamId = 18;

// One transfer timer for the process, made by the first editor object.
std::unique_ptr<vx::Timer>& TransferTimer() {
    static std::unique_ptr<vx::Timer> timer;
    return timer;
}

} // namespace

OmnarControl::OmnarControl(const vx::InstanceInfo& info)
    : vx::IStandaloneApp(info, omnar::OmnarPluginConfig()) {
    mDeviceParamIds = omnar::DeviceParamIdTable;
    mOpenDocument = [](const std::string& path) { return sys::OpenPath(path); };
    mRunOnMainLater = [](std::function<void()> task) {
        ak::Application::RunOnMainLater(std::move(task));
    };
    mAmpModeDefaults = omnar::AmpModeDefaults;
    mReverbModeDefaults = omnar::ReverbModeDefaults;
    for (std::size_t i = 0; i < mFactoryIRNames.size(); ++i)
        mFactoryIRNames[i] = omnar::FactoryIRNameTable[i];

    if (!TransferTimer())
        TransferTimer() =
            vx::Timer::Make([this](vx::Timer& timer) { OnZMK3Timer(timer); }, kTransferTimerMs);

    // mApplyingValues starts true: nothing reaches the device while the defaults are set.
    omnar::SetUpParameters(ParamPointers());

    SetMakeGraphicsFunc([this] {
        auto canvas = std::make_unique<vx::ui::ICanvasMac>(*this, kPanelWidth, kPanelHeight,
                                                           kPanelFps, kPanelDrawScale);
        canvas->SetBundleId(BundleId());
        canvas->SetAppGroupId(AppGroupId());
        canvas->SetSharedResourcesSubPath("OmnarControl");
        return std::unique_ptr<vx::ui::ICanvas>(std::move(canvas));
    });
    SetLayoutFunc([this](vx::ui::ICanvas* canvas) { LayoutPages(canvas); });
}

OmnarControl::~OmnarControl() {
    if (TransferTimer()) {
        TransferTimer()->Stop();
        TransferTimer().reset();
    }
}

std::unique_ptr<OmnarControl> CreatePlugInstance(const vx::InstanceInfo& info) {
    static std::mutex creation;
    std::lock_guard lock(creation);
    return std::make_unique<OmnarControl>(info);
}

std::array<vx::IParam*, omnar::kParamCount> OmnarControl::ParamPointers() const {
    std::array<vx::IParam*, omnar::kParamCount> params{};
    for (int i = 0; i < omnar::kParamCount; ++i)
        params[std::size_t(i)] = GetParam(i);
    return params;
}

std::string OmnarControl::ControlText(int tag) const {
    const vx::ui::ICanvas* canvas = GetGraphics();
    if (!canvas)
        return {};
    const auto* control = dynamic_cast<vx::ui::ITextControl*>(canvas->FindControlByTag(tag));
    return control ? control->GetString() : std::string();
}

bool OmnarControl::Send(const omnar::DeviceMessage& message, bool forTransfer) {
    if (!mGate.Pass(message.Bytes(), GateLink(forTransfer), PedalBusyWith()))
        return false;
    const vx::ISysEx view = message.View();
    const uint8_t command = view.size > 5 && view.data[4] == omnar::kEditorGroup ? view.data[5] : 0;
    // A refusal in the window is of this message: an imported preset's write
    // before it was taken, so the panel kept for that is no longer needed.
    if (mImportWriteOpen &&
        (command == kEditBufferCommand ||
         (view.size == omnar::kParamValueSize && command == kParamChangeCommand)))
        EndImportChain(true);
    // Kept so that a refusal can say what it refused.
    if (view.size == omnar::kParamValueSize && command == kParamChangeCommand) {
        mLastParamSent = {view.data[7], view.data[8]};
        mRefusalWindow.Open(omnar::kReplyWindowTicks);
        KeepSentValue(view.data[7], view.data[8]);
    } else if (command == kEditBufferCommand) {
        mLastParamSent = {};
        mRefusalWindow.Open(omnar::kReplyWindowTicks);
        KeepOnlyIRRows();
    } else if (command == kFactoryResetCommand) {
        mWriteWindow.Open(omnar::kResetConfirmTicks);
        mUnconfirmedWrite = "the factory reset";
    } else if (command == kSettingsDumpCommand) {
        // The global settings' write may go unanswered; the maps' may not.
        const uint8_t type = view.size > 7 ? view.data[7] : 0;
        mWriteWindow.Open(type == 0 ? omnar::kReplyWindowTicks : omnar::kWriteConfirmTicks);
        mUnconfirmedWrite = type == 1   ? "the write of the MIDI CC map"
                            : type == 2 ? "the write of the MIDI program map"
                                        : nullptr;
    }
    if (!SendSysEx(view))
        return false;
    // A store's reply is the slot's new content, whenever it comes.
    const bool store = view.size == omnar::kParamValueSize && command == kParamChangeCommand &&
                       view.data[7] == kStoreParamId;
    if (store && view.data[8] < mStoreReplyDue.size())
        mStoreReplyDue[view.data[8]] = true;
    // A store, a select and a dump request are each answered by one dump of the slot.
    std::size_t dumped = mDumpsAskedFor.size();
    if (store)
        dumped = view.data[8];
    else if (view.size > 7 &&
             (command == kPresetSelectCommand || command == kPresetDumpRequestCommand))
        dumped = view.data[7];
    if (dumped < mDumpsAskedFor.size())
        ++mDumpsAskedFor[dumped];
    return true;
}
