// The drawing tools, the brush and the image commands in scripted runs of the editor. After
// each drawing the canvas must show what the preview shows, and a canvas redrawn from the
// work image must look as it did: the three copies of the sprite agree.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/e2e/editor_run.h"

namespace e2e {
namespace {

using std::string;
using std::to_string;
using testing_support::RgbImage;

struct Frame {
    int left = 1, top = 1, right = 64, bottom = 64;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
    int zoom() const { return 128 / std::max(width(), height()); }
};

const Frame full_frame;


// The palette grid: 28 colours a row, 4 pixels each.
int grid_x(int color) { return 3 + 4 * (color % 28); }
int grid_y(int color) { return 134 + 4 * (color / 28); }
string left_color(int c) { return "click " + to_string(grid_x(c)) + " " + to_string(grid_y(c)) + "\n"; }
string right_color(int c) { return "click right " + to_string(grid_x(c)) + " " + to_string(grid_y(c)) + "\n"; }

// The middle of a cell on the screen.
int at(int c, const Frame& f = full_frame) { return 2 + c * f.zoom() + f.zoom() / 2; }

string press(int cx, int cy, const Frame& f = full_frame) {
    return "click " + to_string(at(cx, f)) + " " + to_string(at(cy, f)) + "\n";
}

string drag(int cx1, int cy1, int cx2, int cy2, const Frame& f = full_frame, const string& button = "left") {
    return "drag " + button + " " + to_string(at(cx1, f)) + " " + to_string(at(cy1, f)) + " " + to_string(at(cx2, f)) +
           " " + to_string(at(cy2, f)) + "\n";
}

// A right press in the preview moves the frame's bottom-right corner to it once, and the
// canvas is drawn again from the work image.
string move_frame_corner(const Frame& f) {
    return "click right " + to_string(235 + f.right) + " " + to_string(1 + f.bottom) + "\n";
}

constexpr int red = 3;
constexpr int green = 7;
constexpr int blue = 11;

std::uint32_t color_rgb(const RgbImage& s, int c) { return s.at(grid_x(c), grid_y(c)); }
std::uint32_t canvas_cell(const RgbImage& s, int cx, int cy, const Frame& f) {
    return s.at(2 + cx * f.zoom(), 2 + cy * f.zoom());
}
std::uint32_t preview_pixel(const RgbImage& s, int x, int y) { return s.at(236 + x, 2 + y); }

// Each canvas cell is one colour, the colour of its preview pixel (the frame's border
// pixels in the preview carry the outline and are left out).
void expect_views_agree(const RgbImage& s, const Frame& f) {
    const int z = f.zoom();
    for (int cx = 0; cx < f.width(); ++cx)
        for (int cy = 0; cy < f.height(); ++cy) {
            const std::uint32_t c = canvas_cell(s, cx, cy, f);
            for (int i = 0; i < z; ++i)
                for (int j = 0; j < z; ++j) ASSERT_EQ(s.at(2 + cx * z + i, 2 + cy * z + j), c) << cx << "," << cy;
            const bool border = cx == 0 || cy == 0 || cx == f.width() - 1 || cy == f.height() - 1;
            if (border) continue;
            ASSERT_EQ(preview_pixel(s, f.left - 1 + cx, f.top - 1 + cy), c) << cx << "," << cy;
        }
}

void expect_same_region(const RgbImage& a, const RgbImage& b, int x1, int y1, int x2, int y2) {
    for (int x = x1; x <= x2; ++x)
        for (int y = y1; y <= y2; ++y) ASSERT_EQ(a.at(x, y), b.at(x, y)) << x << "," << y;
}

// The snapshot after the drawing; then the frame's corner set again in place, which redraws
// the canvas from the work image, and a second snapshot; then the sprite stored into its
// slot (taken from the preview) and fetched back, and a third. The stamp reads the buttons
// once more before the dispatch draws the frame outline, so each snapshot waits for the
// main loop. Every frame of these tests has its top-left corner at (1, 1), where a fetch
// puts it.
string check_views(const Frame& f) {
    return "wait 10\nsnapshot a.png\n" + move_frame_corner(f) + "wait 10\nsnapshot b.png\n" +
           "click 170 124\nclick 145 124\nwait 10\nsnapshot c.png\n";
}

// The snapshots of check_views: the views agree, and the work image and the stored sprite
// hold what they show.
RgbImage expect_sprite_consistent(const EditorRun& run, const Frame& f) {
    const RgbImage a = run.snapshot("a.png");
    const RgbImage b = run.snapshot("b.png");
    const RgbImage c = run.snapshot("c.png");
    expect_views_agree(a, f);
    expect_same_region(a, b, 0, 0, 130, 130);
    expect_same_region(a, b, 236, 2, 299, 65);
    expect_same_region(a, c, 0, 0, 130, 130);
    expect_same_region(a, c, 235 + f.left, 1 + f.top, 235 + f.right, 1 + f.bottom);
    return a;
}

struct Paint {
    int cx, cy, color;  // colour 0 is the untouched background
};

void expect_cells(const RgbImage& s, const Frame& f, const std::vector<Paint>& cells) {
    for (const Paint& p : cells)
        EXPECT_EQ(canvas_cell(s, p.cx, p.cy, f), color_rgb(s, p.color)) << "cell " << p.cx << "," << p.cy;
}

int count_tones(const string& log, const string& tone) {
    int n = 0;
    for (auto at = log.find(tone); at != string::npos; at = log.find(tone, at + 1)) ++n;
    return n;
}

TEST(Drawing, EachToolPaintsCanvasPreviewAndWorkImageAlike) {
    const struct {
        const char* name;
        string steps;
        std::vector<Paint> cells;
    } cases[] = {
        {"pencil", tool(0) + press(5, 9), {{5, 9, red}, {6, 9, 0}, {5, 10, 0}}},
        {"line",
         tool(1) + drag(4, 4, 7, 5),
         {{4, 4, red}, {5, 4, red}, {6, 5, red}, {7, 5, red}, {5, 5, 0}, {6, 4, 0}}},
        {"rectangle",
         tool(2) + drag(10, 10, 20, 15),
         {{10, 10, red}, {20, 15, red}, {15, 10, red}, {10, 13, red}, {15, 12, 0}, {21, 15, 0}}},
        {"filled rectangle dragged backwards",
         tool(3) + drag(20, 15, 10, 10),
         {{15, 12, red}, {10, 10, red}, {20, 15, red}, {21, 12, 0}, {15, 16, 0}}},
        {"circle",
         tool(4) + drag(30, 30, 35, 40),
         {{35, 30, red}, {25, 30, red}, {30, 35, red}, {30, 25, red}, {30, 30, 0}, {36, 30, 0}}},
        {"filled circle", tool(5) + drag(30, 30, 35, 40), {{30, 30, red}, {35, 30, red}, {32, 32, red}, {36, 30, 0}}},
        {"fill inside a rectangle",
         tool(2) + drag(10, 10, 20, 15) + left_color(green) + tool(7) + press(15, 12),
         {{15, 12, green}, {11, 11, green}, {19, 14, green}, {10, 10, red}, {5, 5, 0}, {25, 12, 0}}},
        {"fill outside a rectangle",
         tool(2) + drag(10, 10, 20, 15) + left_color(green) + tool(7) + press(40, 40),
         {{40, 40, green}, {5, 5, green}, {15, 12, 0}, {10, 10, red}}},
        {"replace colour",
         tool(3) + drag(2, 2, 9, 9) + left_color(green) + right_color(red) + tool(10) + drag(20, 20, 5, 5),
         {{5, 5, green}, {9, 9, green}, {4, 4, red}, {9, 4, red}, {15, 15, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditorRun run;
        const RunResult r = run.run(string(close_title) + left_color(red) + c.steps + check_views(full_frame) + quit);
        ASSERT_EQ(r.status, 0) << r.error;
        expect_cells(expect_sprite_consistent(run, full_frame), full_frame, c.cells);
    }
}

TEST(Drawing, SprayGathersAroundThePointer) {
    EditorRun run;
    const RunResult r = run.run(string(close_title) + left_color(blue) + tool(6) + "move " + to_string(at(20)) + " " +
                                to_string(at(20)) + "\ndown\nwait 60\nup\n" + check_views(full_frame) + quit);
    ASSERT_EQ(r.status, 0) << r.error;
    const RgbImage s = expect_sprite_consistent(run, full_frame);
    int painted = 0;
    for (int cx = 0; cx < 64; ++cx)
        for (int cy = 0; cy < 64; ++cy) {
            if (canvas_cell(s, cx, cy, full_frame) == color_rgb(s, 0)) continue;
            ++painted;
            EXPECT_TRUE(cx >= 17 && cx <= 22 && cy >= 17 && cy <= 22) << cx << "," << cy;
        }
    EXPECT_GT(painted, 2);
}

TEST(Drawing, PickTakesTheCellColourForTheButton) {
    EditorRun run;
    const RunResult r = run.run(string(close_title) + left_color(red) + tool(0) + press(5, 5) + left_color(green) +
                                tool(11) + "click right " + to_string(at(5)) + " " + to_string(at(5)) +
                                "\nwait 10\nsnapshot a.png\n" + quit);
    ASSERT_EQ(r.status, 0) << r.error;
    const RgbImage s = run.snapshot("a.png");
    // The right colour box, and the left one unchanged.
    EXPECT_EQ(s.at(110, 189), color_rgb(s, red));
    EXPECT_EQ(s.at(29, 189), color_rgb(s, green));
}

TEST(Brush, StampLeavesColourZeroTransparentAndHangsFromThePointer) {
    EditorRun run;
    const RunResult r = run.run(string(close_title) + left_color(red) + tool(2) + drag(4, 4, 7, 7) +
                                left_color(green) + tool(3) + drag(20, 20, 23, 23) + tool(8) + drag(4, 4, 7, 7) +
                                tool(9) + press(23, 23) + check_views(full_frame) + quit);
    ASSERT_EQ(r.status, 0) << r.error;
    // The pointer's cell takes the brush's bottom-right cell; the hollow middle lets the
    // green square show through.
    expect_cells(expect_sprite_consistent(run, full_frame), full_frame,
                 {{20, 20, red}, {23, 23, red}, {21, 20, red}, {20, 22, red}, {21, 21, green}, {22, 22, green},
                  {4, 4, red}, {5, 5, 0}, {24, 24, 0}, {19, 19, 0}});
}

TEST(Brush, StampIsClippedToTheFrame) {
    const Frame small{1, 1, 32, 32};
    EditorRun run;
    const RunResult r =
        run.run(string(close_title) + left_color(red) + tool(2) + drag(4, 4, 7, 7) + move_frame_corner(small) +
                tool(8) + drag(4, 4, 7, 7, small) + tool(9) +
                // The pointer leaves the canvas: only the brush's top-left cells stay inside.
                "drag left " + to_string(at(5, small)) + " " + to_string(at(5, small)) + " " +
                to_string(at(33, small)) + " " + to_string(at(33, small)) + " 12\n" + check_views(small) + quit);
    ASSERT_EQ(r.status, 0) << r.error;
    const RgbImage s = expect_sprite_consistent(run, small);
    expect_cells(s, small, {{30, 30, red}, {31, 30, red}, {30, 31, red}, {31, 31, 0}, {4, 4, red}, {15, 15, 0}});
    // Outside the frame the preview and the canvas border stay as they were.
    for (int x = 32; x < 34; ++x)
        for (int y = 28; y < 34; ++y) EXPECT_EQ(preview_pixel(s, x, y), color_rgb(s, 0)) << x << "," << y;
    EXPECT_EQ(s.at(130, 2 + 30 * small.zoom()), color_rgb(s, 1));
    EXPECT_EQ(count_tones(r.tones, "700 50\n"), 0);
}

TEST(Brush, RefusedAfterTheZoomGrewAndStampedAfterItShrank) {
    const Frame grab_frame{1, 1, 16, 16};    // zoom 8
    const Frame larger_zoom{1, 1, 8, 8};     // zoom 16
    const Frame smaller_zoom{1, 1, 32, 32};  // zoom 4
    EditorRun run;
    const RunResult r = run.run(
        string(close_title) + left_color(red) + tool(2) + drag(1, 1, 4, 4) + move_frame_corner(grab_frame) + tool(8) +
        drag(1, 1, 4, 4, grab_frame) + move_frame_corner(larger_zoom) + "wait 10\nsnapshot before.png\n" + tool(9) +
        press(6, 6, larger_zoom) + "wait 10\nsnapshot refused.png\n" + move_frame_corner(smaller_zoom) +
        press(20, 20, smaller_zoom) + check_views(smaller_zoom) + quit);
    ASSERT_EQ(r.status, 0) << r.error;
    EXPECT_EQ(count_tones(r.tones, "700 50\n"), 1) << r.tones;
    const RgbImage before = run.snapshot("before.png");
    const RgbImage refused = run.snapshot("refused.png");
    expect_same_region(before, refused, 0, 0, 130, 130);
    expect_same_region(before, refused, 236, 2, 299, 65);
    expect_cells(expect_sprite_consistent(run, smaller_zoom), smaller_zoom,
                 {{17, 17, red}, {20, 20, red}, {17, 20, red}, {18, 18, 0}, {21, 21, 0}, {1, 1, red}});
}

TEST(Brush, ASingleColumnBrushIsNeverStamped) {
    EditorRun run;
    const RunResult r = run.run(string(close_title) + left_color(red) + tool(3) + drag(4, 4, 4, 8) + tool(8) +
                                drag(4, 4, 4, 8) + tool(9) + press(30, 30) + check_views(full_frame) + quit);
    ASSERT_EQ(r.status, 0) << r.error;
    expect_cells(expect_sprite_consistent(run, full_frame), full_frame, {{4, 8, red}, {30, 30, 0}, {30, 26, 0}});
    EXPECT_EQ(count_tones(r.tones, "700 50\n"), 0);
}

TEST(ImageCommands, MirrorMovesThePixelAcrossTheWholeImage) {
    EditorRun run;
    const RunResult r = run.run(string(close_title) + left_color(red) + tool(0) + press(5, 10) + tool(13) +
                                check_views(full_frame) + quit);
    ASSERT_EQ(r.status, 0) << r.error;
    expect_cells(expect_sprite_consistent(run, full_frame), full_frame, {{58, 10, red}, {5, 10, 0}});
}

TEST(ImageCommands, SixtyFourShiftsGiveTheImageBack) {
    string shifts;
    for (int i = 1; i < 64; ++i) shifts += "click 305 30\n";
    EditorRun run;
    const RunResult r = run.run(string(close_title) + left_color(red) + tool(1) + drag(3, 10, 20, 14) +
                                "wait 10\nsnapshot original.png\nclick 305 30\n" + check_views(full_frame) + shifts +
                                "wait 10\nsnapshot back.png\n" + quit);
    ASSERT_EQ(r.status, 0) << r.error;
    expect_cells(expect_sprite_consistent(run, full_frame), full_frame, {{2, 10, red}, {19, 14, red}, {20, 14, 0}});
    const RgbImage original = run.snapshot("original.png");
    const RgbImage back = run.snapshot("back.png");
    expect_same_region(original, back, 0, 0, 130, 130);
    expect_same_region(original, back, 236, 2, 299, 65);
}

TEST(ImageCommands, ClearFollowedByUndoRestoresTheImage) {
    EditorRun run;
    const RunResult r = run.run(string(close_title) + left_color(red) + tool(5) + drag(20, 20, 30, 20) +
                                "wait 10\nsnapshot drawn.png\n" + tool(18) + "wait 10\nsnapshot cleared.png\n" +
                                tool(24) + check_views(full_frame) + quit);
    ASSERT_EQ(r.status, 0) << r.error;
    const RgbImage drawn = run.snapshot("drawn.png");
    const RgbImage cleared = run.snapshot("cleared.png");
    for (int cx = 0; cx < 64; ++cx)
        for (int cy = 0; cy < 64; ++cy)
            ASSERT_EQ(canvas_cell(cleared, cx, cy, full_frame), color_rgb(cleared, 0)) << cx << "," << cy;
    const RgbImage undone = expect_sprite_consistent(run, full_frame);
    expect_same_region(drawn, undone, 0, 0, 130, 130);
    expect_same_region(drawn, undone, 236, 2, 299, 65);
}

}  // namespace
}  // namespace e2e
