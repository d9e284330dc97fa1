// Whole-window images of pages hidden at start wait for their first draw:
// the layout reads only their size, a first draw decodes them.

#include "pages/DeferredImage.h"
#include "pages/PageNames.h"
#include "tests/pages/HeadlessPages.h"
#include "toolkit/IBitmapControl.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace omnar::test {
namespace {

namespace fs = std::filesystem;
using namespace omnar::pages;

// Each case is written to a file in a temporary folder named after this process's id, so
// concurrent runs do not share files; ReadPngSize must return 1920 by 1200 for the two readable
// cases and nothing for the rest.
TEST(ReadPngSize, ReadsTheHeaderAndRefusesWhatIsNoPng) {
    const fs::path folder =
        fs::temp_directory_path() / ("omnar-png-size-" + std::to_string(getpid()));
    fs::create_directories(folder);
    // A PNG's first 24 bytes: signature, IHDR length and name, width 1920, height 1200.
    const std::string head("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x07\x80\0\0\x04\xb0", 24);
    // A readable case needs the whole header; cutting it short, naming another chunk or zeroing
    // the width must each be refused.
    const struct {
        const char* name;
        std::string bytes;
        bool readable;
    } cases[] = {
        {"whole.png", head + std::string(40, '\0'), true},
        {"header-only.png", head, true},
        {"cut.png", head.substr(0, 20), false},
        {"text.png", std::string("not an image at all, only text"), false},
        {"other-chunk.png", head.substr(0, 12) + "IDAT" + head.substr(16), false},
        {"zero-width.png", head.substr(0, 16) + std::string(4, '\0') + head.substr(20), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(folder / c.name, std::ios::binary) << c.bytes;
        const auto size = ReadPngSize((folder / c.name).c_str());
        // ASSERT ends the test on the first case whose readability differs, so the size check
        // below runs only for files read as expected.
        ASSERT_EQ(size.has_value(), c.readable);
        if (size) {
            EXPECT_EQ(size->width, 1920);
            EXPECT_EQ(size->height, 1200);
        }
    }
    // A path never written yields no size rather than an error.
    EXPECT_FALSE(ReadPngSize((folder / "missing.png").c_str()));
    fs::remove_all(folder);
}

class DeferredImageFixture : public HeadlessPagesFixture {
protected:
    // Opening the editor with no parent window builds the whole layout that these tests inspect.
    DeferredImageFixture() { editor->OpenEditor(nullptr); }
    // Answers the first DeferredImageControl in the group; the !found check keeps later matches
    // from replacing it, and nullptr comes back when the group has none.
    const vx::ui::IBitmapControl* Background(const char* group) {
        const vx::ui::IBitmapControl* found = nullptr;
        Headless().ForEachControlInGroup(group, [&](vx::ui::IControl* c) {
            if (auto* image = dynamic_cast<const DeferredImageControl*>(c); image && !found)
                found = image;
        });
        return found;
    }
};

// Before any draw, each hidden page's image holds no bitmap yet, while its rectangle already spans
// 1920 by 1200, the size the layout read.
TEST_F(DeferredImageFixture, HiddenPagesDecodeTheirImageOnlyWhenFirstShown) {
    for (const char* group : {group::kAbout, group::kGlobalSettings, group::kMidiCC,
                              group::kMidiProgram, group::kFirmwareBackground}) {
        SCOPED_TRACE(group);
        const vx::ui::IBitmapControl* image = Background(group);
        ASSERT_NE(image, nullptr);
        EXPECT_FALSE(image->GetBitmap().IsValid());
        EXPECT_EQ(image->GetRECT(), vx::ui::IRECT(0, 0, 1920, 1200));
    }
    const auto* red = dynamic_cast<const vx::ui::IBitmapControl*>(
        Headless().FindControlByTag(tag::kRedBackground));
    ASSERT_NE(red, nullptr);
    EXPECT_FALSE(red->GetBitmap().IsValid());

    // Marking every control dirty forces a full first draw; that frame is kept to compare against
    // once a page is shown.
    Headless().MarkAllControlsDirty();
    ASSERT_TRUE(Headless().DrawFrame());
    const std::vector<unsigned char> panel = Headless().LastFrame();

    // Unhiding only the About group and drawing again must decode that page's image alone.
    Headless().ForEachControlInGroup(group::kAbout, [](vx::ui::IControl* c) { c->Hide(false); });
    Headless().MarkAllControlsDirty();
    ASSERT_TRUE(Headless().DrawFrame());
    const vx::ui::IBitmapControl* about = Background(group::kAbout);
    ASSERT_TRUE(about->GetBitmap().IsValid());
    EXPECT_EQ(about->GetBitmap().W, 1920);
    EXPECT_EQ(about->GetBitmap().H, 1200);
    EXPECT_NE(Headless().LastFrame(), panel); // the page covers the panel
    // Pages still hidden have decoded nothing.
    EXPECT_FALSE(Background(group::kGlobalSettings)->GetBitmap().IsValid());
}

} // namespace
} // namespace omnar::test
