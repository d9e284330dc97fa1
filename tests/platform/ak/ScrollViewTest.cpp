/*
 * Tests ScrollView with a 400 x 600 page inside a 200 x 150 scroll view, placed at 10,10 in a 300
 * x 250 window. The tests check when each scroller appears as the document's size changes, how
 * scroll positions are clamped, which pixels a snapshot draws, how a mouse press is converted into
 * page coordinates, and how far the wheel scrolls. Page paints itself blue with a 10 x 10 red
 * square at 60,320, and records each press in its own coordinates.
 */
#include "platform/ak/ScrollView.h"
#include "platform/ak/Event.h"
#include "platform/ak/Window.h"
#include "platform/ak/test/AkTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ak::Point;
using ak::Rect;

// A tall page, blue with one red square at (60, 320), that notes its presses
// in its own coordinates.
struct Page : ak::View {
    using View::View;
    // The whole rectangle is painted blue first, so any pixel of the page outside the red square
    // reads as pure blue.
    void DrawRect(cairo_t* cr, Rect) override {
        cairo_set_source_rgb(cr, 0, 0, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_rectangle(cr, 60, 320, 10, 10);
        cairo_fill(cr);
    }
    void MouseDown(const ak::Event& event) override {
        // Converting from nullptr means converting from window coordinates, so each recorded press
        // is a page point.
        presses.push_back(ConvertPointFromView(event.locationInWindow, nullptr));
    }
    std::vector<Point> presses;
};

struct ScrollViewTest : ::testing::Test {
    void SetUp() override {
        ASSERT_NE(ak::test::App(), nullptr);
        window = ak::MakeRef<ak::Window>(ak::Rect{{40, 40}, {300, 250}}, ak::StyleMask::Titled);
        scroll = ak::MakeRef<ak::ScrollView>(Rect{{10, 10}, {200, 150}});
        page = ak::MakeRef<Page>(Rect{{}, {400, 600}});
        scroll->SetDocumentView(page.Get());
        window->ContentView()->AddSubview(scroll.Get());
        window->MakeKeyAndOrderFront();
        ASSERT_TRUE(ak::test::WaitUntilShown(*window));
    }
    void TearDown() override {
        window->Close();
        ak::test::WaitUntilServed();
    }
    uint32_t PixelOfPage(const ak::Surface& shot, Point inPage) {
        // Converting to nullptr gives the page point in window coordinates, which are the
        // snapshot's pixels.
        const Point p = page->ConvertPointToView(inPage, nullptr);
        const unsigned char* data = cairo_image_surface_get_data(shot.get());
        const int stride = cairo_image_surface_get_stride(shot.get());
        // Each row is stride bytes long. The top byte of the 32-bit pixel is masked off, so only
        // 0xRRGGBB is compared.
        return reinterpret_cast<const uint32_t*>(data + int(p.y) * stride)[int(p.x)] & 0xFFFFFF;
    }
    ak::Ref<ak::Window> window;
    ak::Ref<ak::ScrollView> scroll;
    ak::Ref<Page> page;
};

TEST_F(ScrollViewTest, ScrollersAppearOnlyWhileTheDocumentDoesNotFit) {
    // The 400 x 600 document is larger than 200 x 150 in both directions, so both scrollers show
    // and take room from the visible rect.
    EXPECT_TRUE(scroll->IsVerticalScrollerShown());
    EXPECT_TRUE(scroll->IsHorizontalScrollerShown());
    const Rect visible = scroll->DocumentVisibleRect();
    EXPECT_EQ(visible.origin, Point{});
    EXPECT_LT(visible.size.width, 200);
    EXPECT_LT(visible.size.height, 150);

    // A width of 150 fits beside the vertical scroller while a height of 600 still does not. Only
    // the vertical scroller stays, and the full height of 150 is visible.
    page->SetFrameSize({150, 600}); // narrower than the room beside the scroller
    EXPECT_TRUE(scroll->IsVerticalScrollerShown());
    EXPECT_FALSE(scroll->IsHorizontalScrollerShown());
    EXPECT_DOUBLE_EQ(scroll->DocumentVisibleRect().size.height, 150);

    scroll->ScrollToPoint({0, 500});
    // Once the document fits, the earlier scroll to y = 500 is dropped and the view returns to the
    // origin.
    page->SetFrameSize({100, 100}); // fits: back to the top, no scrollers
    EXPECT_FALSE(scroll->IsVerticalScrollerShown());
    EXPECT_EQ(scroll->DocumentVisibleRect(), (Rect{{}, {200, 150}}));

    // With vertical scrolling turned off, even a 900-tall page shows no vertical scroller.
    scroll->SetHasVerticalScroller(false);
    page->SetFrameSize({100, 900});
    EXPECT_FALSE(scroll->IsVerticalScrollerShown());
}

TEST_F(ScrollViewTest, ScrollingKeepsWithinTheDocumentAndShowsItsOtherParts) {
    const Rect visible = scroll->DocumentVisibleRect();
    // Clamped: x = -5 becomes 0, and y = 10000 becomes the largest origin, 600 minus the visible
    // height.
    scroll->ScrollToPoint({-5, 10000});
    EXPECT_EQ(scroll->DocumentVisibleRect().origin, (Point{0, 600 - visible.size.height}));
    scroll->ScrollToPoint({0, 0});
    // The view scrolls just far enough: the square's bottom edge at 330 meets the bottom of the
    // visible rect.
    scroll->ScrollRectToVisible({{60, 320}, {10, 10}});
    EXPECT_EQ(scroll->DocumentVisibleRect().origin, (Point{0, 330 - visible.size.height}));

    // At once: the snapshot lays the page out where it now is.
    const ak::Surface shot = window->Snapshot();
    EXPECT_EQ(PixelOfPage(shot, {65, 325}), 0xFF0000u);
    EXPECT_EQ(PixelOfPage(shot, {20, 325}), 0x0000FFu);
    // This point lies two pixels past the page's clip, on the vertical scroller, where no page
    // blue may be drawn.
    const Point beside = scroll->ConvertPointToView({visible.MaxX() + 2, 20}, nullptr);
    const unsigned char* data = cairo_image_surface_get_data(shot.get());
    EXPECT_NE(
        reinterpret_cast<const uint32_t*>(
            data + int(beside.y) * cairo_image_surface_get_stride(shot.get()))[int(beside.x)] &
            0xFFFFFF,
        0x0000FFu)
        << "the page stays inside the clip, off the scroller";
}

TEST_F(ScrollViewTest, TheMouseReachesTheDocumentAtItsOwnPointsAndTheWheelScrolls) {
    scroll->ScrollToPoint({50, 300});
    const Point at = page->ConvertPointToView({60, 320}, nullptr);
    // The visible origin is 50,300, so page point 60,320 sits 10,20 into the clip; the scroll view
    // at 10,10 adds its own offset.
    EXPECT_EQ(at, (Point{10 + 10, 10 + 20}));
    ak::test::Enter(*window, at);
    ak::test::Click(*window, at);
    EXPECT_TRUE(ak::test::WaitUntilServed());
    EXPECT_EQ(page->presses, (std::vector<Point>{Point{60, 320}}));
    // The click's relayout can still move the document's own window; a wheel
    // event aimed into it before that lands where the window no longer is.
    ASSERT_TRUE(ak::test::WaitUntilSettled(*window));

    // One step down moves the view 40 (300 to 340). Two steps up then move it 80, from 340 back to
    // 260.
    ak::test::Scroll(*window, at, 1); // down: further into the page
    ak::test::PumpUntil([&] { return scroll->DocumentVisibleRect().origin != Point{50, 300}; });
    EXPECT_EQ(scroll->DocumentVisibleRect().origin, (Point{50, 340}));
    ak::test::Scroll(*window, at, 0);
    ak::test::Scroll(*window, at, 0);
    ak::test::PumpUntil([&] { return scroll->DocumentVisibleRect().origin.y <= 260; });
    EXPECT_EQ(scroll->DocumentVisibleRect().origin, (Point{50, 260}));

    // Removing the document detaches it from the view and hides the scrollers.
    scroll->SetDocumentView(nullptr);
    EXPECT_EQ(page->Superview(), nullptr);
    EXPECT_FALSE(scroll->IsVerticalScrollerShown());
}

} // namespace
