/*
 * Builds an editor on a fake host whose graphics factory gives OpenEditor a 1920 x 1200 attaching
 * canvas that records into the events list, and offers lookups of the open panel's controls by
 * group and by tag. Panel and Canvas both read the editor's current graphics, so they hold only
 * between Open and Close, which IsOpen tells apart. The destructor closes the editor before the
 * members are destroyed. The file also defines the page-method table and helpers that build IR
 * slot file paths and slot images.
 */
#include "tests/pages/PagesFixture.h"

#include "controls/ITextControl.h"
#include "device/IRSlotImage.h"
#include "device/ParamValues.h"
#include "platform/sys/Folders.h"
#include "tests/pages/LayoutDump.h"
#include "tests/support/SlotFileName.h"
#include "toolkit/ICanvas.h"

#include <fstream>

namespace omnar::test {

// Pages are numbered in table order from 1, so entry i records page i + 1: "gate" is 1 and
// "chorus", at index 16, is 17.
const PageMethod kPageMethods[17] = {
    {"gate", &OmnarControl::ShowGate, 1},
    {"dynamics", &OmnarControl::ShowDynamics, 2},
    {"ambience", &OmnarControl::ShowAmbience, 3},
    {"ir", &OmnarControl::ShowIR, 4},
    {"analog-sim", &OmnarControl::ShowAnalogSim, 5},
    {"filter", &OmnarControl::ShowFilter, 6},
    {"filter-buzz", &OmnarControl::ShowFilterBuzz, 7},
    {"filter-punch", &OmnarControl::ShowFilterPunch, 8},
    {"filter-crunch", &OmnarControl::ShowFilterCrunch, 9},
    {"filter-low", &OmnarControl::ShowFilterLow, 10},
    {"filter-mid", &OmnarControl::ShowFilterMid, 11},
    {"filter-high", &OmnarControl::ShowFilterHigh, 12},
    {"drive", &OmnarControl::ShowDrive, 13},
    {"preamp", &OmnarControl::ShowPreamp, 14},
    {"level", &OmnarControl::ShowLevel, 15},
    {"auto-filter", &OmnarControl::ShowAutoFilter, 16},
    {"chorus", &OmnarControl::ShowChorus, 17},
};

std::string IRSlotFile(const std::string& folder, int index) {
    // The folder is joined to the file name as given, so it must already end with its separator.
    return folder + omnar::test::SlotFileName(index);
}

Bytes IRSlotImage(const std::string& name, const std::vector<double>& samples) {
    const omnar::IRImageBytes image = omnar::BuildIRImage(samples, omnar::PaddedName(name), 0.5);
    // The built image is copied byte by byte into the Bytes buffer the tests write to disk.
    return Bytes(image.begin(), image.end());
}

PagesFixture::PagesFixture() : editor(std::make_unique<PagesEditor>(vx::InstanceInfo{&host})) {
    // The factory captures this, so it may run only while the fixture lives; each OpenEditor call
    // makes a fresh canvas that records into events.
    editor->SetMakeGraphicsFunc([this] {
        return std::make_unique<vx::test::AttachingCanvas>(*editor, events, 1920, 1200, 1.f);
    });
}

PagesFixture::~PagesFixture() {
    editor->CloseEditor();
}

void PagesFixture::Open() {
    editor->OpenEditor(nullptr);
}

void PagesFixture::Close() {
    editor->CloseEditor();
}

vx::test::RecordingCanvas& PagesFixture::Panel() {
    // The cast takes the current graphics to be the canvas the factory made, so this holds only
    // for a panel opened through Open.
    return static_cast<vx::test::RecordingCanvas&>(Canvas());
}

vx::ui::ICanvas& PagesFixture::Canvas() {
    return *editor->GetGraphics();
}

bool PagesFixture::IsOpen() const {
    return editor->GetGraphics() != nullptr;
}

std::vector<vx::ui::IControl*> PagesFixture::Group(const char* name) {
    std::vector<vx::ui::IControl*> found;
    Canvas().ForEachControlInGroup(name, [&](vx::ui::IControl* c) { found.push_back(c); });
    return found;
}

std::vector<int> PagesFixture::TagsOf(const char* name) {
    std::vector<int> tags;
    for (const vx::ui::IControl* c : Group(name))
        if (const int tag = TagOf(Canvas(), c); tag >= 0)
            tags.push_back(tag);
    return tags;
}

int PagesFixture::HiddenIn(const char* name) {
    int n = 0;
    for (const vx::ui::IControl* c : Group(name))
        n += c->IsHidden();
    return n;
}

int PagesFixture::DisabledIn(const char* name) {
    int n = 0;
    for (const vx::ui::IControl* c : Group(name))
        n += c->IsDisabled();
    return n;
}

std::string PagesFixture::TagText(int tag) {
    const auto* text = dynamic_cast<const vx::ui::ITextControl*>(Canvas().FindControlByTag(tag));
    // An unknown tag and a control that is not a text control both give an empty string.
    return text ? text->GetString() : "";
}

void PagesFixture::LoadParamDefaults() {
    // mApplyingValues stays set for the whole loop so each default is taken as an applied value,
    // stored without being sent, and is cleared only after the last one.
    editor->mApplyingValues = true;
    for (int i = 0; i < kPresetValueCount; ++i) {
        const double normalised = editor->GetParam(i)->GetDefaultNormalised();
        editor->SetParamFromNormalised(i, normalised);
        editor->SendParameterValueToUI(i, normalised, true);
    }
    editor->mApplyingValues = false;
}

void PagesFixture::WriteSettings(const std::string& text) {
    // The file is truncated and holds only the text; the temporary stream flushes and closes at
    // the end of the statement.
    std::ofstream(sys::SettingsFilePath(), std::ios::trunc) << text;
}

} // namespace omnar::test
