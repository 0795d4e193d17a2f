// The editor screen as composed at start, the title box, painting, the frame, undo and the
// choice of colours, seen through snapshots of scripted runs.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/editor_run.h"
#include "tests/support/test_platform.h"
#include "toolkit/text.h"
#include "toolkit/video.h"

namespace e2e {
namespace {

using std::string;
using testing_support::RgbImage;

// Where text drawn in style 2 with colours 1 on 0 would set pixels, rendered by the toolkit.
std::vector<bool> text_mask(const char* text) {
    testing_support::use_test_platform();
    toolkit::set_text_fg(1);
    toolkit::set_text_bg(0);
    toolkit::set_text_style(2);
    toolkit::text_out(0, 0, text, nullptr);
    std::vector<bool> mask;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8 * int(std::char_traits<char>::length(text)); ++x) mask.push_back(toolkit::get_pixel(x, y) == 1);
    return mask;
}

// The text shown at (x, y) in colours 1 on 0, as a mask to compare with text_mask.
std::vector<bool> shown_mask(const RgbImage& shot, int x0, int y0, int characters) {
    std::vector<bool> mask;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8 * characters; ++x) {
            const auto c = shot.at(x0 + x, y0 + y);
            EXPECT_TRUE(c == start_color(1) || c == start_color(0)) << "at " << x0 + x << ", " << y0 + y;
            mask.push_back(c == start_color(1));
        }
    return mask;
}

class StartScreen : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        run_ = new EditorRun;
        const RunResult r = run_->run(string("wait 10\nsnapshot title.png\n") + close_title +
                                      "wait 10\nsnapshot start.png\n" + quit);
        ASSERT_EQ(r.status, 0) << r.error;
        shot_ = run_->snapshot("start.png");
    }
    static void TearDownTestSuite() { delete run_; }

    static EditorRun* run_;
    static RgbImage shot_;
};
EditorRun* StartScreen::run_ = nullptr;
RgbImage StartScreen::shot_;

TEST_F(StartScreen, BackgroundIsOneRaisedPanel) {
    EXPECT_EQ(shot_.at(0, 0), start_color(253));
    EXPECT_EQ(shot_.at(0, 199), start_color(253));
    EXPECT_EQ(shot_.at(319, 0), start_color(253));
    EXPECT_EQ(shot_.at(319, 199), start_color(255));
    EXPECT_EQ(shot_.at(160, 199), start_color(255));
    EXPECT_EQ(shot_.at(131, 60), start_color(254));
}

TEST_F(StartScreen, CanvasAndPreviewAreBlackInsideTheirBorders) {
    for (int i = 1; i <= 130; ++i) {
        EXPECT_EQ(shot_.at(i, 1), start_color(1));
        EXPECT_EQ(shot_.at(1, i), start_color(1));
        EXPECT_EQ(shot_.at(130, i), start_color(1));
    }
    EXPECT_EQ(shot_.at(2, 2), start_color(0));
    EXPECT_EQ(shot_.at(129, 129), start_color(0));
    EXPECT_EQ(shot_.at(235, 1), start_color(1));
    EXPECT_EQ(shot_.at(300, 66), start_color(1));
    // No frame outline in the preview until the first action draws it.
    for (int x = 236; x <= 299; ++x) EXPECT_EQ(shot_.at(x, 2), start_color(0));
}

TEST_F(StartScreen, OnlyThePencilIsHighlighted) {
    for (int tool = 0; tool < 30; ++tool) {
        const int left = 133 + 15 * (tool % 6);
        const int top = 4 + 20 * (tool / 6);
        const std::uint32_t expected = start_color(tool == 0 ? 253 : 0);
        // Neighbouring cells share their side columns; the top and bottom rows are their own.
        EXPECT_EQ(shot_.at(left + 8, top), expected) << "tool " << tool;
        EXPECT_EQ(shot_.at(left + 8, top + 16), expected) << "tool " << tool;
    }
    for (int x = 133; x <= 148; ++x) {
        EXPECT_EQ(shot_.at(x, 4), start_color(253));
        EXPECT_EQ(shot_.at(x, 20), start_color(253));
    }
}

TEST_F(StartScreen, SwatchesShowColoursZeroToSixBetweenSingleLines) {
    for (int y = 105; y <= 114; ++y) {
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(shot_.at(134 + 12 * i, y), start_color(253)) << i;
            EXPECT_EQ(shot_.at(135 + 12 * i, y), start_color(i)) << i;
            EXPECT_EQ(shot_.at(145 + 12 * i, y), start_color(i)) << i;
        }
        EXPECT_EQ(shot_.at(218, y), start_color(6));
        EXPECT_EQ(shot_.at(219, y), start_color(253));
    }
}

