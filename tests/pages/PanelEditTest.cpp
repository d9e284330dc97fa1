// The real panel against the simulated pedal, with input through the
// panel's own mouse handling: edits, amp models and the footswitches reach
// the pedal, and a lost link leaves nothing held.

#include "pages/PageNames.h"
#include "tests/device/DeviceRig.h"
#include "tests/devsim/SimFaults.h"
#include "toolkit/ICanvas.h"

#include <gtest/gtest.h>

namespace omnar::test {
namespace {

using namespace omnar::pages;

// Wraps a device rig with the programs window open, adds input that passes through the panel's
// mouse handlers, and reads one preset value on the pedal and in the editor.
struct EditRig {
    EditRig() : rig(false) { rig.OpenTheProgramsWindow(); }
    ~EditRig() { rig.editor->CloseEditor(); }
    vx::ui::ICanvas& Panel() { return *rig.editor->GetGraphics(); }

    void Click(float x, float y) {
        Panel().OnMouseDown({vx::ui::IMouseInfo{x, y, 0.f, 0.f, {}}});
        Panel().OnMouseUp({vx::ui::IMouseInfo{x, y, 0.f, 0.f, {}}});
    }
    void ClickTag(int tag) {
        // The control is dereferenced without a check, so the tag must exist on the panel.
        const vx::ui::IRECT& r = Panel().FindControlByTag(tag)->GetRECT();
        Click(r.MW(), r.MH());
    }
    // A drag upward over the first visible control of the parameter.
    void DragUp(int param, float distance) {
        vx::ui::IControl* knob = nullptr;
        // A parameter can have several controls, so the first one that is neither hidden nor
        // disabled is used.
        Panel().ForEachControlOfParam(param, [&](vx::ui::IControl* c) {
            if (!knob && !c->IsHidden() && !c->IsDisabled())
                knob = c;
        });
        ASSERT_NE(knob, nullptr);
        const vx::ui::IRECT& r = knob->GetRECT();
        vx::ui::IMouseMod left;
        left.L = true;
        Panel().OnMouseDown({vx::ui::IMouseInfo{r.MW(), r.MH(), 0.f, 0.f, left}});
        // There are ten drag steps of a tenth of the distance each: with 150 the pointer rises 15
        // pixels per step and ends 150 above the centre. A negative distance drags down.
        for (int i = 1; i <= 10; ++i)
            Panel().OnMouseDrag({vx::ui::IMouseInfo{r.MW(), r.MH() - distance * float(i) / 10.f,
                                                    0.f, -distance / 10.f, left}});
        Panel().OnMouseUp({vx::ui::IMouseInfo{r.MW(), r.MH() - distance, 0.f, 0.f, left}});
    }
    int PedalValue(int index) const {
        // Preset values start at kPresetValuesOffset in the pedal's edit buffer, so index 0 is the
        // byte at that offset.
        return rig.pedal.State().editBuffer[devsim::kPresetValuesOffset + std::size_t(index)];
    }
    int EditorValue(int index) const { return int(rig.editor->GetParam(index)->CurrentValue()); }

    DeviceRig rig;
};

TEST(PanelEdit, AKnobDragReachesThePedal) {
    EditRig p;
    ASSERT_TRUE(p.rig.Connect());
    const int before = p.EditorValue(0);
    // The drag goes down when the value is above 64 and up otherwise, so the knob always has room
    // to move.
    p.DragUp(0, before > 64 ? -150.f : 150.f);
    p.rig.Steps(3);
    EXPECT_NE(p.EditorValue(0), before);
    EXPECT_EQ(p.PedalValue(0), p.EditorValue(0));
}

TEST(PanelEdit, AnAmpModelBringsItsValuesToThePedal) {
    EditRig p;
    ASSERT_TRUE(p.rig.Connect());
    p.rig.editor->ShowDrive();
    p.ClickTag(tag::kAmpRadio0 + 8);
    p.rig.Steps(3);
    EXPECT_EQ(p.EditorValue(1), 61);
    EXPECT_EQ(p.PedalValue(1), 61);
    EXPECT_EQ(p.PedalValue(5), 96);
}

TEST(PanelEdit, UpDownAndStoreReachThePedal) {
    EditRig p;
    ASSERT_TRUE(p.rig.Connect());
    const int start = p.rig.pedal.State().currentSlot;
    p.ClickTag(tag::kFootswitchUp);
    p.rig.Steps(3);
    // The slot wraps at 128, so from 127 Up gives 0.
    EXPECT_EQ(p.rig.pedal.State().currentSlot, (start + 1) % 128);
    p.ClickTag(tag::kFootswitchDown);
    p.rig.Steps(3);
    EXPECT_EQ(p.rig.pedal.State().currentSlot, start);

    // Save, two Ups, then Save: after 20 steps the pedal must sit two slots above the start with
    // no store still pending.
    p.ClickTag(tag::kSaveButton);
    p.ClickTag(tag::kFootswitchUp);
    p.ClickTag(tag::kFootswitchUp);
    p.ClickTag(tag::kSaveButton);
    p.rig.Steps(20);
    EXPECT_EQ(p.rig.pedal.State().currentSlot, (start + 2) % 128);
    EXPECT_FALSE(p.rig.editor->mStorePending);
}

// A pedal that stops answering: the edits go nowhere but nothing waits for it.
TEST(PanelEdit, ALostLinkLeavesNothingHeld) {
    for (const char* fault : {"drop:50:always", "disconnect:50"}) {
        // Each fault gets a fresh rig, so the earlier fault and its state do not carry into the
        // next run.
        EditRig p;
        ASSERT_TRUE(p.rig.Connect());
        p.rig.pedal.AddFault(*devsim::ParseFaultRule(fault).rule);
        p.ClickTag(tag::kFootswitchSelect);
        p.ClickTag(tag::kFootswitchUp);
        p.ClickTag(tag::kFootswitchSelect);
        p.DragUp(0, 60.f);
        p.rig.Steps(20);
        EXPECT_FALSE(p.rig.editor->mRecallPending) << fault;
        EXPECT_FALSE(p.rig.editor->mPresetUpHeld) << fault;
        EXPECT_FALSE(p.rig.editor->mStorePending) << fault;
    }
}

} // namespace
} // namespace omnar::test
