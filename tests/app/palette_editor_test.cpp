// Blending and copying palette entries: the ramp's arithmetic, the entries it leaves alone,
// and the hardware palette that follows every change.
#include "app/palette_editor.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "app/bank.h"
#include "tests/support/test_platform.h"
#include "toolkit/palette.h"

namespace {

using RGB = std::array<int, 3>;

class PaletteEditor : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::use_test_platform();
        app::reset_bank();
        // A distinct colour in every entry, so that a change anywhere shows.
        for (int i = 0; i < 256; ++i) set(i, {i % 64, (i * 7) % 64, (i * 13) % 64});
        toolkit::set_palette(0, 255, app::bank().palette.data());
    }

    static void set(int i, RGB c) {
        toolkit::set_rgb(static_cast<std::int16_t>(i), static_cast<std::int16_t>(c[0]), static_cast<std::int16_t>(c[1]),
                         static_cast<std::int16_t>(c[2]), app::bank().palette);
    }

    static RGB entry(int i) {
        const auto& p = app::bank().palette;
        return {p[std::size_t(3 * i)], p[std::size_t(3 * i + 1)], p[std::size_t(3 * i + 2)]};
    }

    static toolkit::Palette hardware() {
        toolkit::Palette dac{};
        toolkit::read_palette(0, 255, dac.data());
        return dac;
    }
};

struct BlendCase {
    const char* name;
    int first;
    int last;
    RGB from;
    RGB to;
    std::vector<RGB> between;  // entries first + 1 .. last - 1 afterwards
};

// The divisor counts both ends, so the ramp stops short of the last colour. The steps add
// up in 32-bit floats: over 9 entries from red 3 to 24 the sixth step gives 13.999999, and
// the entry gets 16 where exact arithmetic (or a float sum) would give 17.
const BlendCase blend_cases[] = {
    {"BlackToWhite", 0, 3, {0, 0, 0}, {63, 63, 63}, {{15, 15, 15}, {31, 31, 31}}},
    {"BlackToRed", 0, 3, {0, 0, 0}, {63, 0, 0}, {{15, 0, 0}, {31, 0, 0}}},
    {"DownwardTruncatesTowardZero", 40, 43, {63, 20, 0}, {0, 20, 10}, {{47, 20, 2}, {31, 20, 5}}},
    {"FloatAccumulation",
     10,
     18,
     {3, 0, 63},
     {24, 0, 63},
     {{5, 0, 63}, {7, 0, 63}, {10, 0, 63}, {12, 0, 63}, {14, 0, 63}, {16, 0, 63}, {19, 0, 63}}},
};

TEST_F(PaletteEditor, BlendRampsTheEntriesStrictlyBetween) {
    for (const BlendCase& c : blend_cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        set(c.first, c.from);
        set(c.last, c.to);
        const auto before = app::bank().palette;
        app::blend_colors(static_cast<std::int16_t>(c.first), static_cast<std::int16_t>(c.last));
        EXPECT_EQ(entry(c.first), c.from);
        EXPECT_EQ(entry(c.last), c.to);
        for (int i = c.first + 1; i < c.last; ++i) EXPECT_EQ(entry(i), c.between[std::size_t(i - c.first - 1)]) << i;
        for (int i = 0; i < 256; ++i) {
            if (i >= c.first && i <= c.last) continue;
            ASSERT_EQ(entry(i), (RGB{before[3 * i], before[3 * i + 1], before[3 * i + 2]})) << i;
        }
        EXPECT_EQ(hardware(), app::bank().palette);
    }
}

TEST_F(PaletteEditor, BlendTakesItsEndsInEitherOrder) {
    set(10, {0, 63, 5});
    set(20, {63, 0, 50});
    app::blend_colors(20, 10);
    const auto backwards = app::bank().palette;
    SetUp();
    set(10, {0, 63, 5});
    set(20, {63, 0, 50});
    app::blend_colors(10, 20);
    EXPECT_EQ(app::bank().palette, backwards);
}

TEST_F(PaletteEditor, BlendWithNothingBetweenOrOutsideThePaletteChangesNothing) {
    const auto before = app::bank().palette;
    const std::array<std::int16_t, 2> pairs[] = {{10, 10}, {10, 11}, {11, 10}, {-1, 5}, {5, 256}, {-300, 300}};
    for (const auto& pair : pairs) {
        app::blend_colors(pair[0], pair[1]);
        EXPECT_EQ(app::bank().palette, before) << pair[0] << ".." << pair[1];
    }
}

TEST_F(PaletteEditor, CopyTakesAllThreeComponentsAndReachesTheHardware) {
    set(5, {1, 2, 3});
    app::copy_color(5, 9);
    EXPECT_EQ(entry(9), (RGB{1, 2, 3}));
    EXPECT_EQ(entry(5), (RGB{1, 2, 3}));
    EXPECT_EQ(hardware(), app::bank().palette);

    const auto before = app::bank().palette;
    app::copy_color(-1, 9);
    app::copy_color(9, 256);
    EXPECT_EQ(app::bank().palette, before);
}

}  // namespace
