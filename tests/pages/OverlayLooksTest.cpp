// The overlay pages in pixels: the invisible buttons that close them add
// nothing to a page in any state, and the custom IR list looks the same at
// every opening.

#include "controls/IVButtonControl.h"
#include "pages/PageNames.h"
#include "tests/pages/HeadlessPages.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace omnar::test {
namespace {

using namespace omnar::pages;

class OverlayLooks : public HeadlessPagesFixture {
protected:
    // The editor is opened before any group is shown, found or drawn, so every test works on the
    // headless panel from the start.
    OverlayLooks() { editor->OpenEditor(nullptr); }
    void Show(const char* group) {
        Headless().ForEachControlInGroup(group, [](vx::ui::IControl* c) { c->Hide(false); });
    }
    // The group's full-window button: the page's closer.
    vx::ui::IVButtonControl* Closer(const char* group) {
        // Stays null when the group has no button covering the whole 1920 by 1200 window; with
        // several, the last one visited is kept.
        vx::ui::IVButtonControl* found = nullptr;
        Headless().ForEachControlInGroup(group, [&](vx::ui::IControl* c) {
            if (auto* button = dynamic_cast<vx::ui::IVButtonControl*>(c);
                button && c->GetRECT() == vx::ui::IRECT(0, 0, 1920, 1200))
                found = button;
        });
        return found;
    }
    std::vector<unsigned char> Frame() {
        // Every control is marked dirty so each frame is drawn in full and two frames can be
        // compared as whole images.
        Headless().MarkAllControlsDirty();
        EXPECT_TRUE(Headless().DrawFrame());
        return Headless().LastFrame();
    }
};

// Pixels (four bytes each) that differ; -1 when the sizes differ.
long DifferingPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    // -1 can never equal the 0 the tests expect, so frames of different sizes fail the comparison.
    if (a.size() != b.size())
        return -1;
    long count = 0;
    // Only whole four-byte pixels are compared: with 10 bytes, pixels at 0 and 4 are checked and
    // the last two bytes are skipped.
    for (std::size_t i = 0; i + 3 < a.size(); i += 4)
        count += !std::equal(a.begin() + long(i), a.begin() + long(i) + 4, b.begin() + long(i));
    return count;
}

TEST_F(OverlayLooks, TheClosingButtonsDrawNothingUnpressedPressedOrHovered) {
    const struct {
        const char* what;
        std::function<void(vx::ui::IVButtonControl&)> make;
    } states[] = {
        {"unpressed", [](vx::ui::IVButtonControl&) {}},
        {"pressed", [](vx::ui::IVButtonControl& b) { b.SetValue(1.0); }},
        {"under the pointer", [](vx::ui::IVButtonControl& b) { b.OnMouseOver(5, 5, {}); }},
    };
    for (const char* group : {group::kAbout, group::kCustomIR, group::kGlobalSettings}) {
        SCOPED_TRACE(group);
        Show(group);
        vx::ui::IVButtonControl* closer = Closer(group);
        ASSERT_NE(closer, nullptr);
        // The reference frame is drawn with the closer hidden; each state below must then match it
        // exactly.
        closer->Hide(true);
        const std::vector<unsigned char> without = Frame();
        closer->Hide(false);
        for (const auto& state : states) {
            SCOPED_TRACE(state.what);
            state.make(*closer);
            EXPECT_EQ(DifferingPixels(Frame(), without), 0);
            // Value and hover are reset after each state, so the next one starts from an unpressed
            // button.
            closer->SetValue(0.0);
            closer->OnMouseOut();
        }
        // The group is hidden again so it adds nothing to the next group's frames.
        Headless().ForEachControlInGroup(group, [](vx::ui::IControl* c) { c->Hide(true); });
    }
}

TEST_F(OverlayLooks, TheCustomIRListLooksAtEveryOpeningAsAtTheFirst) {
    for (const int slot : {7, 8}) {
        SCOPED_TRACE(slot);
        editor->OnIRListButton(slot);
        const std::vector<unsigned char> first = Frame();
        // Two more openings, each compared with the first; the message numbers them 2 and 3.
        for (int again = 0; again < 2; ++again) {
            editor->OnCloseCustomIRList();
            editor->OnIRListButton(slot);
            EXPECT_EQ(DifferingPixels(Frame(), first), 0) << "opening " << again + 2;
        }
        editor->OnCloseCustomIRList();
    }
}

} // namespace
} // namespace omnar::test
