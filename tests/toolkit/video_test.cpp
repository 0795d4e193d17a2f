/*
 * Tests the toolkit's 320x200 one-byte-per-pixel drawing layer on the test platform. It covers
 * set_clip's window, plotting and reading pixels, putting and grabbing Blocks, sending drawing to
 * a full-screen Block with set_surface, copy_region between surfaces, and clearing. The fixture
 * installs a fresh platform before each test. Many checks count zero bytes, so they depend on the
 * screen and new Blocks starting at colour 0 and on patterns that never produce 0.
 */
#include "toolkit/video.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "tests/support/test_platform.h"

namespace {

using toolkit::Block;
using toolkit::BlockPtr;
using toolkit::screen_height;
using toolkit::screen_width;

class VideoTest : public ::testing::Test {
protected:
    void SetUp() override { testing_support::use_test_platform(); }

    // Reads the screen directly, not the current surface, so it shows whether drawing went to a
    // Block instead.
    static std::uint8_t screen_at(int x, int y) { return toolkit::screen_pixels()[y * screen_width + x]; }

    // A different colour for nearly every pixel, so misplaced copies show.
    static void paint_screen_pattern() {
        std::uint8_t* pixels = toolkit::screen_pixels();
        for (int y = 0; y < screen_height; ++y)
            for (int x = 0; x < screen_width; ++x) pixels[y * screen_width + x] = std::uint8_t((x * 7 + y * 13) % 251 + 1);
    }

    static BlockPtr patterned_block(int width, int height) {
        BlockPtr b = toolkit::make_block(width, height);
        // i % 250 + 1 lies in 1..250, never 0, so each pixel differs from a zero screen, and a
        // mode that skips colour 0 still draws all of it.
        for (int i = 0; i < width * height; ++i) b->pixels()[i] = std::uint8_t(i % 250 + 1);
        return b;
    }

