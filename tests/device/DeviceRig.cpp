/*
 * Runs an editor and simulated pedals on one simulated clock, with no real time passing. Each Step
 * runs the transfer timer once, then five UI ticks. Before each UI tick, the messages the editor
 * sent go to every pedal, and their replies are pushed into the editor's callback ring. Tasks the
 * editor hands to its main loop are queued in mPosted and run only after the timer callback that
 * posted them returns. When ModalBoxes is on, a box that stays up blocks its timer until
 * AnswerBox. The free helpers build pedal states, compare library files with the pedal's stores,
 * and format messages.
 */
#include "tests/device/DeviceRig.h"

#include "controls/IInvisibleSelectControl.h"
#include "controls/IVNumberBoxControl.h"
#include "device/MessageBuilders.h"
#include "framework/Timer.h"
#include "tests/support/SlotFileName.h"
#include "toolkit/IKeyPress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>

namespace omnar::test {
namespace {

// A timer for driving the editor's callbacks by hand: it reports a fixed count of elapsed
// intervals, and Stop does nothing.
class StubTimer : public vx::Timer {
public:
    explicit StubTimer(uint32_t intervals = 1) : mIntervals(intervals) {}
    void Stop() override {}
    uint32_t IntervalsElapsed() const override { return mIntervals; }

private:
    uint32_t mIntervals;
};

} // namespace

// Replacing mRunOnMainLater with a queue makes posted tasks wait for RunPosted, so they run after
// the timer callback that posted them. A rig made without a panel gets its window through
// StartAsTheProgram.
DeviceRig::DeviceRig(bool panel, devsim::SimState state)
    : editor(std::make_unique<RigEditor>(vx::InstanceInfo{&host})), pedal(std::move(state)) {
    editor->mRunOnMainLater = [this](std::function<void()> task) {
        mPosted.push_back(std::move(task));
    };
    if (panel)
        editor->OpenPanel();
}

// As StandaloneHost::StartUp, then the main window's open.
void DeviceRig::StartAsTheProgram() {
    editor->NotifyAllParamsChanged(0);
    editor->OnActivate(true);
    OpenTheProgramsWindow();
}

// As ICanvasMac::AttachToParentWindow: the layout, then every parameter sent.
void DeviceRig::OpenTheProgramsWindow() {
    // The graphics factory must be set before OpenEditor, which builds the window through it: an
    // AttachingCanvas of 1920 by 1200 at scale 1 that shares the panel's event record.
    editor->SetMakeGraphicsFunc([this] {
        return std::make_unique<vx::test::AttachingCanvas>(*editor, editor->panelEvents, 1920, 1200,
                                                           1.f);
    });
    editor->OpenEditor(nullptr);
}

std::size_t DeviceRig::BoxesStanding() const {
    // Without graphics no panel exists, so the count is zero; RunTimer then never marks a timer as
    // held.
    return editor->GetGraphics() ? editor->Panel().pendingMessageBoxAnswers.size() : 0u;
}

void DeviceRig::UITick() {
    // Delivering first puts the replies due by now into the ring before OnUITimer reads it. Each
    // UI tick reports one elapsed interval.
    DeliverOutgoing();
    RunTimer(mUIHeldByBox, 1, [&](vx::Timer& timer) { editor->OnUITimer(timer); });
}

// A box the callback showed holds its timer until answered; what the
// callback posted runs once it returned.
void DeviceRig::RunTimer(bool& heldByBox, uint32_t intervals,
                         const std::function<void(vx::Timer&)>& callback) {
    // A held timer is skipped entirely, including the posted tasks that would follow it; those
    // wait for the next unheld timer.
    if (heldByBox)
        return;
    const std::size_t before = BoxesStanding();
    StubTimer timer(intervals);
    callback(timer);
    // The timer is held only when boxes are modal and the callback raised the count of standing
    // boxes, for example from 0 to 1.
    heldByBox = mModalBoxes && BoxesStanding() > before;
    RunPosted();
}

// A task may post more; they run in order, after it.
void DeviceRig::RunPosted() {
    // std::exchange moves the queue out and leaves mPosted empty, so tasks posted while a batch
    // runs go into a new batch. The loop ends after a batch that posts nothing.
    while (!mPosted.empty())
        for (const std::function<void()>& task : std::exchange(mPosted, {}))
            task();
}

void DeviceRig::ModalBoxes() {
    mModalBoxes = true;
    editor->Panel().messageBoxAnswersLater = true;
}

bool DeviceRig::AnswerBox() {
    if (!editor->Panel().AnswerMessageBox())
        return false;
    const bool standing = !editor->Panel().pendingMessageBoxAnswers.empty();
    // A hold is released only when no box remains. Answering one of two standing boxes leaves both
    // holds in place.
    mUIHeldByBox = standing && mUIHeldByBox;
    mTransferHeldByBox = standing && mTransferHeldByBox;
    return true;
}

void DeviceRig::DeliverOutgoing() {
    // A stalled output keeps what was sent, and nothing comes back.
    if (host.outputStalled)
        return;
    // Swapping empties the host's output list, so each message is delivered exactly once.
    std::vector<Bytes> outgoing;
    outgoing.swap(host.output->messages);
    for (const Bytes& message : outgoing) {
        sent.push_back(message);
        sentTicks.push_back(ticks);
        // The first pedal's replies are fed before whenPedalTook runs, and before the other
        // pedals' replies. The editor therefore reads them in that order.
        for (const Bytes& reply : pedal.Receive(message, nowMs))
            Feed(reply);
        if (whenPedalTook)
            whenPedalTook(message);
        for (devsim::DeviceSim& other : otherPedals)
            for (const Bytes& reply : other.Receive(message, nowMs))
                Feed(reply);
    }
    // After the messages are delivered, each pedal is polled for replies that come due by nowMs
    // without a new request.
    for (const Bytes& reply : pedal.Poll(nowMs))
        Feed(reply);
    for (devsim::DeviceSim& other : otherPedals)
        for (const Bytes& reply : other.Poll(nowMs))
            Feed(reply);
}

void DeviceRig::Step() {
    // A tick that comes late counts the whole intervals it missed.
    RunTimer(mTransferHeldByBox, uint32_t(std::max(transferTickMs / 100, 1)),
             [&](vx::Timer& timer) { editor->OnZMK3Timer(timer); });
    ++ticks;
    // The five UI ticks add 100 ms, so a step always spans max(transferTickMs, 100). For example,
    // 250 ms adds 150 here, then 5 × 20.
    nowMs += std::max(transferTickMs - 100, 0);
    for (int i = 0; i < 5; ++i) {
        UITick();
        nowMs += 20;
    }
}

void DeviceRig::Steps(int count) {
    for (int i = 0; i < count; ++i)
        Step();
}

bool DeviceRig::RunUntil(const std::function<bool()>& condition, int maxSteps) {
    // The condition is checked before each step and once more after the last one, so a step that
    // satisfies it still counts. With maxSteps 0, only the single check runs.
    for (int i = 0; i < maxSteps; ++i) {
        if (condition())
            return true;
        Step();
    }
    return condition();
}

bool DeviceRig::Connect(int maxSteps) {
    // Only messages sent during this call count toward the condition, so an earlier connection's
    // traffic cannot satisfy it.
    const std::size_t from = sent.size();
    // Connected once the device's current preset came back after the settings.
    return RunUntil(
        [&] {
            return editor->mConnected && !editor->mSlotSyncActive && !editor->mDumpWaitArmed &&
                   !SentWithCommand(0x055B, from).empty();
        },
        maxSteps);
}

void DeviceRig::Feed(const Bytes& message) {
    editor->PushCallbackSysEx(message);
}

void DeviceRig::FeedNow(const Bytes& message) {
    Feed(message);
    UITick();
    // This second delivery sends what the UI tick just produced; the replies it yields are read at
    // the next UI tick.
    DeliverOutgoing();
}

std::vector<Bytes> DeviceRig::SentWithCommand(int command, std::size_t from) const {
    std::vector<Bytes> found;
    for (std::size_t i = from; i < sent.size(); ++i)
        if (CommandOf(sent[i]) == command)
            found.push_back(sent[i]);
    return found;
}

std::vector<std::string> DeviceRig::MessageBoxes() const {
    std::vector<std::string> boxes;
    if (!editor->GetGraphics())
        return boxes;
    // "RunMessageBox <text> <caption> <buttons>": the device's own boxes come
    // as their text, those of another caption (or none) whole.
    const std::string caption = std::string(" ") + OmnarControl::kBoxCaption + " ";
    // Each recorded call is taken in order, as one string.
    for (std::string call : editor->Panel().CallsStartingWith("RunMessageBox ")) {
        // 14 is the length of "RunMessageBox ", which is stripped from the front.
        call = call.substr(14);
        // The caption counts as the device's own only when it is the last occurrence and no space
        // follows the word after it (the buttons). For example, "text <caption> 1" yields "text".
        const std::size_t at = call.rfind(caption);
        const bool own =
            at != std::string::npos && call.find(' ', at + caption.size()) == std::string::npos;
        boxes.push_back(own ? call.substr(0, at) : call);
    }
    return boxes;
}

std::string DeviceRig::PresetFile(int slot) const {
    return home.PresetsFolder() + SlotFileName(slot);
}

void DeviceRig::OfferWav(const std::string& name) {
    const std::string path = home.Folder() + "/" + name + ".wav";
    WavSpec wav;
    for (int i = 0; i < 3000; ++i)
        wav.samples.push_back(0.8 * std::exp(-i / 200.0) * std::cos(i * 0.2));
    WriteFile(path, WavBytes(wav));
    // The path is queued as the answer to the next file dialog the panel opens.
    editor->Panel().fileDialogAnswers.push_back(path);
}

void DeviceRig::WhileNextChooserStands(std::function<void()> meanwhile) {
    editor->Panel().whileNextFileDialogStands = std::move(meanwhile);
}

double DeviceRig::EditParam(int index) {
    const vx::IParam& param = *editor->GetParam(index);
    // Indices below kPresetValueCount compare against the stored preset. Global settings, which
    // the stored preset lacks, compare against the parameter's current value.
    const double stored = index < omnar::kPresetValueCount
                              ? editor->mStoredPresetValues[std::size_t(index)]
                              : param.CurrentValue();
    // A value at Max is flipped to Min, and any other value to Max. The result differs from the
    // stored value unless Min equals Max.
    const double edited = stored == param.Max() ? param.Min() : param.Max();
    editor->SetParamFromNormalised(index, param.ToNormalised(edited));
    // Two steps give the edit time to reach the pedal and the reply time to come back.
    Steps(2);
    return edited;
}

void DeviceRig::TypeIntoBox(int index, int value) {
    vx::test::RecordingCanvas& panel = editor->Panel();
    const vx::ui::IVNumberBoxControl* box = nullptr;
    panel.ForEachControlOfParam(index, [&](vx::ui::IControl* c) {
        if (auto* number = dynamic_cast<vx::ui::IVNumberBoxControl*>(c); number && !c->IsHidden())
            box = box ? box : number;
    });
    const std::string which = "the number box of parameter " + std::to_string(index);
    if (!box)
        throw std::logic_error(which + " does not show");
    // Below a caption, only the number itself opens the entry.
    const vx::ui::IRECT& r = box->GetTextRECT();
    // A double click at the centre of the text rectangle opens entry. The key presses below go to
    // the same point.
    panel.OnMouseDoubleClick(r.MW(), r.MH(), {});
    const auto press = [&](int vk, char typed) {
        vx::IKeyPress key;
        key.VK = vk;
        key.utf8[0] = typed;
        key.utf8[1] = '\0';
        panel.OnKeyDown(r.MW(), r.MH(), key);
    };
    // Each digit's character serves as both its key code and its text. For example, 42 sends '4',
    // then '2'.
    for (const char digit : std::to_string(value))
        press(digit, digit);
    press(13, '\r'); // Return
    // The value is compared after truncation to int, so a parameter that rounded or rejected the
    // typed number throws.
    if (int(editor->GetParam(index)->CurrentValue()) != value)
        throw std::logic_error(which + " did not take " + std::to_string(value));
}

void PlayIR(devsim::SimState& state, int slot, bool a, int n, const std::string& name) {
    auto& preset = state.presets[std::size_t(slot)];
    auto* values = preset.data() + devsim::kPresetValuesOffset;
    values[a ? 40 : 41] = 1;
    // The IR number is split by 128 into two bytes. For example, 300 gives 2 and 44.
    values[a ? 53 : 55] = std::uint8_t(n / 128);
    values[a ? 54 : 56] = std::uint8_t(n % 128);
    const auto field = devsim::TextField(name);
    std::copy(field.begin(), field.end(), preset.begin() + (a ? 192 : 224));
    // The edit buffer is replaced only for the current slot, so the pedal plays the change right
    // away.
    if (state.currentSlot == slot)
        state.editBuffer = preset;
}

void ListGesture(DeviceRig& rig, int row, bool doubleClick) {
    vx::ui::IInvisibleSelectControl3& area = *rig.editor->mCustomIRSelectLeft;
    const vx::ui::IRECT& r = area.GetRECT();
    // The area is split into 16 equal rows, and y is the middle of the given row. Row 0 lands at T
    // + H/32.
    const float y = r.T + (float(row) + 0.5f) * r.H() / 16.f;
    if (doubleClick)
        area.OnMouseDoubleClick(r.MW(), y, {});
    else
        area.OnMouseDown(r.MW(), y, {});
}

Library Snapshot(const std::string& folder) {
    Library files;
    // A missing folder yields an empty library instead of an iterator error.
    if (!std::filesystem::exists(folder))
        return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().string()] = ReadFile(entry.path().string());
    return files;
}

