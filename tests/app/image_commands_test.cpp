// Rotate, mirror, flip, clear and shift on the whole 64 x 64 work image.
#include "app/image_commands.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "app/editor.h"
#include "app/work_sprite.h"
#include "tests/support/test_platform.h"
#include "toolkit/video.h"

namespace {

using Image = std::array<std::uint8_t, 64 * 64>;

// Frame corners as image columns and rows counted from 1, both ends included.
struct Frame {
    int left, top, right, bottom;
};

// The whole image, a small frame at the top left, and frames one cell high and one wide,
// where the canvas has no body to move.
constexpr Frame frames[] = {{1, 1, 64, 64}, {3, 4, 20, 30}, {5, 9, 40, 9}, {64, 2, 64, 50}};

class ImageCommands : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::use_test_platform();
        app::reset_editor();
        app::reset_work_sprite();
        app::editor().back_screen = toolkit::make_block(320, 200);
    }

    static app::WorkSprite& w() { return app::work_sprite(); }
    // Column by column, as in the work image: pixel x,y is entry x * 64 + y.
    static std::uint8_t& pixel(int x, int y) { return w().work_image[std::size_t(x) * 64 + std::size_t(y)]; }
    static std::uint8_t screen(int x, int y) { return toolkit::screen_pixels()[y * 320 + x]; }

    // A different colour at nearly every pixel, so any misplaced row or column shows.
    static void paint_pattern() {
        for (int x = 0; x < 64; ++x)
            for (int y = 0; y < 64; ++y) pixel(x, y) = static_cast<std::uint8_t>(x * 31 + y * 17 + x * y);
    }

    // The frame is set and both the preview and the canvas are drawn from the image, so a command
    // starts with views that agree.
    static void show(const Frame& f) {
        w().frame_left = static_cast<std::int16_t>(f.left);
        w().frame_top = static_cast<std::int16_t>(f.top);
        w().frame_right = static_cast<std::int16_t>(f.right);
        w().frame_bottom = static_cast<std::int16_t>(f.bottom);
        for (int x = 0; x < 64; ++x)
            for (int y = 0; y < 64; ++y) {
                toolkit::set_color(pixel(x, y));
                toolkit::put_pixel(static_cast<std::int16_t>(236 + x), static_cast<std::int16_t>(2 + y));
            }
        app::redraw_canvas();
    }

    static void expect_views_match_image() {
        for (int x = 0; x < 64; ++x)
            for (int y = 0; y < 64; ++y) ASSERT_EQ(screen(236 + x, 2 + y), pixel(x, y)) << "preview " << x << "," << y;
        const int z = w().zoom;
        for (int cx = 0; cx < app::frame_width(); ++cx)
            for (int cy = 0; cy < app::frame_height(); ++cy) {
                const std::uint8_t v = pixel(cx + w().frame_left - 1, cy + w().frame_top - 1);
                for (int i = 0; i < z; ++i)
                    for (int j = 0; j < z; ++j)
                        ASSERT_EQ(screen(2 + cx * z + i, 2 + cy * z + j), v) << "canvas " << cx << "," << cy;
            }
    }
};

TEST_F(ImageCommands, TransformsMoveTheNamedPixels) {
    const struct {
        const char* name;
        void (*transform)();
        int from_x, from_y, to_x, to_y;
    } cases[] = {
        {"mirror", app::mirror_image, 0, 10, 63, 10},
        {"rotate", app::rotate_image, 63, 0, 0, 0},
        {"rotate", app::rotate_image, 0, 0, 0, 63},
        {"flip", app::flip_image, 5, 0, 5, 63},
        {"flip", app::flip_image, 20, 40, 20, 23},
    };
    for (const auto& c : cases) {
        w().work_image.fill(0);
        pixel(c.from_x, c.from_y) = 9;
        show(frames[0]);
        c.transform();
        // The work image is read only after sync_from_preview has run.
        app::sync_from_preview();
        EXPECT_EQ(pixel(c.to_x, c.to_y), 9) << c.name << " " << c.from_x << "," << c.from_y;
        int lit = 0;
        for (auto v : w().work_image) lit += v != 0;
        // Exactly one lit pixel means the transform neither lost nor copied the marked pixel.
        EXPECT_EQ(lit, 1) << c.name;
        expect_views_match_image();
    }
}

TEST_F(ImageCommands, TransformsTurnTheWholeImageWhateverTheFrame) {
    for (const Frame& f : frames) {
        paint_pattern();
        show(f);
        const Image before = w().work_image;
        app::rotate_image();
        app::sync_from_preview();
        for (int x = 0; x < 64; ++x)
            for (int y = 0; y < 64; ++y) ASSERT_EQ(pixel(y, 63 - x), before[std::size_t(x) * 64 + std::size_t(y)]);
        // The canvas shows what the frame holds now.
        expect_views_match_image();
    }
}

// Shifts wrap around: a pixel leaving one edge comes in at the other, and adding 64 before the
// modulo keeps x = 0 with dx = -1 at 63 instead of a negative index.
TEST_F(ImageCommands, OneShiftMovesEveryPixelAndSixtyFourBringItBack) {
    const struct {
        std::int16_t direction;
        int dx, dy;  // where a pixel goes
    } shifts[] = {{app::shift_up, 0, -1}, {app::shift_down, 0, 1}, {app::shift_left, -1, 0}, {app::shift_right, 1, 0}};
    for (const Frame& f : frames)
        for (const auto& s : shifts) {
            SCOPED_TRACE("direction " + std::to_string(s.direction) + ", frame " + std::to_string(f.left) + "," +
                         std::to_string(f.top) + "-" + std::to_string(f.right) + "," + std::to_string(f.bottom));
            paint_pattern();
            show(f);
            const Image original = w().work_image;
            app::shift_image(s.direction);
            for (int x = 0; x < 64; ++x)
                for (int y = 0; y < 64; ++y)
                    ASSERT_EQ(pixel((x + s.dx + 64) % 64, (y + s.dy + 64) % 64),
                              original[std::size_t(x) * 64 + std::size_t(y)]);
            expect_views_match_image();
            // 63 more shifts after the first make 64, one full turn, which must give back the
            // original image without moving the frame.
            for (int i = 1; i < 64; ++i) app::shift_image(s.direction);
            EXPECT_EQ(w().work_image, original);
            expect_views_match_image();
            EXPECT_EQ(w().frame_left, f.left);
            EXPECT_EQ(w().frame_bottom, f.bottom);
        }
}

TEST_F(ImageCommands, ClearFollowedByUndoRestoresTheImage) {
    paint_pattern();
    show(frames[1]);
    const Image before = w().work_image;
    // The undo copy is taken before the clear, so restore_undo brings back the pattern.
    app::save_undo();
    app::clear_image();
    for (auto v : w().work_image) ASSERT_EQ(v, 0);
    expect_views_match_image();
    app::restore_undo();
    // The frame outline is removed from the screen before the views are compared with the image.
    app::erase_frame_outline();
    EXPECT_EQ(w().work_image, before);
    expect_views_match_image();
}

}  // namespace