    static std::vector<std::uint8_t> screen_copy() {
        return {toolkit::screen_pixels(), toolkit::screen_pixels() + toolkit::screen_bytes};
    }
};

TEST_F(VideoTest, SetClipClampsToTheScreenButNeverReorders) {
    struct Case {
        std::int16_t left, top, right, bottom;
        std::int16_t want_left, want_top, want_right, want_bottom;
    };
    const Case cases[] = {
        {-5, -5, 400, 300, 0, 0, 319, 199},
        {100, 0, 50, 199, 100, 0, 50, 199},
        {10, 20, 30, 40, 10, 20, 30, 40},
        {-32768, 500, -3, 32767, 0, 500, -3, 199},
    };
    for (const Case& c : cases) {
        toolkit::set_clip(c.left, c.top, c.right, c.bottom);
        const toolkit::VideoState& v = toolkit::video();
        EXPECT_EQ(v.clip_left, c.want_left);
        EXPECT_EQ(v.clip_top, c.want_top);
        EXPECT_EQ(v.clip_right, c.want_right);
        EXPECT_EQ(v.clip_bottom, c.want_bottom);
    }
}

TEST_F(VideoTest, EmptyWindowsDrawNothing) {
    // Windows with right before left, bottom above top, or lying wholly off the screen.
    const std::int16_t windows[][4] = {{100, 0, 50, 199}, {0, 120, 319, 80}, {400, 0, 500, 199}, {0, 0, -1, 199}};
    BlockPtr b = patterned_block(64, 64);
    for (const auto& w : windows) {
        toolkit::set_clip(w[0], w[1], w[2], w[3]);
        toolkit::set_color(9);
        for (int y = 0; y < screen_height; y += 7)
            for (int x = 0; x < screen_width; x += 7) toolkit::put_pixel(std::int16_t(x), std::int16_t(y));
        toolkit::put_block(60, 60, b.get(), 0);
        toolkit::put_block(-10, -10, b.get(), 1);
        const std::vector<std::uint8_t> screen = screen_copy();
        // Pixels, an opaque Block and a transparent Block must all leave the zeroed screen
        // untouched.
        EXPECT_EQ(std::count(screen.begin(), screen.end(), 0), toolkit::screen_bytes);
    }
}

TEST_F(VideoTest, PutPixelDrawsOnAllFourEdgesAndNotBeyond) {
    toolkit::set_clip(10, 20, 30, 40);
    toolkit::set_color(4);
    struct Case {
        std::int16_t x, y;
        bool drawn;
    };
    const Case cases[] = {
        {10, 20, true},  {30, 40, true},  {30, 20, true},  {10, 40, true},  {20, 30, true},
        {9, 20, false},  {31, 40, false}, {30, 41, false}, {10, 19, false},
    };
    for (const Case& c : cases) {
        toolkit::put_pixel(c.x, c.y);
        EXPECT_EQ(screen_at(c.x, c.y), c.drawn ? 4 : 0) << c.x << "," << c.y;
    }

    // Off the screen with the full window: nothing is written anywhere.
    toolkit::set_clip(0, 0, 319, 199);
    const std::vector<std::uint8_t> before = screen_copy();
    // Off the screen even with the full window, down to the int16 extremes.
    const std::pair<std::int16_t, std::int16_t> off_screen[] = {{-1, 0}, {320, 0}, {0, 200}, {0, -1}, {-32768, 32767}};
    for (auto [x, y] : off_screen) toolkit::put_pixel(x, y);
    EXPECT_EQ(screen_copy(), before);
    toolkit::put_pixel(319, 199);
    EXPECT_EQ(screen_at(319, 199), 4);
}

TEST_F(VideoTest, PlotFastAndGetPixelStayOnTheScreen) {
    toolkit::set_color(6);
    toolkit::set_clip(50, 50, 60, 60);
    // plot_fast skips the window but still stays on the screen. get_pixel off the screen returns
    // 0.
    toolkit::plot_fast(5, 5);  // ignores the window
    EXPECT_EQ(screen_at(5, 5), 6);
    EXPECT_EQ(toolkit::get_pixel(5, 5), 6);
    const std::vector<std::uint8_t> before = screen_copy();
    toolkit::plot_fast(320, 0);
    toolkit::plot_fast(-1, 199);
    toolkit::plot_fast(0, 200);
    EXPECT_EQ(screen_copy(), before);
    EXPECT_EQ(toolkit::get_pixel(-1, 0), 0);
    EXPECT_EQ(toolkit::get_pixel(0, 200), 0);
}

TEST_F(VideoTest, PutBlockAtNegativeCornerShowsItsLowerRightPart) {
    BlockPtr b = patterned_block(64, 64);
    toolkit::put_block(-10, -10, b.get(), 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // At -10,-10, screen pixel (x, y) shows Block pixel (x + 10, y + 10), so only 54 of
            // the 64 columns and rows are visible.
            const bool visible = x < 54 && y < 54;
            const std::uint8_t want = visible ? b->pixels()[(y + 10) * 64 + (x + 10)] : 0;
            ASSERT_EQ(screen_at(x, y), want) << x << "," << y;
        }
}

TEST_F(VideoTest, PutBlockModes) {
    // A 4 x 2 Block with colour 0 in its middle columns, drawn over colour 7.
    BlockPtr b = toolkit::make_block(4, 2);
    const std::uint8_t pixels[] = {1, 0, 0, 2, 3, 0, 0, 4};
    std::memcpy(b->pixels(), pixels, sizeof pixels);
    struct Case {
        std::int16_t mode;
        std::uint8_t want[8];
    };
    const Case cases[] = {
        {0, {1, 0, 0, 2, 3, 0, 0, 4}},
        {1, {1, 7, 7, 2, 3, 7, 7, 4}},
        {2, {7, 7, 7, 7, 7, 7, 7, 7}},
        {-1, {7, 7, 7, 7, 7, 7, 7, 7}},
    };
    for (const Case& c : cases) {
        toolkit::clear_surface(7);
        toolkit::put_block(100, 50, b.get(), c.mode);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(screen_at(100 + i % 4, 50 + i / 4), c.want[i]) << "mode " << c.mode;
        // One pixel right of the Block and one below it must stay 7, so each mode writes only a 4
        // x 2 area.
        EXPECT_EQ(screen_at(104, 50), 7);
        EXPECT_EQ(screen_at(100, 52), 7);
    }
    toolkit::clear_surface(7);
    // A null Block draws nothing.
    toolkit::put_block(100, 50, nullptr, 0);
    EXPECT_EQ(screen_at(100, 50), 7);
}

TEST_F(VideoTest, PutBlockIsCutAtEveryWindowEdge) {
    BlockPtr b = patterned_block(20, 20);
    toolkit::set_clip(50, 60, 99, 109);
    // Placed over each corner of the window in turn.
    const std::int16_t places[][2] = {{40, 50}, {90, 50}, {40, 100}, {90, 100}, {-32768, -32768}, {32767, 32767}};
    for (const auto& p : places) {
        toolkit::clear_surface(0);
        toolkit::put_block(p[0], p[1], b.get(), 0);
        for (int y = 0; y < screen_height; ++y)
            for (int x = 0; x < screen_width; ++x) {
                const int bx = x - p[0];
                const int by = y - p[1];
                const bool inside = x >= 50 && x <= 99 && y >= 60 && y <= 109 && bx >= 0 && bx < 20 && by >= 0 && by < 20;
                const std::uint8_t want = inside ? b->pixels()[by * 20 + bx] : 0;
                ASSERT_EQ(screen_at(x, y), want) << "block at " << p[0] << "," << p[1] << " pixel " << x << "," << y;
            }
    }
}

TEST_F(VideoTest, GrabBlockTakesCornersInAnyOrderAndClampsToTheScreen) {
    paint_screen_pattern();
    toolkit::set_clip(100, 100, 110, 110);  // the window does not limit a grab
    struct Case {
        std::int16_t x1, y1, x2, y2;
        int left, top, width, height;
    };
    const Case cases[] = {
        {319, 199, 0, 0, 0, 0, 320, 200},
        {-20, 5, 10, 5, 0, 5, 11, 1},
        {10, 5, 0, 0, 0, 0, 11, 6},
        {300, 190, 400, 300, 300, 190, 20, 10},
        {7, 8, 7, 8, 7, 8, 1, 1},
    };
    for (const Case& c : cases) {
        BlockPtr b = toolkit::grab_block(c.x1, c.y1, c.x2, c.y2);
        ASSERT_TRUE(b);
        ASSERT_EQ(b->width(), c.width);
        ASSERT_EQ(b->height(), c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                ASSERT_EQ(b->pixels()[y * c.width + x], screen_at(c.left + x, c.top + y));
    }
}

TEST_F(VideoTest, SetSurfaceAcceptsOnlyAFullScreenBlock) {
    // set_surface takes only a 320 x 200 Block. A 64 x 64 Block, a 320 x 199 Block and nullptr
    // leave the current surface as it was.
    BlockPtr small = toolkit::make_block(64, 64);
    BlockPtr wide = toolkit::make_block(320, 199);
    BlockPtr surface = toolkit::make_block(320, 200);
    toolkit::set_color(3);

    toolkit::set_surface(small.get());
    toolkit::set_surface(wide.get());
    toolkit::set_surface(nullptr);
    toolkit::put_pixel(5, 5);
    EXPECT_EQ(screen_at(5, 5), 3);
    EXPECT_EQ(small->pixels()[5 * 64 + 5], 0);

    toolkit::set_surface(surface.get());
    toolkit::put_pixel(6, 7);
    EXPECT_EQ(surface->pixels()[7 * 320 + 6], 3);
    EXPECT_EQ(screen_at(6, 7), 0);
    // Once a Block is the surface, a refused Block leaves that Block in place, not the screen.
    // use_screen is what switches back.
    toolkit::set_surface(small.get());  // keeps the Block as the Surface
    toolkit::put_pixel(8, 9);
    EXPECT_EQ(surface->pixels()[9 * 320 + 8], 3);

    toolkit::use_screen();
    toolkit::put_pixel(10, 11);
    EXPECT_EQ(screen_at(10, 11), 3);
}

TEST_F(VideoTest, CopyRegionSavesAndRestoresTheScreen) {
    paint_screen_pattern();
    const std::vector<std::uint8_t> painted = screen_copy();
    BlockPtr saved = toolkit::make_block(320, 200);
    // nullptr stands for the screen as source or destination. Corners 0,0 to 319,199 copy the
    // whole surface.
    toolkit::copy_region(0, 0, 319, 199, nullptr, 0, 0, saved.get());
    EXPECT_EQ(std::vector<std::uint8_t>(saved->pixel_span().begin(), saved->pixel_span().end()), painted);

    toolkit::clear_surface(0);
    toolkit::copy_region(0, 0, 319, 199, saved.get(), 0, 0, nullptr);
    EXPECT_EQ(screen_copy(), painted);
}

TEST_F(VideoTest, CopyRegionIsClippedAndLeavesTheCurrentSurfaceAlone) {
    paint_screen_pattern();
    BlockPtr b = toolkit::make_block(320, 200);
    BlockPtr other = toolkit::make_block(320, 200);
    toolkit::set_surface(other.get());
    toolkit::set_clip(10, 10, 19, 19);
    // The copy lands only inside the window 10..19. The current surface must be left alone: still
    // other, and still all zero.
    toolkit::copy_region(0, 0, 319, 199, nullptr, 0, 0, b.get());
    for (int y = 0; y < screen_height; ++y)
        for (int x = 0; x < screen_width; ++x) {
            const bool inside = x >= 10 && x <= 19 && y >= 10 && y <= 19;
            ASSERT_EQ(b->pixels()[y * 320 + x], inside ? screen_at(x, y) : 0) << x << "," << y;
        }
    EXPECT_EQ(std::count(other->pixel_span().begin(), other->pixel_span().end(), 0), toolkit::screen_bytes);
    EXPECT_EQ(toolkit::video().current_surface, other->pixels());
}

TEST_F(VideoTest, CopyRegionMovesARectangleToAnOffset) {
    BlockPtr source = toolkit::make_block(320, 200);
    for (int i = 0; i < toolkit::screen_bytes; ++i) source->pixels()[i] = std::uint8_t(i % 199 + 1);
    // A 10 x 10 area from 5,6 goes to 100,50, so screen pixel (x, y) takes source pixel (x - 100 +
    // 5, y - 50 + 6).
    toolkit::copy_region(5, 6, 14, 15, source.get(), 100, 50, nullptr);
    for (int y = 40; y < 70; ++y)
        for (int x = 90; x < 120; ++x) {
            const bool inside = x >= 100 && x < 110 && y >= 50 && y < 60;
            const std::uint8_t want = inside ? source->pixels()[(y - 50 + 6) * 320 + (x - 100 + 5)] : 0;
            ASSERT_EQ(screen_at(x, y), want) << x << "," << y;
        }
}

TEST_F(VideoTest, CopyRegionRefusesWhatItCannotCopySafely) {
    paint_screen_pattern();
    BlockPtr small = patterned_block(64, 64);
    BlockPtr dest = toolkit::make_block(320, 200);
    BlockPtr small_dest = toolkit::make_block(64, 64);
    // Each of these calls must write nothing: a source that is not full-screen, a first corner off
    // the screen, or a destination too small for the area.
    toolkit::copy_region(0, 0, 63, 63, small.get(), 0, 0, dest.get());      // source not a Surface
    toolkit::copy_region(-1, 0, 10, 10, nullptr, 0, 0, dest.get());         // first corner off the screen
    toolkit::copy_region(0, 200, 10, 210, nullptr, 0, 0, dest.get());
    EXPECT_EQ(std::count(dest->pixel_span().begin(), dest->pixel_span().end(), 0), toolkit::screen_bytes);
    toolkit::copy_region(0, 0, 319, 199, nullptr, 0, 0, small_dest.get());  // destination too small
    EXPECT_EQ(std::count(small_dest->pixel_span().begin(), small_dest->pixel_span().end(), 0), 64 * 64);

    // A second corner beyond the edge copies up to the edge only.
    toolkit::copy_region(300, 190, 400, 300, nullptr, 0, 0, dest.get());
    EXPECT_EQ(dest->pixels()[9 * 320 + 19], screen_at(319, 199));
    EXPECT_EQ(dest->pixels()[9 * 320 + 20], 0);
    EXPECT_EQ(dest->pixels()[10 * 320 + 0], 0);
}

TEST_F(VideoTest, CopyRegionWithinTheScreenCopiesEachRowWhole) {
    paint_screen_pattern();
    const std::vector<std::uint8_t> before = screen_copy();
    // Source and destination overlap, shifted one pixel right. A left-to-right copy one pixel at a
    // time would spread before[0] across the row. Copying the row whole gives the original row
    // shifted, with pixel 0 unchanged.
    toolkit::copy_region(0, 0, 99, 0, nullptr, 1, 0, nullptr);
    for (int x = 1; x <= 100; ++x) ASSERT_EQ(screen_at(x, 0), before[x - 1]) << x;
    EXPECT_EQ(screen_at(0, 0), before[0]);
}

TEST_F(VideoTest, ClearSurfaceIgnoresTheWindowAndTheCurrentColour) {
    toolkit::set_clip(10, 10, 20, 20);
    toolkit::set_color(9);
    // Fills every pixel despite the 10..20 window and leaves current_color at 9.
    toolkit::clear_surface(5);
    const std::vector<std::uint8_t> screen = screen_copy();
    EXPECT_EQ(std::count(screen.begin(), screen.end(), 5), toolkit::screen_bytes);
    EXPECT_EQ(toolkit::video().current_color, 9);

    BlockPtr surface = toolkit::make_block(320, 200);
    toolkit::set_surface(surface.get());
    // With a Block as the surface, only that Block is filled and the screen keeps its 5s.
    toolkit::clear_surface(6);
    EXPECT_EQ(std::count(surface->pixel_span().begin(), surface->pixel_span().end(), 6), toolkit::screen_bytes);
    EXPECT_EQ(screen_at(0, 0), 5);
}

}  // namespace
