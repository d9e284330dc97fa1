// The preferences dialog as this machine's fonts draw it: every label, every
// list's shown entry and every button's title whole in its rectangle, and no
// control past the dialog's edge.
#include "app/ShellIds.h"
#include "platform/ak/Control.h"
#include "platform/ak/PopUpButton.h"
#include "platform/ak/TextField.h"
#include "tests/app/ShellFixture.h"
#include "winlayer/window/WindowCalls.h"
#include "winlayer/window/WindowView.h"

#include <gtest/gtest.h>

#include <string>

namespace shell::test {
namespace {

// What a control shows, for the messages.
std::string Shown(const ak::Control& control) {
    if (const auto* label = dynamic_cast<const ak::TextField*>(&control))
        return "label \"" + label->Text() + "\"";
    if (const auto* list = dynamic_cast<const ak::PopUpButton*>(&control))
        return "list showing \"" +
               (list->SelectedIndex() >= 0 ? list->TitleAt(list->SelectedIndex()) : "") + "\"";
    return "control " + std::to_string(control.Tag());
}

class PreferencesLayoutTest : public ShellTest {};

// Names as the system gives them: an audio card, and MIDI ports of a USB
// pedal, one of them stored but not plugged in.
TEST_F(PreferencesLayoutTest, EveryTextShowsWholeInItsControl) {
    mAudio->devices = {host::test::Device("HDA Intel PCH", 2, 2, true, true)};
    mMidi->inputPorts = {"Omnar Pedal MIDI 1"};
    mMidi->outputPorts = {"Omnar Pedal MIDI 1"};
    WriteSettings("[audio]\nindev=HDA Intel PCH\noutdev=HDA Intel PCH\n"
                  "[midi]\nindev=Omnar Pedal MIDI 2\noutdev=Omnar Pedal MIDI 1\n");
    StartHost();
    Launch();
    RunPreferences([](HWND dialog) {
        ak::View* content = winlayer::FindView(dialog);
        ASSERT_NE(content, nullptr);
        const double dialogWidth = content->Frame().size.width;
        int checked = 0;
        for (const auto& view : content->Subviews()) {
            const auto* control = dynamic_cast<const ak::Control*>(view.Get());
            if (!control || view->IsHidden())
                continue;
            ++checked;
            const double needed = control->FittingSize().width;
            const ak::Rect frame = control->Frame();
            EXPECT_LE(needed, frame.size.width)
                << Shown(*control) << " needs " << needed << " of " << frame.size.width;
            EXPECT_LE(frame.MaxX(), dialogWidth) << Shown(*control) << " past the dialog's edge";
        }
        EXPECT_GE(checked, 30);
        Press(dialog, kCancel);
    });
}

} // namespace
} // namespace shell::test
