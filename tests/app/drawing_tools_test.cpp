// Cell shapes, the rubber-band stroke and the press tools of the canvas.
#include "app/drawing_tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/brush.h"
#include "app/editor.h"
#include "app/work_sprite.h"
#include "tests/support/test_platform.h"
#include "toolkit/input.h"
#include "toolkit/video.h"

namespace {

using Cell = std::pair<int, int>;
using Cells = std::vector<Cell>;
using CellSet = std::set<Cell>;

// The sink appends each reported cell to the caller's vector, which it holds by reference and
// which must outlive it.
app::CellSink collect(Cells& out) {
    return [&out](std::int16_t x, std::int16_t y) { out.emplace_back(x, y); };
}

// Cells are kept in the order line_cells reports them, so the tables below check the direction of
// travel and not just the set of cells.
Cells line(int x1, int y1, int x2, int y2) {
    Cells out;
    app::line_cells(static_cast<std::int16_t>(x1), static_cast<std::int16_t>(y1), static_cast<std::int16_t>(x2),
                    static_cast<std::int16_t>(y2), collect(out));
    return out;
}

// A set is compared, so neither the order of the cells nor whether circle_cells reports one twice
// matters.
CellSet circle(int cx, int cy, int r, bool filled) {
    Cells out;
    app::circle_cells(static_cast<std::int16_t>(cx), static_cast<std::int16_t>(cy), static_cast<std::int16_t>(r),
                      filled, collect(out));
    return {out.begin(), out.end()};
}

// One cell comes per step along the longer axis, starting at the first end: from 0,0 to 3,1 there
// are four steps and y moves once, halfway. Swapping the ends reverses the list exactly.
TEST(CellShapes, LinesStepByCount) {
    const struct {
        int x1, y1, x2, y2;
        Cells cells;
    } cases[] = {
        {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {3, 1, 0, 0, {{3, 1}, {2, 1}, {1, 0}, {0, 0}}},
        {5, 5, 5, 5, {{5, 5}}},
        {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        // Cells at negative coordinates are skipped, the rest of the line is not.
        {-2, 0, 1, 0, {{0, 0}, {1, 0}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(line(c.x1, c.y1, c.x2, c.y2), c.cells) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
}

// Every end point in the 21 x 21 square around 10,10 is tried: a line to 20,13 must have max(10,
// 3) + 1 = 11 cells, end on 20,13, and move at most one cell on each axis between neighbours.
TEST(CellShapes, LinesAreUnbrokenAndEndOnTheirLastCellInEveryDirection) {
    for (int x2 = 0; x2 <= 20; ++x2)
        for (int y2 = 0; y2 <= 20; ++y2) {
            const Cells cells = line(10, 10, x2, y2);
            ASSERT_EQ(cells.size(), std::size_t(std::max(std::abs(x2 - 10), std::abs(y2 - 10)) + 1));
            EXPECT_EQ(cells.back(), Cell(x2, y2));
            for (std::size_t i = 1; i < cells.size(); ++i) {
                EXPECT_LE(std::abs(cells[i].first - cells[i - 1].first), 1);
                EXPECT_LE(std::abs(cells[i].second - cells[i - 1].second), 1);
            }
        }
}

// Radius 0 is the centre alone, radius 1 the four neighbours plus the centre, radius 2 a ring of
// sixteen cells around 5,5.
TEST(CellShapes, CircleOutlines) {
    const struct {
        int r;
        CellSet cells;
    } cases[] = {
        {0, {{5, 5}}},
        // The closing step paints the centre, never a diagonal.
        {1, {{6, 5}, {4, 5}, {5, 6}, {5, 4}, {5, 5}}},
        {2,
         {{3, 4}, {3, 5}, {3, 6}, {7, 4}, {7, 5}, {7, 6}, {4, 3}, {5, 3}, {6, 3}, {4, 7}, {5, 7}, {6, 7},
          {4, 4}, {6, 4}, {4, 6}, {6, 6}}},
    };
    for (const auto& c : cases) EXPECT_EQ(circle(5, 5, c.r, false), c.cells) << "radius " << c.r;
}

TEST(CellShapes, FilledCircleIsRowsThatCoverItsOutline) {
    CellSet expected;
    // Each row is y, first x and last x, so the radius-2 disc holds 3 + 5 + 5 + 5 + 3 = 21 cells.
    const int rows[][3] = {{3, 4, 6}, {4, 3, 7}, {5, 3, 7}, {6, 3, 7}, {7, 4, 6}};
    for (const auto& r : rows)
        for (int x = r[1]; x <= r[2]; ++x) expected.emplace(x, r[0]);
    const CellSet filled = circle(5, 5, 2, true);
    EXPECT_EQ(filled, expected);
    const CellSet outline = circle(5, 5, 2, false);
    // std::includes needs both ranges sorted the same way, which two std::set of pairs are.
    EXPECT_TRUE(std::includes(filled.begin(), filled.end(), outline.begin(), outline.end()));
}

// The editor's state on a headless screen, with helpers to drive strokes and to read the
// canvas and the preview back.
class DrawingTools : public ::testing::Test {
protected:
    // Tests that need input call start again with their own script, which replaces this empty one.
    void SetUp() override { start(""); }

    // The test platform is set up with the script first, then the editor, work sprite and brush
    // are reset, and the canvas is drawn on a fresh 320 x 200 back screen.
    void start(const std::string& script) {
        testing_support::use_test_platform(script);
        app::reset_editor();
        app::reset_work_sprite();
        app::reset_brush();
        app::editor().back_screen = toolkit::make_block(320, 200);
        app::redraw_canvas();
    }

    static app::WorkSprite& w() { return app::work_sprite(); }

    // Frame corners are image columns and rows counted from 1; the views are redrawn so the screen
    // follows the new frame.
    static void set_frame(int left, int top, int right, int bottom) {
        w().frame_left = static_cast<std::int16_t>(left);
        w().frame_top = static_cast<std::int16_t>(top);
        w().frame_right = static_cast<std::int16_t>(right);
        w().frame_bottom = static_cast<std::int16_t>(bottom);
        show_image();
    }

    // The work image is stored column by column: pixel x,y sits at x * 64 + y, so 2,3 is entry
    // 131.
    static std::uint8_t& pixel(int x, int y) { return w().work_image[std::size_t(x) * 64 + std::size_t(y)]; }
    // Cells count from 0 inside the frame: with frame_left 9, cell column 0 is image column 8.
    static std::uint8_t cell(int cx, int cy) { return pixel(cx + w().frame_left - 1, cy + w().frame_top - 1); }
    static std::uint8_t screen(int x, int y) { return toolkit::screen_pixels()[y * 320 + x]; }

    // The preview and the canvas drawn from the work image.
    static void show_image() {
        // The preview shows the 64 x 64 image one screen pixel per image pixel, with its top left
        // at 236,2.
        for (int x = 0; x < 64; ++x)
            for (int y = 0; y < 64; ++y) {
                toolkit::set_color(pixel(x, y));
                toolkit::put_pixel(static_cast<std::int16_t>(236 + x), static_cast<std::int16_t>(2 + y));
            }
        app::redraw_canvas();
    }

    // Every preview pixel and every pixel of every canvas cell shows the work image.
    static void expect_views_match_image() {
        for (int x = 0; x < 64; ++x)
            for (int y = 0; y < 64; ++y) ASSERT_EQ(screen(236 + x, 2 + y), pixel(x, y)) << "preview " << x << "," << y;
        const int z = w().zoom;
        // Canvas cell cx,cy covers a zoom x zoom block of screen pixels starting at 2 + cx * zoom,
        // 2 + cy * zoom.
        for (int cx = 0; cx < app::frame_width(); ++cx)
            for (int cy = 0; cy < app::frame_height(); ++cy)
                for (int i = 0; i < z; ++i)
                    for (int j = 0; j < z; ++j)
                        ASSERT_EQ(screen(2 + cx * z + i, 2 + cy * z + j), cell(cx, cy)) << "canvas " << cx << "," << cy;
    }

    // The screen position of the middle of a cell.
    static int at(int c) { return 2 + c * w().zoom + w().zoom / 2; }

    // The script moves to the middle of the first cell, presses the button, moves to the middle of
    // the second and releases. at() reads the zoom when the script is built, so the positions fit
    // only if the zoom is the same when it runs.
    static std::string drag(int x1, int y1, int x2, int y2, const char* button = "left") {
        return "move " + std::to_string(at(x1)) + " " + std::to_string(at(y1)) + "\ndown " + button + "\nmove " +
               std::to_string(at(x2)) + " " + std::to_string(at(y2)) + "\nup\n";
    }

    // Runs a tool as the dispatcher does for a press over the canvas.
    static void press_tool(std::int16_t tool) {
        auto& e = app::editor();
        // Polling continues until some button is down, so the tool starts with the press already
        // seen.
        do toolkit::mouse_poll();
        while (toolkit::mouse().mouse_buttons == 0);
        // A button value that is neither left nor right alone leaves pen_color as it was.
        if (toolkit::mouse().mouse_buttons == app::left_button) e.pen_color = e.left_color;
        if (toolkit::mouse().mouse_buttons == app::right_button) e.pen_color = e.right_color;
        app::run_drawing_tool(tool);
    }

    // Every frame cell whose pixel is not 0 counts as painted.
    CellSet painted_cells() const {
        CellSet out;
        for (int cx = 0; cx < app::frame_width(); ++cx)
            for (int cy = 0; cy < app::frame_height(); ++cy)
                if (cell(cx, cy) != 0) out.emplace(cx, cy);
        return out;
    }
};

TEST_F(DrawingTools, FilledCircleOutsideTheFrameStillFillsTheFrameInsideTheDisc) {
    set_frame(1, 1, 8, 8);
    app::editor().pen_color = 7;
    CellSet inside;
    Cells outline;
    // The cell coordinates are clipped to 0..7, the eight cells each way of the frame 1..8.
    app::circle_cells(10, 12, 30, true, [&](std::int16_t x, std::int16_t y) {
        if (x >= 0 && y >= 0 && x < 8 && y < 8) inside.emplace(x, y);
    });
    app::circle_cells(10, 12, 30, false, [&](std::int16_t x, std::int16_t y) {
        if (x >= 0 && y >= 0 && x < 8 && y < 8) outline.emplace_back(x, y);
    });
    // The disc centred at 10,12 with radius 30 covers all 64 frame cells while no outline cell
    // falls in the frame, so any painting must come from the fill.
    ASSERT_TRUE(outline.empty());
    ASSERT_EQ(inside.size(), 64u);
    app::cell_circle(10, 12, 30, app::CellMode::store, true);
    EXPECT_EQ(painted_cells(), inside);
    for (const auto& [x, y] : inside) EXPECT_EQ(cell(x, y), 7);
    expect_views_match_image();
}

TEST_F(DrawingTools, FilledRectangleAndReplaceColourIgnoreTheDragDirection) {
    // Each tool runs once dragging from 2,3 to 9,7 and once from 9,7 back to 2,3, and the two sets
    // of colour-9 pixels must agree.
    for (const std::int16_t tool : {app::tool_filled_rectangle, app::tool_replace_color}) {
        CellSet results[2];
        for (int backwards = 0; backwards < 2; ++backwards) {
            // The replace does not care which button drew the rectangle.
            const char* button = backwards && tool == app::tool_replace_color ? "right" : "left";
            const std::string stroke = backwards ? drag(9, 7, 2, 3, button) : drag(2, 3, 9, 7);
            start(stroke);
            auto& e = app::editor();
            e.left_color = 9;
            e.right_color = 4;
            // Stripes of the right colour and of another, to see which cells the replace takes.
            for (int x = 0; x < 64; ++x)
                for (int y = 0; y < 64; ++y) pixel(x, y) = x % 2 ? 4 : 5;
            show_image();
            press_tool(tool);
            for (int x = 0; x < 64; ++x)
                for (int y = 0; y < 64; ++y)
                    if (pixel(x, y) == 9) results[backwards].emplace(x, y);
            expect_views_match_image();
            if (tool == app::tool_replace_color) {
                // Even when the right button drew the rectangle, the pen ends as the left colour
                // 9.
                EXPECT_EQ(e.pen_color, 9);
            }
        }
        // The rectangle spans 8 columns (2..9) by 5 rows (3..7), 40 cells; the replace takes only
        // the four odd columns among them, 20 cells.
        const std::size_t expected = tool == app::tool_filled_rectangle ? 8 * 5 : 4 * 5;
        EXPECT_EQ(results[0].size(), expected) << "tool " << tool;
        EXPECT_EQ(results[0], results[1]) << "tool " << tool;
    }
}

TEST_F(DrawingTools, RubberBandIsErasedFromTheImageSoEarlierPaintSurvives) {
    // The band passes over a painted cell and along the whole row before the pointer settles.
    start("move 3 23\ndown\nmove 121 23\nmove 61 23\nmove 3 3\nup\n");
    app::editor().pen_color = 7;
    app::plot_cell(10, 10, app::CellMode::store);
    press_tool(app::tool_line);
    EXPECT_EQ(painted_cells(), (CellSet{{0, 10}, {0, 9}, {0, 8}, {0, 7}, {0, 6}, {0, 5}, {0, 4}, {0, 3}, {0, 2},
                                        {0, 1}, {0, 0}, {10, 10}}));
    expect_views_match_image();
}

TEST_F(DrawingTools, StrokesWithoutMovingPaintTheirCentreCell) {
    for (const std::int16_t tool : {app::tool_line, app::tool_rectangle, app::tool_circle, app::tool_filled_circle}) {
        // The circle's radius counts only the horizontal distance.
        start(tool >= app::tool_circle ? drag(5, 5, 5, 30) : drag(5, 5, 5, 5));
        app::editor().left_color = 3;
        press_tool(tool);
        EXPECT_EQ(painted_cells(), (CellSet{{5, 5}})) << "tool " << tool;
        expect_views_match_image();
    }
}

TEST_F(DrawingTools, SprayAtTheCornerGathersOnRowAndColumnZero) {
    // Seeding the generator makes the 600 sprays repeat on every run.
    std::srand(1);
    int column_hits[3] = {};
    app::editor().pen_color = 2;
    // Screen 2,2 is the top left pixel of cell 0,0, so each spray must land in one cell within two
    // of the corner.
    toolkit::mouse().mouse_x = 2;
    toolkit::mouse().mouse_y = 2;
    for (int i = 0; i < 600; ++i) {
        w().work_image.fill(0);
        app::spray_cell();
        const CellSet cells = painted_cells();
        ASSERT_EQ(cells.size(), 1u);
        const auto [x, y] = *cells.begin();
        ASSERT_LE(x, 2);
        ASSERT_LE(y, 2);
        ++column_hits[x];
    }
    // Column 0 must take more hits than columns 1 and 2 together, while both of those are still
    // hit.
    EXPECT_GT(column_hits[0], column_hits[1] + column_hits[2]);
    EXPECT_GT(column_hits[1], 0);
    EXPECT_GT(column_hits[2], 0);
}

TEST_F(DrawingTools, FillStaysInsideTheFrame) {
    // A ring of colour 3 inside a frame whose outside is the same colour as the region.
    start("move 4 4\ndown\nup\n");
    // The ring of colour 3 runs along image rows and columns 10 and 14; its inside and everything
    // else hold 0.
    for (int i = 10; i <= 14; ++i) pixel(i, 10) = pixel(i, 14) = pixel(10, i) = pixel(14, i) = 3;
    // Frame 9..20 covers image pixels 8..19, 144 pixels in all.
    set_frame(9, 9, 20, 20);
    const auto before = w().work_image;
    app::editor().left_color = 6;
    press_tool(app::tool_fill);
    int changed = 0;
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 64; ++y) {
            const bool in_frame = x >= 8 && x <= 19 && y >= 8 && y <= 19;
            const bool in_ring = x >= 10 && x <= 14 && y >= 10 && y <= 14;
            // Inside the frame every pixel outside the 5 x 5 block of the ring becomes 6; the ring
            // and the pixels it encloses keep their old value, as does everything outside the
            // frame.
            const std::uint8_t expected = in_frame && !in_ring ? 6 : before[std::size_t(x) * 64 + std::size_t(y)];
            EXPECT_EQ(pixel(x, y), expected) << x << "," << y;
            changed += pixel(x, y) != before[std::size_t(x) * 64 + std::size_t(y)];
        }
    // 144 frame pixels less the 25 of the ring block gives 119 changed pixels.
    EXPECT_EQ(changed, 144 - 25);
    app::erase_frame_outline();
    expect_views_match_image();
}

TEST_F(DrawingTools, PickTakesTheCellColourForThePressingButton) {
    for (const char* button : {"left", "right"}) {
        start(std::string("move 12 20\ndown ") + button + "\nup\n");
        pixel(5, 9) = 77;
        show_image();
        press_tool(app::tool_pick_color);
        const auto& e = app::editor();
        const bool left = std::string(button) == "left";
        // The pressing button's colour takes 77; the other keeps its reset value, 0 for left and 1
        // for right.
        EXPECT_EQ(left ? e.left_color : e.right_color, 77) << button;
        EXPECT_EQ(left ? e.right_color : e.left_color, left ? 0 : 1) << button;
    }
}

TEST_F(DrawingTools, StampNeedsABrushOfAtLeastTwoByTwoCells) {
    start("move 40 40\ndown\nup\n");
    // With brush_dy 0 the brush is less than two cells high, so the stamp must leave the image as
    // it was and sound no tone.
    app::brush_state().brush_dx = 3;
    app::brush_state().brush_dy = 0;
    app::brush_state().brush.fill(5);
    app::brush_state().brush_zoom = 2;
    const auto before = w().work_image;
    press_tool(app::tool_stamp_brush);
    EXPECT_EQ(w().work_image, before);
    EXPECT_EQ(testing_support::tone_log(), "");
}

}  // namespace