TEST_F(StartScreen, PaletteGridShowsColoursZeroTo251) {
    for (int j = 0; j < 9; ++j)
        for (int i = 0; i < 28; ++i) EXPECT_EQ(shot_.at(3 + 4 * i, 134 + 4 * j), start_color(28 * j + i)) << i << "," << j;
}

TEST_F(StartScreen, ThumbnailsAreBlackInsideTheirOutlines) {
    for (int x : {119, 185, 251, 317}) EXPECT_EQ(shot_.at(x, 150), start_color(253));
    for (int x : {120, 184, 186, 250, 252, 316}) EXPECT_EQ(shot_.at(x, 150), start_color(0));
}

TEST_F(StartScreen, ReadoutShowsTheFullFrameAndSlotOne) {
    EXPECT_EQ(shown_mask(shot_, 290, 85, 2), text_mask("64"));
    EXPECT_EQ(shown_mask(shot_, 290, 93, 2), text_mask("64"));
    EXPECT_EQ(shown_mask(shot_, 282, 101, 2), text_mask("1 "));
}

TEST_F(StartScreen, ColourBoxesShowLeftOneAndRightZero) {
    EXPECT_EQ(shot_.at(20, 190), start_color(1));
    EXPECT_EQ(shot_.at(100, 190), start_color(0));
    EXPECT_EQ(shown_mask(shot_, 5, 178, 1), text_mask("1"));
    EXPECT_EQ(shown_mask(shot_, 86, 178, 1), text_mask("0"));
}

TEST_F(StartScreen, BottomRightCornerButtonIsSelected) {
    EXPECT_EQ(shot_.at(268, 74), start_color(253));
    EXPECT_EQ(shot_.at(301, 74), start_color(253));
    EXPECT_EQ(shot_.at(234, 74), start_color(0));
    EXPECT_EQ(shot_.at(267, 74), start_color(0));
}

TEST_F(StartScreen, TitleBoxCoversTheScreenUntilPressed) {
    const RgbImage title = run_->snapshot("title.png");
    EXPECT_EQ(title.at(40, 40), start_color(253));
    EXPECT_EQ(title.at(279, 169), start_color(255));
    EXPECT_EQ(title.at(39, 39), start_color(0));
    EXPECT_EQ(title.at(150, 100), start_color(254));
    // Once closed, the screen under it is back: here the black tool panel.
    EXPECT_EQ(shot_.at(150, 100), start_color(0));
}

// Cell (cx, cy) of a canvas at the given zoom, and the preview pixel of image pixel (x, y).
std::uint32_t cell(const RgbImage& shot, int cx, int cy, int zoom) { return shot.at(2 + cx * zoom, 2 + cy * zoom); }
std::uint32_t preview(const RgbImage& shot, int x, int y) { return shot.at(236 + x, 2 + y); }

TEST(Canvas, PencilPaintsWithLeftAndRightColoursAndUndoReturnsToTheSnapshot) {
    EditorRun run;
    const RunResult r = run.run(string(close_title) +
                                "click 15 134\n"        // left colour 3 from the grid
                                "click right 23 134\n"  // right colour 5
                                "click 140 12\n"        // the pencil again: a new snapshot
                                "click 10 10\n"         // cell (4, 4)
                                "click right 20 20\n"   // cell (9, 9)
                                "wait 10\nsnapshot painted.png\n"
                                "click 140 92\n"  // undo
                                "wait 10\nsnapshot undone.png\n" +
                                quit);
    ASSERT_EQ(r.status, 0) << r.error;
    const RgbImage painted = run.snapshot("painted.png");
    EXPECT_EQ(cell(painted, 4, 4, 2), start_color(3));
    EXPECT_EQ(painted.at(11, 11), start_color(3));
    EXPECT_EQ(cell(painted, 9, 9, 2), start_color(5));
    EXPECT_EQ(preview(painted, 4, 4), start_color(3));
    EXPECT_EQ(preview(painted, 9, 9), start_color(5));
    EXPECT_EQ(shown_mask(painted, 5, 178, 1), text_mask("3"));
    EXPECT_EQ(shown_mask(painted, 86, 178, 1), text_mask("5"));

    const RgbImage undone = run.snapshot("undone.png");
    EXPECT_EQ(cell(undone, 4, 4, 2), start_color(0));
    EXPECT_EQ(cell(undone, 9, 9, 2), start_color(0));
    EXPECT_EQ(preview(undone, 4, 4), start_color(0));
}