std::vector<std::string> UnverifiedWrites(const DeviceRig& rig, const Library& before) {
    std::vector<std::string> wrong;
    const auto& state = rig.pedal.State();
    for (const auto& [path, bytes] : Snapshot(rig.home.Folder() + "/OmnarControl")) {
        const auto old = before.find(path);
        // Files identical to the earlier snapshot are skipped, so only new or changed bytes are
        // checked.
        if (old != before.end() && old->second == bytes)
            continue;
        const std::filesystem::path file(path);
        // File stems count from 1 and the pedal's stores from 0, so "049.dat" maps to index 48.
        const int number = std::stoi(file.stem().string()) - 1;
        const std::string folder = file.parent_path().filename().string();
        if (folder == "Presets") {
            const auto& preset = state.presets[std::size_t(number)];
            if (bytes != Bytes(preset.begin(), preset.end()))
                wrong.push_back(path + ": not the pedal's preset");
        } else if (folder == "User IRs") {
            const auto& ir = state.userIRs[std::size_t(number)];
            if (!ir)
                wrong.push_back(path + ": the pedal holds no such IR");
            else if (bytes != Bytes(ir->begin(), ir->end()))
                wrong.push_back(path + ": not the pedal's IR");
        } else if (folder == "Factory IRs" && file.extension() == ".dat" && number >= 0 &&
                   number < devsim::kFactoryIRCount) {
            const auto& ir = state.factoryIRs[std::size_t(number)];
            if (bytes != Bytes(ir.begin(), ir.end()))
                wrong.push_back(path + ": not the pedal's factory IR");
        } else {
            wrong.push_back(path + ": unexpected write");
        }
    }
    return wrong;
}

