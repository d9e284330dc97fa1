// Every text of every page and overlay, and every row of the value menus the
// pages open in the panel, fits the box it is drawn in, with the program's
// own fonts at scales 0.5, 1 and 2, with no exceptions (the display's unlit
// "188" fits its window as the lit digits do); a text drawn in a button's
// frame keeps inside the frame, there and at the ends of the corner
// resizer's range; the preset list's rows stay inside the list. The pages at
// 0.5 and 1 are left in build/test-output/pages/fit-<scale>/ to look at.

#include "controls/ITextControl.h"
#include "controls/IVButtonControl.h"
#include "pages/PageNames.h"
#include "tests/pages/PagesFixture.h"
#include "tests/support/HeadlessCanvas.h"
#include "tests/support/TestClock.h"
#include "toolkit/ICanvas.h"
#include "toolkit/IPopupMenuControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace omnar::test {
namespace {

using namespace omnar::pages;
using vx::ui::IRECT;

// A stroked rounded rectangle: a button's frame.
struct Frame {
    IRECT rect;
    float radius[4]; // top left, top right, bottom left, bottom right
    float thickness;
    IRECT clip; // of the control that drew it
};

struct DrawnText {
    std::string str;
    IRECT box;                  // the box the control drew the text into
    IRECT clip;                 // the control's visible area
    IRECT measured;             // where the glyphs go
    float size;                 // of the letters as drawn
    std::optional<Frame> frame; // the frame the control drew the text in, if any
};

// The real back end, noting every text it draws and where its glyphs land,
// and the frame its control drew around it.
class TextNotingCanvas : public vx::test::AttachingHeadlessCanvas {
public:
    using AttachingHeadlessCanvas::AttachingHeadlessCanvas;
    void DrawRoundRectCorners(const vx::ui::IColor& color, const IRECT& bounds, float tl, float tr,
                              float bl, float br, const vx::ui::IBlendSetting* blend,
                              float thickness) override {
        lastFrame = Frame{bounds, {tl, tr, bl, br}, thickness, GetClipRect()};
        AttachingHeadlessCanvas::DrawRoundRectCorners(color, bounds, tl, tr, bl, br, blend,
                                                      thickness);
    }
    void DrawTextString(const vx::ui::IText& text, const char* str, const IRECT& bounds,
                        const vx::ui::IBlendSetting* blend) override {
        IRECT measured = bounds;
        MeasureTextBounds(text, str, measured);
        std::optional<Frame> frame;
        if (lastFrame && lastFrame->clip == GetClipRect() &&
            lastFrame->rect.ContainsPoint(bounds.MW(), bounds.MH()))
            frame = lastFrame;
        drawn.push_back({str, bounds, GetClipRect(), measured, text.size, frame});
        AttachingHeadlessCanvas::DrawTextString(text, str, bounds, blend);
    }
    std::vector<DrawnText> drawn;
    std::optional<Frame> lastFrame;
};

// Whether the point lies inside the frame's stroke, its rounded corners
// followed, with `slack` to spare.
bool InsideFrame(const Frame& f, float x, float y, float slack) {
    const float in = f.thickness / 2.f - slack;
    const IRECT r = f.rect.GetPadded(-in);
    if (x < r.L || x > r.R || y < r.T || y > r.B)
        return false;
    const float cornerX[4] = {r.L, r.R, r.L, r.R}, cornerY[4] = {r.T, r.T, r.B, r.B};
    for (int i = 0; i < 4; ++i) {
        const float radius = std::max(0.f, f.radius[i] - in);
        const float cx = cornerX[i] + (i % 2 ? -radius : radius);
        const float cy = cornerY[i] + (i < 2 ? radius : -radius);
        const bool beyondX = i % 2 ? x > cx : x < cx, beyondY = i < 2 ? y < cy : y > cy;
        if (beyondX && beyondY && std::hypot(x - cx, y - cy) > radius)
            return false;
    }
    return true;
}

// Inside a frame the letters keep off its stroke, rounded corners too. The
// buttons' capitals stand 0.72 of their size tall about the line's middle;
// the line itself is taller.
std::string OutsideItsFrame(const DrawnText& t, float slack) {
    constexpr float kCapitalHeight = 0.72f;
    if (!t.frame)
        return "";
    const float band = t.size * kCapitalHeight / 2.f;
    const float top = t.measured.MH() - band, bottom = t.measured.MH() + band;
    for (const float x : {t.measured.L, t.measured.R})
        for (const float y : {top, bottom})
            if (!InsideFrame(*t.frame, x, y, slack)) {
                char why[96];
                std::snprintf(why, sizeof why, "spans %.1f-%.1f past its frame %.1f-%.1f",
                              double(t.measured.L), double(t.measured.R), double(t.frame->rect.L),
                              double(t.frame->rect.R));
                return "\"" + t.str + "\" " + why;
            }
    return "";
}

// Measures come in whole pixels, so one pixel of slack.
float Slack(float scale) {
    return std::max(1.f, 1.f / scale);
}

// Horizontal only: a cut word is cut across its width; line heights include
// room above and below the letters that no box needs.
std::string Misfit(const DrawnText& t, float scale) {
    const float kSlack = Slack(scale);
    char why[64] = "";
    if (t.box.W() > 0.f && t.measured.W() > t.box.W() + kSlack)
        std::snprintf(why, sizeof why, "needs %.1f in a box of %.1f", double(t.measured.W()),
                      double(t.box.W()));
    else if (t.measured.L < t.clip.L - kSlack || t.measured.R > t.clip.R + kSlack)
        std::snprintf(why, sizeof why, "spans %.1f-%.1f outside %.1f-%.1f", double(t.measured.L),
                      double(t.measured.R), double(t.clip.L), double(t.clip.R));
    return *why ? "\"" + t.str + "\" " + why : OutsideItsFrame(t, kSlack);
}

struct Page {
    const char* name;
    void (OmnarControl::*method)();  // an effect page's method, or
    std::vector<const char*> groups; // an overlay's groups, shown directly
};

std::vector<Page> AllPages() {
    std::vector<Page> pages;
    for (const PageMethod& m : kPageMethods)
        pages.push_back({m.name, m.method, {}});
    const Page overlays[] = {
        {"firmware", nullptr, {group::kFirmwareBackground, group::kFirmwareUpdate}},
        {"firmware-progress",
         nullptr,
         {group::kFirmwareBackground, group::kFirmwareUpdate, group::kFirmware}},
        {"global-settings", nullptr, {group::kGlobalSettings}},
        {"midi-program-ofs0", nullptr, {group::kMidiProgram, group::kMidiProgramOffset0}},
        {"midi-program-ofs1", nullptr, {group::kMidiProgram, group::kMidiProgramOffset1}},
        {"midi-cc", nullptr, {group::kMidiCC}},
        {"about", nullptr, {group::kAbout}},
        {"custom-ir-list", nullptr, {group::kCustomIR}},
        {"loading-presets", nullptr, {group::kProgress}},
        {"upgrading-factory-presets", nullptr, {group::kFactoryPreset}},
    };
    pages.insert(pages.end(), std::begin(overlays), std::end(overlays));
    return pages;
}

class TextFitFixture : public PagesFixture {
protected:
    TextNotingCanvas& OpenAt(const char* scale) {
        WriteSettings(std::string("[gui]\nscale=") + scale + "\n");
        editor->SetMakeGraphicsFunc(
            [this] { return std::make_unique<TextNotingCanvas>(*editor, 1920, 1200, 1.f); });
        Open();
        LoadParamDefaults();
        return static_cast<TextNotingCanvas&>(*editor->GetGraphics());
    }
    void ShowGroups(vx::ui::ICanvas& g, const std::vector<const char*>& groups, bool show) {
        for (const char* name : groups)
            g.ForEachControlInGroup(name, [show](vx::ui::IControl* c) { c->Hide(!show); });
    }
    // Draws the controls `dirty` marks and notes, with `where`, each text
    // that does not fit; with `framedOnly`, only the texts drawn in frames,
    // which are checked against their frames.
    void DrawAndCheck(TextNotingCanvas& g, const std::function<void()>& dirty,
                      const std::string& where, bool framedOnly = false) {
        g.drawn.clear();
        dirty();
        ASSERT_TRUE(g.DrawFrame()) << where;
        const float scale = g.GetDrawScale();
        for (const DrawnText& t : g.drawn) {
            const std::string why = !framedOnly ? Misfit(t, scale)
                                    : t.frame   ? OutsideItsFrame(t, Slack(scale))
                                                : "";
            if (!why.empty())
                misfits.insert(where + ": " + why);
        }
    }
    void Click(TextNotingCanvas& g, float x, float y) {
        vx::ui::IMouseInfo click;
        click.x = x;
        click.y = y;
        click.ms.L = true;
        g.OnMouseDown({click});
        g.OnMouseUp({click});
    }
    // The in-panel menu fades in and out; frames go on, the clock moving on
    // between them, until it has.
    bool MenuReaches(TextNotingCanvas& g, int state) {
        const vx::ui::IPopupMenuControl* menu = g.GetPopupMenuControl();
        for (int frame = 0; frame < 20 && menu && menu->GetState() != state; ++frame) {
            clock.Advance(250);
            g.DrawFrame();
        }
        return menu && menu->GetState() == state;
    }
    // Every value menu the page's fields open, drawn in the panel; counts them.
    void CheckValueMenus(TextNotingCanvas& g, const Page& page, const std::string& where) {
        std::vector<vx::ui::IControl*> fields;
        for (const char* name : page.groups)
            g.ForEachControlInGroup(name, [&](vx::ui::IControl* c) {
                if (dynamic_cast<vx::ui::ICaptionControl*>(c) && !c->IsHidden())
                    fields.push_back(c);
            });
        for (vx::ui::IControl* field : fields) {
            const IRECT r = field->GetRECT();
            Click(g, r.MW(), r.MH());
            ASSERT_TRUE(MenuReaches(g, vx::ui::IPopupMenuControl::kExpanded)) << where;
            ++menus;
            DrawAndCheck(
                g, [&] { g.MarkAllControlsDirty(); },
                where + ", menu of param " + std::to_string(field->GetParamIdx()));
            Click(g, r.MW(), r.MH()); // beside the menu's rows: it closes with no choice
            ASSERT_TRUE(MenuReaches(g, vx::ui::IPopupMenuControl::kCollapsed)) << where;
        }
    }