TEST(Canvas, DraggingTheCornerToThreeByFiveZoomsTo25) {
    EditorRun run;
    const RunResult r = run.run(string(close_title) +
                                "click 100 10\n"  // colour a cell first: cell (49, 4)
                                "drag left 299 65 238 6\n"
                                "wait 10\nsnapshot frame.png\n" +
                                quit);
    ASSERT_EQ(r.status, 0) << r.error;
    const RgbImage shot = run.snapshot("frame.png");
    // The border rectangle (1, 1)-(77, 127); the rest of the canvas area black.
    EXPECT_EQ(shot.at(77, 60), start_color(1));
    EXPECT_EQ(shot.at(40, 127), start_color(1));
    EXPECT_EQ(shot.at(78, 60), start_color(0));
    EXPECT_EQ(shot.at(40, 128), start_color(0));
    EXPECT_EQ(shot.at(130, 130), start_color(0));
    EXPECT_EQ(shown_mask(shot, 290, 85, 2), text_mask("3 "));
    EXPECT_EQ(shown_mask(shot, 290, 93, 2), text_mask("5 "));
    // The frame outline marks (236, 2)-(238, 6) in the preview.
    EXPECT_EQ(shot.at(238, 6), start_color(253));
    EXPECT_EQ(shot.at(239, 6), start_color(0));
}

TEST(Canvas, CornerDragNeverClosesTheFrame) {
    EditorRun run;
    const RunResult r = run.run(string(close_title) + "drag left 299 65 200 0\nwait 10\nsnapshot frame.png\n" + quit);
    ASSERT_EQ(r.status, 0) << r.error;
    const RgbImage shot = run.snapshot("frame.png");
    // The pointer is held one pixel right of and below the fixed corner: a 2 x 2 frame.
    EXPECT_EQ(shown_mask(shot, 290, 85, 2), text_mask("2 "));
    EXPECT_EQ(shown_mask(shot, 290, 93, 2), text_mask("2 "));
}

TEST(Colours, SwatchesSwapAndSharedColumns) {
    EditorRun run;
    const RunResult r = run.run(string(close_title) +
                                "click 175 110\n"  // swatch 3 becomes the left colour
                                "wait 10\nsnapshot swatch.png\n"
                                "click 146 110\n"  // shared by swatches 0 and 1: the right-hand one wins
                                "wait 10\nsnapshot shared.png\n"
                                "click 58 180\n"  // swap
                                "wait 10\nsnapshot swapped.png\n" +
                                quit);
    ASSERT_EQ(r.status, 0) << r.error;
    EXPECT_EQ(run.snapshot("swatch.png").at(20, 190), start_color(3));
    EXPECT_EQ(run.snapshot("shared.png").at(20, 190), start_color(1));
    const RgbImage swapped = run.snapshot("swapped.png");
    EXPECT_EQ(swapped.at(20, 190), start_color(0));
    EXPECT_EQ(swapped.at(100, 190), start_color(1));
}

TEST(Colours, RightPressOnASwatchRechoosesItThroughThePicker) {
    EditorRun run;
    const RunResult r = run.run(string(close_title) +
                                "click right 175 110\n"  // swatch 3: the picker opens
                                "click 31 134\n"         // colour 7 from the grid
                                "wait 10\nsnapshot picked.png\n"
                                "click right 187 110\n"  // swatch 4
                                "click right 31 138\n"   // cancelled with the right button
                                "wait 10\nsnapshot cancelled.png\n" +
                                quit);
    ASSERT_EQ(r.status, 0) << r.error;
    const RgbImage picked = run.snapshot("picked.png");
    EXPECT_EQ(picked.at(175, 110), start_color(7));
    EXPECT_EQ(picked.at(100, 190), start_color(0));  // the right colour is kept
    EXPECT_EQ(run.snapshot("cancelled.png").at(190, 110), start_color(4));
}

TEST(Colours, RightPressOnSharedColumnsPicksForTheLeftHandSwatchOnly) {
    EditorRun run;
    const RunResult r = run.run(string(close_title) +
                                "click 15 134\n"        // left colour 3
                                "click right 146 110\n"  // shared by swatches 0 and 1
                                "click 31 134\n"         // colour 7 for swatch 0
                                "wait 10\nsnapshot shared.png\n" +
                                quit);
    ASSERT_EQ(r.status, 0) << r.error;
    const RgbImage shot = run.snapshot("shared.png");
    EXPECT_EQ(shot.at(140, 110), start_color(7));
    EXPECT_EQ(shot.at(152, 110), start_color(1));
    // The press that ended the picker did not reach swatch 1: the left colour is still 3.
    EXPECT_EQ(shot.at(20, 190), start_color(3));
}

TEST(Colours, GridCornersChooseZeroAnd251) {
    EditorRun run;
    const RunResult r = run.run(string(close_title) + "click 2 133\nclick right 113 168\nwait 10\nsnapshot grid.png\n" + quit);
    ASSERT_EQ(r.status, 0) << r.error;
    const RgbImage shot = run.snapshot("grid.png");
    EXPECT_EQ(shot.at(20, 190), start_color(0));
    EXPECT_EQ(shot.at(100, 190), start_color(251));
}

}  // namespace
}  // namespace e2e