int CommandOf(const Bytes& message) {
    // Bytes 4 and 5 are joined high byte first: 05 5B gives 0x055B. A message of 6 bytes or fewer
    // gives -1, which no command matches.
    return message.size() > 5 ? message[4] << 8 | message[5] : -1;
}

std::string Hex(const Bytes& bytes, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size() && i < count; ++i) {
        char digits[4];
        // Every byte after the first is preceded by a space. " XX" plus the terminator fills the
        // 4-byte buffer. Output stops at count bytes.
        std::snprintf(digits, sizeof digits, i ? " %02X" : "%02X", bytes[i]);
        text += digits;
    }
    return text;
}

const std::string kTwoPedalsBox =
    "Two pedals answer on these MIDI ports: OMN-SIM-000001 and OMN-SIM-000002.\n"
    "Connect only one of them: the editor reads and writes nothing until one pedal answers "
    "alone.";

Bytes IdentityRequest() {
    const omnar::DeviceMessage request = omnar::BuildIdentityRequest();
    return Bytes(request.Bytes().begin(), request.Bytes().end());
}

std::vector<std::string> StoresChanged(const devsim::SimState& was, const devsim::SimState& now) {
    std::vector<std::string> changed;
    for (std::size_t slot = 0; slot < was.presets.size(); ++slot)
        if (was.presets[slot] != now.presets[slot])
            changed.push_back("preset " + std::to_string(slot));
    // The loop runs over the longer user IR list, and an index present in only one state counts as
    // changed.
    for (std::size_t n = 0; n < was.userIRs.size() || n < now.userIRs.size(); ++n)
        if (n >= was.userIRs.size() || n >= now.userIRs.size() || was.userIRs[n] != now.userIRs[n])
            changed.push_back("user IR " + std::to_string(n));
    if (was.globals != now.globals)
        changed.push_back("global settings");
    if (was.ccTable != now.ccTable)
        changed.push_back("CC table");
    if (was.programMap != now.programMap)
        changed.push_back("program map");
    if (was.firmwareUpdates != now.firmwareUpdates || was.loaderActive != now.loaderActive)
        changed.push_back("firmware");
    return changed;
}

devsim::SimState AnotherPedal(const std::string& serial, char nameLetter, int irSeed) {
    devsim::SimState other = devsim::FactoryState();
    other.serial = serial;
    for (auto& preset : other.presets)
        preset[devsim::kPresetNameOffset] = nameLetter;
    // The edit buffer is copied after the renaming, so it matches the current slot's new name.
    other.editBuffer = other.presets[std::size_t(other.currentSlot)];
    other.userIRs[0] = devsim::SyntheticFactoryIR(irSeed);
    return other;
}

devsim::SimState SecondPedal() {
    return AnotherPedal("OMN-SIM-000002", 'X', 2);
}

} // namespace omnar::test
