/*
 * Builds the map of the panel's controls by running the editor's real layout once in this process,
 * on a recording canvas of 1920 x 1200. For each control it copies the rectangle, tag, parameter,
 * group and text, and then it closes the editor. PanelMap::Get keeps the result in a
 * function-local static, so the layout runs only on the first call. Every lookup after that scans
 * the same vector. The lookups share Find, which returns the first match in attach order. On a
 * miss, Find records a non-fatal gtest failure and returns a default control, so the test can
 * carry on.
 */
#include "tests/e2e/PanelMap.h"

#include "controls/ITextControl.h"
#include "pages/PageNames.h"
#include "tests/device/LibraryFixtures.h"
#include "tests/framework/PluginFixtures.h"
#include "tests/pages/LayoutDump.h"
#include "tests/pages/PagesFixture.h"
#include "toolkit/ICanvas.h"
#include "toolkit/IVectorBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace e2e {

namespace {

std::vector<PanelControl> LayOut() {
    // Folders of its own: the layout lists and installs files, and the
    // program's own library must not see them. Restored when it is done.
    omnar::test::TempDataHome data;
    omnar::test::TempDataHome config{"XDG_CONFIG_HOME"};
    vx::test::FakeHost host;
    std::vector<std::string> events;
    auto editor = std::make_unique<omnar::test::PagesEditor>(vx::InstanceInfo{&host});
    // The canvas is built at scale 1 and panel size, so control rectangles come out directly in
    // panel units; the lambda captures editor and events by reference, and both outlive
    // CloseEditor.
    editor->SetMakeGraphicsFunc([&] {
        return std::make_unique<vx::test::AttachingCanvas>(*editor, events, 1920, 1200, 1.f);
    });
    editor->OpenEditor(nullptr);
    std::vector<PanelControl> controls;
    const vx::ui::ICanvas& canvas = *editor->GetGraphics();
    for (int i = 0; i < canvas.NControls(); ++i) {
        const vx::ui::IControl& c = *canvas.GetControl(i);
        const vx::ui::IRECT& r = c.GetRECT();
        PanelControl control{{r.L, r.T, r.R, r.B},
                             omnar::test::TagOf(canvas, &c),
                             c.GetParamIdx(),
                             c.GetGroup(),
                             {}};
        // A control that is neither a text control nor a vector control keeps an empty text, so
        // ByText with an empty string can match any such control in the group.
        if (const auto* text = dynamic_cast<const vx::ui::ITextControl*>(&c))
            control.text = text->GetString();
        else if (const auto* vector = dynamic_cast<const vx::ui::IVectorBase*>(&c))
            control.text = vector->GetLabelStr();
        controls.push_back(std::move(control));
    }
    // The controls were copied by value, so nothing in the result refers to the canvas that
    // closing tears down.
    editor->CloseEditor();
    return controls;
}

const PanelControl& Find(const std::vector<PanelControl>& controls,
                         const std::function<bool(const PanelControl&)>& match,
                         const std::string& what) {
    const auto found = std::find_if(controls.begin(), controls.end(), match);
    if (found == controls.end()) {
        ADD_FAILURE() << "the layout has no control with " << what;
        // A static, so the returned reference stays valid; its defaults (tag -1, param -1, empty
        // strings, zero rectangle) centre on the panel's top-left corner.
        static const PanelControl none;
        return none;
    }
    return *found;
}

} // namespace

const PanelMap& PanelMap::Get() {
    // C++ runs this lambda once, on the first call, even when several threads call Get at the same
    // time.
    static const PanelMap map = [] {
        PanelMap built;
        built.mControls = LayOut();
        return built;
    }();
    return map;
}

const PanelControl& PanelMap::ByTag(int tag) const {
    return Find(
        mControls, [&](const PanelControl& c) { return c.tag == tag; },
        "tag " + std::to_string(tag));
}

const PanelControl& PanelMap::ByParam(int param, const std::string& group) const {
    return Find(
        mControls, [&](const PanelControl& c) { return c.param == param && c.group == group; },
        "parameter " + std::to_string(param) + " in group \"" + group + "\"");
}

const PanelControl& PanelMap::ByText(const std::string& text, const std::string& group) const {
    return Find(
        mControls, [&](const PanelControl& c) { return c.text == text && c.group == group; },
        "text \"" + text + "\" in group \"" + group + "\"");
}

const PanelControl& PanelMap::Knob(int param) const {
    namespace group = omnar::pages::group;
    // Banks are the outer loop, so bank order beats attach order: a parameter that is in both bank
    // A and the front panel gets bank A's control.
    for (const char* bank :
         {group::kBankA, group::kBankB, group::kBankAPostMid, group::kBankBPostMid,
          group::kBankAPreMid, group::kBankBPreMid, group::kFrontPanel})
        for (const PanelControl& c : mControls)
            if (c.param == param && c.group == bank)
                return c;
    // When no bank holds the parameter, this looks in a group named "no bank"; if no control has
    // that group, it records a failure that names the parameter.
    return ByParam(param, "no bank");
}

std::vector<PanelControl> PanelMap::Group(const std::string& group) const {
    std::vector<PanelControl> found;
    // The controls are copied in attach order, so the caller's vector does not depend on the map.
    std::copy_if(mControls.begin(), mControls.end(), std::back_inserter(found),
                 [&](const PanelControl& c) { return c.group == group; });
    return found;
}

} // namespace e2e