    vx::test::TestClock clock;
    std::set<std::string> misfits;
    int menus = 0;
};

class TextFitAtScale : public TextFitFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(TextFitAtScale, EveryTextOfEveryPageAndMenuFitsItsBox) {
    const char* scale = GetParam();
    TextNotingCanvas& g = OpenAt(scale);
    for (const Page& page : AllPages()) {
        if (page.method)
            (editor.get()->*page.method)();
        ShowGroups(g, page.groups, true);
        const std::string where = std::string("scale ") + scale + ", " + page.name;
        DrawAndCheck(
            g, [&] { g.MarkAllControlsDirty(); }, where);
        EXPECT_FALSE(g.drawn.empty()) << where;
        if (std::string(scale) != "2")
            g.WriteFramePNG(std::string("pages/fit-") + scale + "/" + page.name);
        CheckValueMenus(g, page, where);
        ShowGroups(g, page.groups, false);
    }
    EXPECT_EQ(menus, 12) << "the global settings' eleven value fields and the IR list's bank";
    for (const std::string& m : misfits)
        ADD_FAILURE() << m;
}

INSTANTIATE_TEST_SUITE_P(Scales, TextFitAtScale, ::testing::Values("0.5", "1", "2"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "0.5"
                                        ? std::string("Half")
                                        : "Times" + std::string(info.param);
                         });

// The buttons' labels at the ends of the scales the corner resizer offers
// and between: only the buttons are drawn, over what lies under them.
TEST_F(TextFitFixture, EveryButtonLabelStaysInsideItsFrameAtEveryScale) {
    for (const char* scale : {"0.333333", "0.75", "1.5", "3"}) {
        TextNotingCanvas& g = OpenAt(scale);
        for (const Page& page : AllPages()) {
            if (page.method)
                (editor.get()->*page.method)();
            ShowGroups(g, page.groups, true);
            DrawAndCheck(
                g,
                [&] {
                    g.ForAllControls(&vx::ui::IControl::SetClean);
                    for (int i = 0; i < g.NControls(); ++i)
                        if (auto* c = dynamic_cast<vx::ui::IVButtonControl*>(g.GetControl(i));
                            c && !c->IsHidden() && *c->GetLabelStr())
                            c->SetDirty(false);
                },
                std::string("scale ") + scale + ", " + page.name, true);
            EXPECT_TRUE(std::any_of(g.drawn.begin(), g.drawn.end(),
                                    [](const DrawnText& t) { return t.frame.has_value(); }))
                << scale << ", " << page.name << ": no label drawn in a frame";
            ShowGroups(g, page.groups, false);
        }
        Close();
    }
    for (const std::string& m : misfits)
        ADD_FAILURE() << m;
}

// Scrolled anywhere, no row shows past the list's frame.
TEST_F(TextFitFixture, PresetRowsStayInsideTheList) {
    Open();
    vx::test::RecordingCanvas& panel = Panel();
    constexpr float kListTop = 228.f, kListBottom = 1178.f;
    constexpr int kLastScroll = 109;
    for (int offset : {0, 1, 40, kLastScroll}) {
        SCOPED_TRACE("offset " + std::to_string(offset));
        editor->SetParamFromNormalised(79, double(kLastScroll - offset) / kLastScroll);
        int shown = 0;
        for (const vx::ui::ITextControl* row : editor->mPresetRows) {
            if (row->IsHidden())
                continue;
            ++shown;
            EXPECT_GE(row->GetRECT().T, kListTop) << row->GetString();
            EXPECT_LE(row->GetRECT().B, kListBottom) << row->GetString();
        }
        EXPECT_EQ(shown, 19);
    }
    (void)panel;
}

} // namespace
} // namespace omnar::test
