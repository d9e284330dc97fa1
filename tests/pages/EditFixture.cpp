/*
 * Drives the editor under test the way the panel and a pedal would. The constructor opens the
 * panel, leaves it in the user-editing state and drains the output, so each test's TakeSent
 * returns only what the test itself caused. Set and Type turn plain values into normalised ones,
 * either directly on the editor or through a control's typed entry. Tick and TakePedalsProgramMap
 * run the editor's timer callbacks by hand.
 */
#include "tests/pages/EditFixture.h"

#include "device/MessageBuilders.h"
#include "framework/Timer.h"
#include "toolkit/ICanvas.h"

#include <cstdio>

namespace omnar::test {

EditFixture::EditFixture() {
    Open();
    editor->mApplyingValues = false;
    editor->mUserEditing = true;
    // Drains whatever the opening sent; the result is dropped.
    TakeSent();
}

void EditFixture::Connect() {
    TakeAsConnected(*editor);
}

void EditFixture::Set(int index, double value) {
    editor->SetParamFromNormalised(index, editor->GetParam(index)->ToNormalised(value));
}

void EditFixture::Type(int index, double value) {
    Panel().FindControlByParam(index)->SetValueFromTypedEntry(
        editor->GetParam(index)->ToNormalised(value));
}

int EditFixture::Value(int index) const {
    return int(editor->GetParam(index)->CurrentValue());
}

std::vector<std::string> EditFixture::TakeSent() {
    std::vector<std::string> sent;
    for (const auto& message : host.output->messages)
        sent.push_back(HexBytes(message));
    host.output->messages.clear();
    return sent;
}

namespace {
// Timer handlers receive a timer they may stop; here Stop is overridden to do nothing, so a stack
// instance can be passed in.
struct StillTimer : vx::Timer {
    void Stop() override {}
};
} // namespace

void EditFixture::Tick() {
    StillTimer timer;
    editor->OnZMK3Timer(timer);
}

void EditFixture::TakePedalsProgramMap(const std::array<int, 128>& map) {
    // The pedal's dump and the editor's write of a map are the same message.
    const omnar::DeviceMessage reply = *omnar::BuildSettingsDump(2, 0, omnar::ParamInts{}, map);
    const std::span<const uint8_t> bytes = reply.Bytes();
    // The dump is queued first and is only handled when the UI timer runs on the next line.
    editor->PushCallbackSysEx(bytes);
    StillTimer timer;
    editor->OnUITimer(timer);
}

vx::ui::IControl* EditFixture::Tag(int tag) {
    return Panel().FindControlByTag(tag);
}

std::string HexBytes(const std::vector<uint8_t>& bytes) {
    std::string text;
    for (uint8_t b : bytes) {
        char part[4];
        // Each part is at most a blank, two hex digits and the terminator, which fits in 4 bytes.
        // For example, {0xF0, 0x07} gives "F0 07".
        std::snprintf(part, sizeof part, "%s%02X", text.empty() ? "" : " ", b);
        text += part;
    }
    return text;
}

} // namespace omnar::test
