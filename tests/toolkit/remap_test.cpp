/*
 * Tests remap_block, which recolours a block, or the whole screen, from one palette to the nearest
 * colours of another. It also tests resize_block, which draws a block stretched or shrunk into a
 * rectangle given by two corners and cut to the clipping window. Each test installs a fresh test
 * platform and reads the screen back through screen_pixels. Blocks filled by numbered_block give
 * each pixel a nonzero value tied to its position, so a drawn screen pixel minus one names its
 * source, while 0 and 255 serve as background.
 */
#include "toolkit/remap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "tests/support/test_platform.h"
#include "toolkit/video.h"

namespace {

using toolkit::BlockPtr;
using toolkit::Palette;
using toolkit::screen_bytes;
using toolkit::screen_height;
using toolkit::screen_width;

struct Rgb {
    std::uint8_t r, g, b;
};

void set_entry(Palette& palette, int index, Rgb c) {
    palette[3 * index] = c.r;
    palette[3 * index + 1] = c.g;
    palette[3 * index + 2] = c.b;
}

// 256 different colours.
Palette distinct_palette() {
    // Red runs through 0..63 with i % 64 and green rises by 16 for every 64 entries, so no two of
    // the 256 entries match.
    Palette p{};
    for (int i = 0; i < 256; ++i)
        set_entry(p, i, {std::uint8_t(i % 64), std::uint8_t(i / 64 * 16 + 3), std::uint8_t(i * 7 % 64)});
    return p;
}

BlockPtr every_colour_block() {
    BlockPtr b = toolkit::make_block(16, 16);
    // 16 x 16 = 256 pixels, with pixel i holding colour i.
    for (int i = 0; i < 256; ++i) b->pixels()[i] = std::uint8_t(i);
    return b;
}

// Pixel (x, y) holds 1 + x + y * width, so a drawn pixel names its source.
BlockPtr numbered_block(int width, int height) {
    BlockPtr b = toolkit::make_block(width, height);
    // The values repeat after 250 pixels, so only blocks smaller than that name each pixel
    // uniquely; none is 0, the value of a cleared screen.
    for (int i = 0; i < width * height; ++i) b->pixels()[i] = std::uint8_t(1 + i % 250);
    return b;
}

class RemapTest : public ::testing::Test {
protected:
    void SetUp() override { testing_support::use_test_platform(); }
    // Index into row-major screen memory, screen_width bytes per row.
    static std::uint8_t screen_at(int x, int y) { return toolkit::screen_pixels()[y * screen_width + x]; }
    static std::vector<std::uint8_t> screen_copy() {
        return {toolkit::screen_pixels(), toolkit::screen_pixels() + screen_bytes};
    }
};

// ---------------------------------------------------------------- remap_block

TEST_F(RemapTest, RemapOntoTheSamePaletteFoldsOnlyRepeatedColours) {
    Palette p = distinct_palette();
    set_entry(p, 200, {p[21], p[22], p[23]});  // entry 7 again
    set_entry(p, 255, {p[0], p[1], p[2]});     // entry 0 again
    BlockPtr b = every_colour_block();
    // With the same palette as source and target, every colour finds itself except the copies,
    // which go to the lower index with the same colour: 200 to 7 and 255 to 0.
    toolkit::remap_block(p, b.get(), p);
    for (int i = 0; i < 256; ++i) {
        const int want = i == 200 ? 7 : i == 255 ? 0 : i;
        EXPECT_EQ(b->pixels()[i], want) << "colour " << i;
    }
    EXPECT_EQ(b->width(), 16);
    EXPECT_EQ(b->height(), 16);
}

TEST_F(RemapTest, NearestColourIsBySumOfDifferencesWithTiesToTheLowestIndex) {
    struct Candidate {
        int index;
        Rgb color;
    };
    struct Case {
        const char* name;
        Rgb from;
        std::vector<Candidate> to;  // every other entry is white, far from all of them
        int want;
    };
    // In the first case indices 5 and 3 are both 2 away, so 3 wins; in the sum case 3 + 3 = 6
    // loses to 5, although the squares would give 18 against 25.
    const Case cases[] = {
        {"equal distances", {10, 10, 10}, {{5, {12, 10, 10}}, {3, {10, 8, 10}}}, 3},
        {"a later candidate strictly closer", {10, 10, 10}, {{3, {12, 10, 10}}, {200, {10, 10, 11}}}, 200},
        {"sum, not squares", {0, 0, 0}, {{1, {3, 3, 0}}, {2, {5, 0, 0}}}, 2},
        {"exact match high up", {20, 30, 40}, {{10, {20, 30, 41}}, {254, {20, 30, 40}}}, 254},
        {"all equal", {63, 63, 63}, {}, 0},
    };
    for (const Case& c : cases) {
        // Only entry 7 of the source matters, since the block is a single pixel of colour 7.
        Palette from{};
        set_entry(from, 7, c.from);
        Palette to;
        to.fill(63);
        for (const Candidate& candidate : c.to) set_entry(to, candidate.index, candidate.color);
        BlockPtr b = toolkit::make_block(1, 1);
        b->pixels()[0] = 7;
        toolkit::remap_block(from, b.get(), to);
        EXPECT_EQ(b->pixels()[0], c.want) << c.name;
    }
}

TEST_F(RemapTest, NoTargetRemapsTheWholeScreenWhateverTheWindow) {
    const Palette from = distinct_palette();
    Palette reversed;
    // Entry j of reversed is entry 255 - j of from, so each pixel value v remaps to 255 - v.
    for (int j = 0; j < 256; ++j) set_entry(reversed, j, {from[3 * (255 - j)], from[3 * (255 - j) + 1], from[3 * (255 - j) + 2]});
    std::uint8_t* screen = toolkit::screen_pixels();
    for (int i = 0; i < screen_bytes; ++i) screen[i] = std::uint8_t(i * 31 % 256);
    // A small window is set to show that the screen remap ignores it.
    toolkit::set_clip(10, 10, 20, 20);
    toolkit::remap_block(from, nullptr, reversed);
    for (int i = 0; i < screen_bytes; ++i) ASSERT_EQ(screen[i], 255 - i * 31 % 256) << i;
}

TEST_F(RemapTest, EmptyBlockRemapsNothing) {
    BlockPtr empty = toolkit::make_block(0, 5);
    const Palette p = distinct_palette();
    toolkit::remap_block(p, empty.get(), p);
    // A width of 0 leaves no pixels, and the height stays as made.
    EXPECT_EQ(empty->pixel_count(), 0u);
    EXPECT_EQ(empty->height(), 5);
}

// ---------------------------------------------------------------- resize_block

TEST_F(RemapTest, ResizedRowsRepeatOrSkipColumns) {
    struct Case {
        int block_width;
        int drawn_width;
        std::vector<int> columns;  // the source column of each destination column
    };
    // Doubling repeats each column twice and halving takes every other; 3 shrunk to 2 keeps the
    // first and the last column.
    const Case cases[] = {
        {4, 8, {0, 0, 1, 1, 2, 2, 3, 3}},
        {4, 6, {0, 0, 1, 2, 2, 3}},
        {4, 10, {0, 0, 0, 1, 1, 2, 2, 2, 3, 3}},
        {8, 4, {0, 2, 4, 6}},
        {3, 2, {0, 2}},
        {4, 1, {0}},
    };
    for (const Case& c : cases) {
        toolkit::clear_surface(255);
        BlockPtr b = numbered_block(c.block_width, 1);
        // The destination row spans drawn_width columns from x 20 on row 30.
        toolkit::resize_block(20, 30, std::int16_t(20 + c.drawn_width - 1), 30, b.get());
        std::vector<int> columns;
        // Subtracting 1 turns each drawn value back into its source column.
        for (int x = 20; x < 20 + c.drawn_width; ++x) columns.push_back(screen_at(x, 30) - 1);
        EXPECT_EQ(columns, c.columns) << c.block_width << " drawn " << c.drawn_width;
        // The pixels left of, right of and below the drawn row keep the cleared 255.
        EXPECT_EQ(screen_at(19, 30), 255);
        EXPECT_EQ(screen_at(20 + c.drawn_width, 30), 255);
        EXPECT_EQ(screen_at(20, 31), 255);
    }
}

TEST_F(RemapTest, RatioIsTruncatedAsSinglePrecisionComputesIt) {
    // 163 / 10 x 2000 is 32600 exactly, but in single precision it comes to 32599.99, which
    // truncates to 32599 and moves column 81 on to source column 5.
    BlockPtr b = numbered_block(10, 1);
    toolkit::resize_block(0, 0, 162, 0, b.get());
    // Columns up to 80 still read source 4, and the last column, 162, reads the last source
    // column, 9.
    EXPECT_EQ(screen_at(80, 0) - 1, 4);
    EXPECT_EQ(screen_at(81, 0) - 1, 5);
    EXPECT_EQ(screen_at(162, 0) - 1, 9);
}

TEST_F(RemapTest, ResizedBlockFillsTheRectangleInBothDirections) {
    BlockPtr b = numbered_block(4, 4);
    // Corners given bottom-right first still fill 100..107 x 50..57, 8 x 8 from 4 x 4, so each
    // source pixel covers 2 x 2.
    toolkit::resize_block(107, 57, 100, 50, b.get());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(screen_at(100 + x, 50 + y), b->pixels()[y / 2 * 4 + x / 2]) << x << "," << y;
    // Nothing is drawn below row 57 or right of column 107.
    EXPECT_EQ(screen_at(100, 58), 0);
    EXPECT_EQ(screen_at(108, 50), 0);

    // Rows shrink by the same rule as columns.
    toolkit::clear_surface(0);
    BlockPtr tall = numbered_block(3, 8);
    // 8 rows shrink to the 4 rows 10 to 13, which take source rows 0, 2, 4 and 6.
    toolkit::resize_block(10, 10, 12, 13, tall.get());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(screen_at(10 + x, 10 + y), tall->pixels()[2 * y * 3 + x]) << x << "," << y;
}

TEST_F(RemapTest, SameSizeDrawsAsAnOpaquePutBlock) {
    BlockPtr b = numbered_block(7, 5);
    // The zero pixels show that resize draws them rather than skipping them.
    b->pixels()[3] = 0;
    b->pixels()[20] = 0;
    // The window ends at x 52 and cuts the 7-wide block placed at 50, so clipping is compared too.
    toolkit::set_clip(0, 0, 52, 199);
    toolkit::clear_surface(9);
    // The reference drawing comes from put_block with 0 as its last argument.
    toolkit::put_block(50, 60, b.get(), 0);
    const std::vector<std::uint8_t> want = screen_copy();
    // Both corner orders give the same rectangle.
    for (const auto& corners : {std::array<std::int16_t, 4>{50, 60, 56, 64}, {56, 64, 50, 60}}) {
        toolkit::clear_surface(9);
        toolkit::resize_block(corners[0], corners[1], corners[2], corners[3], b.get());
        EXPECT_EQ(screen_copy(), want);
    }
}

TEST_F(RemapTest, ClippingDoesNotShiftTheSourcePixels) {
    BlockPtr b = numbered_block(5, 3);
    // A 5 x 3 block stretched to 31 x 21 with no clip gives the reference.
    toolkit::resize_block(10, 10, 40, 30, b.get());
    const std::vector<std::uint8_t> whole = screen_copy();

    toolkit::clear_surface(0);
    toolkit::set_clip(20, 15, 35, 25);
    toolkit::resize_block(10, 10, 40, 30, b.get());
    for (int y = 0; y < screen_height; ++y)
        for (int x = 0; x < screen_width; ++x) {
            const bool inside = x >= 20 && x <= 35 && y >= 15 && y <= 25;
            // Inside the window the pixels match the unclipped drawing, so the cut does not
            // restart the source at the window edge.
            ASSERT_EQ(screen_at(x, y), inside ? whole[y * screen_width + x] : 0) << x << "," << y;
        }

    // Hanging off the top-left of the screen shows the same pixels, shifted.
    toolkit::set_clip(0, 0, 319, 199);
    toolkit::clear_surface(0);
    // The rectangle -20..10 x -10..10 has the same 31 x 21 size, so screen (x, y) shows what the
    // reference had at (x + 30, y + 20).
    toolkit::resize_block(-20, -10, 10, 10, b.get());
    for (int y = 0; y <= 10; ++y)
        for (int x = 0; x <= 10; ++x) ASSERT_EQ(screen_at(x, y), whole[(y + 20) * screen_width + x + 30]) << x << "," << y;
}

TEST_F(RemapTest, ResizeDrawsNothingOutsideTheWindowOrWithoutPixels) {
    BlockPtr b = numbered_block(4, 4);
    BlockPtr no_columns = toolkit::make_block(0, 4);
    BlockPtr no_rows = toolkit::make_block(4, 0);
    toolkit::set_clip(0, 0, 99, 99);
    // Rectangles wholly right of or below the 0..99 window, a null block and blocks with no
    // columns or no rows all draw nothing.
    toolkit::resize_block(100, 0, 150, 50, b.get());
    toolkit::resize_block(150, 50, 100, 0, b.get());
    toolkit::resize_block(0, 100, 50, 150, b.get());
    toolkit::resize_block(0, 0, 50, 50, nullptr);
    toolkit::resize_block(0, 0, 50, 50, no_columns.get());
    toolkit::resize_block(0, 0, 50, 50, no_rows.get());
    // A window whose left edge is past its right edge is empty, and it is not swapped into 20..60.
    toolkit::set_clip(60, 0, 20, 99);
    toolkit::resize_block(0, 0, 99, 99, b.get());
    const std::vector<std::uint8_t> screen = screen_copy();
    // The whole screen stays at the 0 the platform started with.
    EXPECT_EQ(std::count(screen.begin(), screen.end(), 0), screen_bytes);
}

TEST_F(RemapTest, ExtremeRatiosStayInsideTheBlock) {
    // Far more source than destination pixels: the ratio truncates to 0 or 1.
    BlockPtr wide = toolkit::make_block(4000, 1);
    wide->pixels()[0] = 66;
    wide->pixels()[2000] = 77;
    wide->pixels()[3999] = 88;
    // 4000 columns go into 1, and that one column takes source column 0.
    toolkit::resize_block(10, 10, 10, 10, wide.get());
    EXPECT_EQ(screen_at(10, 10), wide->pixels()[0]);
    // 4000 columns go into 3: source columns 0, 2000 and 3999, so the last one stays inside the
    // block.
    toolkit::resize_block(10, 11, 12, 11, wide.get());
    EXPECT_EQ(screen_at(10, 11), wide->pixels()[0]);
    EXPECT_EQ(screen_at(11, 11), wide->pixels()[2000]);
    EXPECT_EQ(screen_at(12, 11), wide->pixels()[3999]);

    // A rectangle as large as the coordinates allow: the screen sees source pixel (2, 2).
    BlockPtr b = numbered_block(4, 4);
    // 65536 columns for 4 source columns gives 16384 each; screen column 0 lies 32768 in, which is
    // source column 2, and the rows work out the same.
    toolkit::resize_block(-32768, -32768, 32767, 32767, b.get());
    const std::vector<std::uint8_t> screen = screen_copy();
    EXPECT_EQ(std::count(screen.begin(), screen.end(), b->pixels()[2 * 4 + 2]), screen_bytes);
}

}  // namespace
