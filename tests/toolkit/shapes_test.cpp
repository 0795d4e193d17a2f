/*
 * Tests the shape routines against the test platform's screen: lines, rectangles, bars, bevel
 * boxes, arrows, flood fill and the dissolve copy. Each test draws through the toolkit's current
 * color and clip window, which persist between calls, and reads pixels back with screen_at,
 * points_of or screen_copy. points_of lists pixels row by row, the same order Point compares in,
 * so expected lists are sorted or built in that order. Flood fill is compared with a recursive
 * span fill kept here as the reference, with a breadth-first connected region, and through
 * flood_fill_spans, whose spans must match the reference in order.
 */
#include "toolkit/shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "tests/support/test_platform.h"
#include "toolkit/video.h"

namespace {

using toolkit::BlockPtr;
using toolkit::screen_bytes;
using toolkit::screen_height;
using toolkit::screen_width;

// Screen coordinates; comparison is by row and then column so that sorting yields points_of's scan
// order.
struct Point {
    int x;
    int y;
    // Row by row, as the screen is scanned.
    auto operator<=>(const Point& other) const { return std::tie(y, x) <=> std::tie(other.y, other.x); }
    // Defaulted separately because a hand-written operator<=> does not make the compiler declare
    // operator==.
    bool operator==(const Point&) const = default;
};

using Image = std::vector<std::uint8_t>;

// All four bounds are inclusive, matching the way set_clip's window is used in these tests.
struct Window {
    int left, top, right, bottom;
    bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

class ShapesTest : public ::testing::Test {
protected:
    // Several tests read the screen without clearing it or set no window, so they rely on this
    // setup leaving an all-0 screen and a full-screen window.
    void SetUp() override { testing_support::use_test_platform(); }

    // Row-major, with a stride of screen_width bytes per row; no bounds check, so callers keep x
    // and y on the screen.
    static std::uint8_t screen_at(int x, int y) { return toolkit::screen_pixels()[y * screen_width + x]; }
    static Image screen_copy() { return {toolkit::screen_pixels(), toolkit::screen_pixels() + screen_bytes}; }
    // Images are screen_bytes long, so this overwrites the whole screen.
    static void load_screen(const Image& image) { std::copy(image.begin(), image.end(), toolkit::screen_pixels()); }

    static std::vector<Point> points_of(std::uint8_t color) {
        std::vector<Point> points;
        for (int y = 0; y < screen_height; ++y)
            for (int x = 0; x < screen_width; ++x)
                if (screen_at(x, y) == color) points.push_back({x, y});
        return points;
    }

    static std::vector<Point> sorted(std::vector<Point> points) {
        std::sort(points.begin(), points.end());
        return points;
    }

    // Inclusive corners, built in row-major order, so the result compares equal to points_of with
    // no sorting.
    static std::vector<Point> rectangle(int x1, int y1, int x2, int y2) {
        std::vector<Point> points;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) points.push_back({x, y});
        return points;
    }
};

// ---------------------------------------------------------------- lines, rectangles, bars

struct LineCase {
    const char* name;
    std::int16_t x1, y1, x2, y2;
    std::vector<Point> points;
};

// Ties on the half pixel go toward the start point, so a line and its reverse differ: from 0,0 to
// 10,5, x=1 gives y 0.5 and plots y 0, while from 10,5 back, x=9 gives y 4.5 and plots y 5.
// Off-screen parts are dropped, not shifted: the corner crossing keeps only 0,0 to 2,2.
TEST_F(ShapesTest, LinesPlotTheAccumulatorRule) {
    const LineCase cases[] = {
        {"x-major",
         0, 0, 10, 5,
         {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}, {7, 3}, {8, 4}, {9, 4}, {10, 5}}},
        {"x-major backwards",
         10, 5, 0, 0,
         {{10, 5}, {9, 5}, {8, 4}, {7, 4}, {6, 3}, {5, 3}, {4, 2}, {3, 2}, {2, 1}, {1, 1}, {0, 0}}},
        {"y-major", 0, 0, 2, 5, {{0, 0}, {0, 1}, {0, 2}, {1, 3}, {1, 4}, {2, 5}}},
        {"y-major up and left", 40, 20, 38, 15, {{40, 20}, {40, 19}, {40, 18}, {39, 17}, {39, 16}, {38, 15}}},
        {"diagonal", 3, 3, 6, 0, {{3, 3}, {4, 2}, {5, 1}, {6, 0}}},
        {"one pixel", 5, 5, 5, 5, {{5, 5}}},
        {"horizontal", 9, 7, 4, 7, {{4, 7}, {5, 7}, {6, 7}, {7, 7}, {8, 7}, {9, 7}}},
        {"vertical", 2, 9, 2, 6, {{2, 6}, {2, 7}, {2, 8}, {2, 9}}},
        {"off the screen", -5, -1, 400, -1, {}},
        {"crossing the corner", -2, -2, 2, 2, {{0, 0}, {1, 1}, {2, 2}}},
    };
    for (const LineCase& c : cases) {
        // Cleared for every case so points_of sees only this line.
        toolkit::clear_surface(0);
        toolkit::set_color(7);
        toolkit::draw_line(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(points_of(7), sorted(c.points)) << c.name;
    }
}

// A clipped line must plot exactly the pixels the unclipped line has inside the window, with no
// drift where it crosses an edge; the lines cross the window at several slopes and from every
// side.
TEST_F(ShapesTest, ClippedLinesKeepTheUnclippedPoints) {
    const std::int16_t lines[][4] = {
        {0, 15, 30, 15}, {15, 30, 15, 0}, {0, 5, 30, 5}, {5, 5, 25, 25}, {0, 10, 30, 13},
        {28, 3, 12, 29}, {9, 0, 9, 40},  {21, 0, 21, 40}, {0, 9, 40, 9}, {3, 22, 33, 21},
    };
    const Window window{10, 10, 20, 20};
    toolkit::set_color(3);
    for (const auto& l : lines) {
        // The window is reset to the full screen because the previous pass left it at 10..20.
        toolkit::set_clip(0, 0, 319, 199);
        toolkit::clear_surface(0);
        toolkit::draw_line(l[0], l[1], l[2], l[3]);
        std::vector<Point> want;
        for (const Point& p : points_of(3))
            if (window.contains(p.x, p.y)) want.push_back(p);

        toolkit::clear_surface(0);
        toolkit::set_clip(10, 10, 20, 20);
        toolkit::draw_line(l[0], l[1], l[2], l[3]);
        EXPECT_EQ(points_of(3), want) << l[0] << "," << l[1] << " - " << l[2] << "," << l[3];
    }
}

// The first two windows are inverted and the third lies wholly off the screen; no primitive may
// draw in any of them. The screen is never cleared here, so the check relies on it starting all 0.
TEST_F(ShapesTest, LinesInEmptyWindowsDrawNothing) {
    toolkit::set_color(5);
    const std::int16_t windows[][4] = {{100, 0, 50, 199}, {0, 100, 319, 99}, {320, 200, 400, 300}};
    for (const auto& w : windows) {
        toolkit::set_clip(w[0], w[1], w[2], w[3]);
        toolkit::draw_line(0, 100, 319, 100);
        toolkit::draw_line(75, 0, 75, 199);
        toolkit::draw_line(0, 0, 319, 199);
        toolkit::fill_bar(-100, -100, 500, 500);
        toolkit::draw_arrow(75, 100, 75, 150, 0, 4);
    }
    EXPECT_TRUE(points_of(5).empty());
}

// Corners given in either order draw the same shape, and bars are inclusive on both ends; a corner
// at -32768 is cut to the window at 5,15.
TEST_F(ShapesTest, RectanglesAndBars) {
    toolkit::set_color(2);
    toolkit::draw_rect(30, 40, 20, 35);
    std::vector<Point> outline;
    for (const Point& p : rectangle(20, 35, 30, 40))
        if (p.x == 20 || p.x == 30 || p.y == 35 || p.y == 40) outline.push_back(p);
    EXPECT_EQ(points_of(2), outline);

    toolkit::clear_surface(0);
    toolkit::fill_bar(10, 20, 0, 10);
    EXPECT_EQ(points_of(2), rectangle(0, 10, 10, 20));

    toolkit::clear_surface(0);
    toolkit::set_clip(5, 15, 319, 199);
    toolkit::fill_bar(-32768, -32768, 7, 16);
    EXPECT_EQ(points_of(2), rectangle(5, 15, 7, 16));
}

// Top and left edges plus three corners take 253, bottom and right edges plus the bottom-right
// corner take 255, the face takes 254 and a one-pixel ring of 0 surrounds the box. The face is
// 11..19 by 11..14, 9 by 4 = 36 pixels, and the box leaves the current color at 253.
TEST_F(ShapesTest, BevelBoxColoursItsEdgesAndCorners) {
    toolkit::clear_surface(7);
    toolkit::bevel_box(10, 10, 20, 15);
    struct Case {
        int x, y;
        std::uint8_t color;
    };
    const Case cases[] = {
        {10, 10, 253}, {20, 10, 253}, {10, 15, 253}, {20, 15, 255},  // corners
        {15, 10, 253}, {10, 12, 253}, {20, 12, 255}, {15, 15, 255},  // edges
        {15, 12, 254}, {11, 11, 254}, {19, 14, 254},                 // face
        {9, 9, 0},     {21, 16, 0},   {9, 12, 0},    {21, 12, 0},    {15, 9, 0}, {15, 16, 0},  // outline
        {8, 8, 7},     {22, 17, 7},   {8, 12, 7},                    // untouched
    };
    for (const Case& c : cases) EXPECT_EQ(screen_at(c.x, c.y), c.color) << c.x << "," << c.y;
    EXPECT_EQ(toolkit::video().current_color, 253);
    EXPECT_EQ(points_of(254).size(), 9u * 4u);
}

TEST_F(ShapesTest, ScrollArrowHasItsTipBeyondTheShaftEnd) {
    toolkit::set_color(1);
    // Direction 0 with size 4: a shaft in column 144 from 121 to 128, plus a triangle whose row
    // 120+i spans 144-i..144+i, so the tip at row 120 sits one pixel above the shaft's first end.
    toolkit::draw_arrow(144, 121, 144, 128, 0, 4);
    std::vector<Point> want;
    for (int y = 121; y <= 128; ++y) want.push_back({144, y});
    for (int i = 0; i <= 4; ++i)
        for (int x = 144 - i; x <= 144 + i; ++x) want.push_back({x, 120 + i});
    std::sort(want.begin(), want.end());
    // The triangle and the shaft share column 144 in rows 121..124, so duplicates are removed to
    // match points_of, which lists each pixel once.
    want.erase(std::unique(want.begin(), want.end()), want.end());
    EXPECT_EQ(points_of(1), want);
}

TEST_F(ShapesTest, ArrowDirections) {
    struct Case {
        std::int16_t direction;
        Point tip;
        Point base_end;  // one end of the widest row
    };
    // Directions 0..3 put the tip one pixel up, down, left or right of the shared point. With size
    // 3 the head has rows of 1, 3, 5 and 7 pixels, which covers the one-pixel shaft.
    const Case cases[] = {
        {0, {100, 99}, {97, 102}},
        {1, {100, 101}, {97, 98}},
        {2, {99, 100}, {102, 97}},
        {3, {101, 100}, {98, 97}},
    };
    for (const Case& c : cases) {
        toolkit::clear_surface(0);
        toolkit::set_color(1);
        toolkit::draw_arrow(100, 100, 100, 100, c.direction, 3);
        EXPECT_EQ(screen_at(c.tip.x, c.tip.y), 1) << "direction " << c.direction;
        EXPECT_EQ(screen_at(c.base_end.x, c.base_end.y), 1) << "direction " << c.direction;
        EXPECT_EQ(points_of(1).size(), 1u + 3u + 5u + 7u) << "direction " << c.direction;
    }
    toolkit::clear_surface(0);
    // Direction 7 is none of 0..3, so only the shaft is drawn.
    toolkit::draw_arrow(100, 100, 100, 110, 7, 3);
    EXPECT_EQ(points_of(1), rectangle(100, 100, 100, 110));
}

// ---------------------------------------------------------------- flood fill

using SpanList = std::vector<std::tuple<int, int, int>>;

// The fill as first written: one level of recursion per span, the row below scanned before
// the row above, each level resuming its scan where it left off.
struct RecursiveSpanFill {
    // Filled in place; the image is screen-sized and indexed with screen_width as the stride.
    Image& pixels;
    Window window;
    // The seed's colour before the fill; only pixels still of this colour are extended into.
    std::uint8_t target;
    std::uint8_t color;
    // (y, left, right) per span, in visit order; flood_fill_spans is expected to match this list
    // element by element.
    SpanList spans;

    bool is_target(int x, int y) const { return pixels[y * screen_width + x] == target; }

    // Each span is widened while neighbours are target inside the window, then painted before any
    // recursion, so painted pixels stop matching and are never revisited. The row below is scanned
    // first, then the row above; when a nested call returns, the scan goes on and skips whatever
    // that call painted.
    void fill(int x, int y) {
        int left = x;
        while (left - 1 >= window.left && is_target(left - 1, y)) --left;
        int right = x;
        while (right + 1 <= window.right && is_target(right + 1, y)) ++right;
        std::fill(pixels.begin() + y * screen_width + left, pixels.begin() + y * screen_width + right + 1, color);
        spans.emplace_back(y, left, right);
        // Bounded by the window, not the screen; callers keep the window inside the screen, so the
        // index stays in range.
        if (y + 1 <= window.bottom)
            for (int scan = left; scan <= right; ++scan)
                if (is_target(scan, y + 1)) fill(scan, y + 1);
        if (y - 1 >= window.top)
            for (int scan = left; scan <= right; ++scan)
                if (is_target(scan, y - 1)) fill(scan, y - 1);
    }
};

// Seeds outside the window or the screen give no spans. Filling with the seed's own colour also
// does nothing, because painted pixels would still match the target and the recursion would not
// end.
SpanList reference_fill(Image& pixels, Window window, int x, int y, std::uint8_t color) {
    if (!window.contains(x, y) || x < 0 || x >= screen_width || y < 0 || y >= screen_height) return {};
    RecursiveSpanFill fill{pixels, window, pixels[y * screen_width + x], color, {}};
    if (fill.target != color) fill.fill(x, y);
    return fill.spans;
}

// The 4-connected region of the seed's colour inside the window, found breadth first.
std::vector<bool> connected_region(const Image& pixels, Window window, int x, int y) {
    // One flag per screen pixel, so a pixel is queued at most once.
    std::vector<bool> region(screen_bytes, false);
    const std::uint8_t target = pixels[y * screen_width + x];
    std::deque<Point> queue{{x, y}};
    region[y * screen_width + x] = true;
    while (!queue.empty()) {
        const Point p = queue.front();
        queue.pop_front();
        for (const Point n : {Point{p.x + 1, p.y}, Point{p.x - 1, p.y}, Point{p.x, p.y + 1}, Point{p.x, p.y - 1}}) {
            // The window test also keeps the index on the screen, since callers only pass windows
            // inside it.
            if (!window.contains(n.x, n.y)) continue;
            const int at = n.y * screen_width + n.x;
            if (region[at] || pixels[at] != target) continue;
            region[at] = true;
            queue.push_back(n);
        }
    }
    return region;
}

// Builds its own VideoState so the fill reads a private image and window rather than the screen.
// The sink paints each span before returning, and the fill relies on that to see which pixels are
// done, as the last flood test shows.
SpanList fill_through_spans(Image& pixels, Window window, int x, int y, std::uint8_t color) {
    toolkit::VideoState view;
    view.current_surface = pixels.data();
    view.clip_left = std::int16_t(window.left);
    view.clip_top = std::int16_t(window.top);
    view.clip_right = std::int16_t(window.right);
    view.clip_bottom = std::int16_t(window.bottom);
    view.current_color = color;
    SpanList spans;
    toolkit::flood_fill_spans(view, std::int16_t(x), std::int16_t(y), [&](const toolkit::Span& s) {
        std::fill(pixels.begin() + s.y * screen_width + s.left, pixels.begin() + s.y * screen_width + s.right + 1,
                  color);
        spans.emplace_back(s.y, s.left, s.right);
    });
    return spans;
}

// The fill colour equals the bar's colour, so the target equals the colour and the screen must not
// change.
TEST_F(ShapesTest, FillOfTheCurrentColourChangesNothing) {
    toolkit::set_color(4);
    toolkit::fill_bar(10, 10, 20, 20);
    const Image before = screen_copy();
    toolkit::flood_fill(15, 15);
    EXPECT_EQ(screen_copy(), before);
}

TEST_F(ShapesTest, FillStaysInsideARing) {
    struct Case {
        const char* name;
        Point gap;     // a ring pixel left out, or none
        bool escapes;  // whether the outside gets filled too
    };
    // The ring is 10..30, 80 pixels. A gap at a corner touches the outside only diagonally, and
    // the fill is 4-connected, so it stays inside; a gap in a side lets it out over the whole
    // screen.
    const Case cases[] = {
        {"closed ring", {-1, -1}, false},
        {"diagonal gap at a corner", {10, 10}, false},
        {"straight gap in the top side", {20, 10}, true},
        {"straight gap in the right side", {30, 22}, true},
    };
    for (const Case& c : cases) {
        toolkit::clear_surface(0);
        toolkit::set_color(5);
        toolkit::draw_rect(10, 10, 30, 30);
        if (c.gap.x >= 0) {
            toolkit::set_color(0);
            toolkit::put_pixel(std::int16_t(c.gap.x), std::int16_t(c.gap.y));
        }
        toolkit::set_color(9);
        toolkit::flood_fill(20, 20);
        EXPECT_EQ(screen_at(20, 20), 9) << c.name;
        EXPECT_EQ(screen_at(11, 29), 9) << c.name;
        EXPECT_EQ(screen_at(0, 0), c.escapes ? 9 : 0) << c.name;
        EXPECT_EQ(screen_at(319, 199), c.escapes ? 9 : 0) << c.name;
        EXPECT_EQ(points_of(5).size(), c.gap.x >= 0 ? 79u : 80u) << c.name;
        if (!c.escapes) {
            EXPECT_EQ(points_of(9), rectangle(11, 11, 29, 29)) << c.name;
        }
    }
}

// On a cleared screen the fill covers exactly the window and stops at its edges.
TEST_F(ShapesTest, FillStopsAtTheWindowEdges) {
    toolkit::set_clip(50, 60, 70, 75);
    toolkit::set_color(8);
    toolkit::flood_fill(60, 70);
    EXPECT_EQ(points_of(8), rectangle(50, 60, 70, 75));
}

TEST_F(ShapesTest, FillSeededOutsideTheWindowOrScreenDoesNothing) {
    toolkit::set_color(8);
    toolkit::set_clip(50, 60, 70, 75);
    // Each seed sits one pixel outside one window edge; then come off-screen seeds including the
    // int16 extremes, and finally inverted windows whose seeds are on the screen but in no window.
    for (auto [x, y] : {std::pair<std::int16_t, std::int16_t>{49, 60}, {71, 75}, {60, 59}, {60, 76}}) toolkit::flood_fill(x, y);
    toolkit::set_clip(0, 0, 319, 199);
    for (auto [x, y] : {std::pair<std::int16_t, std::int16_t>{-1, 0}, {320, 0}, {0, 200}, {-32768, 32767}})
        toolkit::flood_fill(x, y);
    toolkit::set_clip(100, 0, 50, 199);
    toolkit::flood_fill(75, 10);
    toolkit::set_clip(0, 120, 319, 80);
    toolkit::flood_fill(10, 100);
    EXPECT_TRUE(points_of(8).empty());
}

TEST_F(ShapesTest, FillFollowsADeepZigZag) {
    // 64 rows of 2-pixel spans, each overlapping the next by one pixel, swinging left and
    // right every 8 rows: one level per span.
    toolkit::clear_surface(1);
    toolkit::set_color(0);
    std::vector<Point> path;
    for (int y = 0; y < 64; ++y) {
        // Swing rises 0..7 over even groups of 8 rows and falls over odd ones: at y=7 it is 7, at
        // y=8 it is 8, so the spans 107..108 and 108..109 share one pixel.
        const int swing = (y / 8) % 2 == 0 ? y % 8 : 8 - y % 8;
        for (int x = 100 + swing; x <= 101 + swing; ++x) {
            toolkit::put_pixel(std::int16_t(x), std::int16_t(60 + y));
            path.push_back({x, 60 + y});
        }
    }
    const Image zigzag = screen_copy();
    // Seeding from the top, the bottom and the middle makes the fill run down, up and both ways
    // through the zigzag.
    for (const int seed_row : {0, 63, 31}) {
        load_screen(zigzag);
        // path holds two pixels per row, so index 2*row is that row's left pixel.
        const Point seed = path[2 * seed_row];
        Image expected = zigzag;
        const SpanList want = reference_fill(expected, {0, 0, 319, 199}, seed.x, seed.y, 6);
        // One span per row: the reference recurses once per span, 64 levels deep.
        EXPECT_EQ(want.size(), 64u);

        Image through_spans = zigzag;
        EXPECT_EQ(fill_through_spans(through_spans, {0, 0, 319, 199}, seed.x, seed.y, 6), want);

        toolkit::set_color(6);
        toolkit::flood_fill(std::int16_t(seed.x), std::int16_t(seed.y));
        // path was built row by row with x rising, the order points_of returns.
        EXPECT_EQ(points_of(6), path) << "seed row " << seed_row;
        EXPECT_EQ(screen_copy(), expected);
    }
}

TEST_F(ShapesTest, FillOfACombReachesEveryTooth) {
    // 160 one-pixel teeth hanging from the top row: the most spans a screen can hold.
    toolkit::set_color(1);
    // Lines at every odd column from row 1 down leave row 0 and the 160 even columns at 0, all
    // joined only through row 0.
    for (int x = 1; x < screen_width; x += 2) toolkit::draw_line(std::int16_t(x), 1, std::int16_t(x), 199);
    const std::size_t teeth_pixels = points_of(0).size();
    toolkit::set_color(2);
    // Seeded at the bottom of column 0, the fill has to climb to row 0 and go back down every
    // other column.
    toolkit::flood_fill(0, 199);
    EXPECT_EQ(points_of(2).size(), teeth_pixels);
    EXPECT_TRUE(points_of(0).empty());
}

TEST_F(ShapesTest, FillMatchesTheRecursiveFillOnRandomImages) {
    // A fixed seed makes every trial repeat the same images, windows and seeds.
    std::mt19937 random(20240611);
    const double densities[] = {0.35, 0.5, 0.6, 0.75};
    for (int trial = 0; trial < 120; ++trial) {
        const double density = densities[trial % 4];
        std::bernoulli_distribution open(density);
        Image image(screen_bytes);
        // Density is the chance of a 0 pixel; the others take colours 1..3, which never equal the
        // fill colour 9.
        for (std::uint8_t& p : image) p = open(random) ? 0 : std::uint8_t(1 + random() % 3);

        Window window{0, 0, 319, 199};
        // Every third trial uses the full screen; the others use a random window clamped to the
        // screen edges.
        if (trial % 3 != 0) {
            window.left = int(random() % 320);
            window.top = int(random() % 200);
            window.right = std::min(319, window.left + int(random() % 120));
            window.bottom = std::min(199, window.top + int(random() % 90));
        }
        const int seed_x = window.left + int(random() % (window.right - window.left + 1));
        const int seed_y = window.top + int(random() % (window.bottom - window.top + 1));
        // Every seventh trial fills with the seed's own colour, so the fill must be a no-op.
        const std::uint8_t color = trial % 7 == 0 ? image[seed_y * screen_width + seed_x] : std::uint8_t(9);

        Image expected = image;
        const SpanList want = reference_fill(expected, window, seed_x, seed_y, color);
        const std::vector<bool> region = connected_region(image, window, seed_x, seed_y);
        // The reference is first checked against the breadth-first region, so the later
        // comparisons rest on a checked result.
        for (int i = 0; i < screen_bytes; ++i) {
            const std::uint8_t want_pixel = region[i] ? color : image[i];
            ASSERT_EQ(expected[i], want_pixel) << "reference fill, trial " << trial;
        }

        Image through_spans = image;
        // The spans must match in content and in order, not only in the pixels they cover.
        ASSERT_EQ(fill_through_spans(through_spans, window, seed_x, seed_y, color), want) << "trial " << trial;

        load_screen(image);
        toolkit::set_clip(std::int16_t(window.left), std::int16_t(window.top), std::int16_t(window.right),
                          std::int16_t(window.bottom));
        toolkit::set_color(color);
        toolkit::flood_fill(std::int16_t(seed_x), std::int16_t(seed_y));
        // The public fill, through the global window and colour, must give the same screen as the
        // reference.
        ASSERT_EQ(screen_copy(), expected) << "trial " << trial;
    }
}

TEST_F(ShapesTest, FillEndsWhenTheSinkLeavesARunUnpainted) {
    Image image(screen_bytes, 0);
    toolkit::VideoState view;
    view.current_surface = image.data();
    view.current_color = 3;
    int runs = 0;
    // The sink only counts and paints nothing, so the fill stops after its first run.
    toolkit::flood_fill_spans(view, 10, 10, [&](const toolkit::Span&) { ++runs; });
    EXPECT_EQ(runs, 1);
}

// ---------------------------------------------------------------- dissolve

TEST_F(ShapesTest, DissolvePatternWipesEachCellDiagonallyFromTheTopRight) {
    const toolkit::DissolvePattern pattern = toolkit::dissolve_pattern();
    // One count followed by 256 (dx, dy) pairs, 1 + 2*256 = 513 entries.
    ASSERT_EQ(pattern.size(), 513u);
    ASSERT_EQ(pattern[0], 256);
    std::set<std::pair<int, int>> seen;
    std::pair<int, int> previous_key{-1, -1};
    for (int step = 0; step < 256; ++step) {
        const int dx = pattern[1 + 2 * step];
        const int dy = pattern[2 + 2 * step];
        ASSERT_LT(dx, 16);
        ASSERT_LT(dy, 16);
        EXPECT_TRUE(seen.insert({dx, dy}).second) << dx << "," << dy << " twice";
        // Key (15-dx+dy, dy) numbers the diagonals from the top-right corner of the 16x16 cell and
        // orders by dy within one, so the table sweeps diagonally from 15,0 to 0,15.
        const std::pair<int, int> key{15 - dx + dy, dy};
        EXPECT_LT(previous_key, key) << "step " << step;
        previous_key = key;
    }
    const std::uint16_t start[] = {15, 0, 14, 0, 15, 1, 13, 0, 14, 1, 15, 2};
    EXPECT_TRUE(std::equal(std::begin(start), std::end(start), pattern.begin() + 1));
    EXPECT_EQ(pattern[511], 0);
    EXPECT_EQ(pattern[512], 15);
}

BlockPtr numbered_surface() {
    BlockPtr b = toolkit::make_block(320, 200);
    // Values run 1..251, never 0, so any copied pixel shows against a cleared screen.
    for (int i = 0; i < screen_bytes; ++i) b->pixels()[i] = std::uint8_t(i % 251 + 1);
    return b;
}

TEST_F(ShapesTest, DissolveCopiesEveryPixelOnce) {
    BlockPtr source = numbered_surface();
    const toolkit::DissolvePattern pattern = toolkit::dissolve_pattern();
    toolkit::dissolve_copy(source.get(), pattern, 0);
    EXPECT_TRUE(std::equal(source->pixel_span().begin(), source->pixel_span().end(), toolkit::screen_pixels()));

    // The first k steps uncover exactly the first k cell positions in every cell.
    for (const std::uint16_t k : {1, 3, 100, 255}) {
        toolkit::clear_surface(0);
        std::vector<std::uint16_t> first(pattern.begin(), pattern.end());
        // The count entry limits the copy to the first k pairs.
        first[0] = k;
        toolkit::dissolve_copy(source.get(), first, 0);
        std::set<std::pair<int, int>> uncovered;
        for (int step = 0; step < k; ++step) uncovered.insert({pattern[1 + 2 * step], pattern[2 + 2 * step]});
        int changed = 0;
        for (int y = 0; y < screen_height; ++y)
            for (int x = 0; x < screen_width; ++x) {
                // Cell positions repeat every 16 pixels, and 200 rows hold 12 full bands of cells
                // plus a partial thirteenth.
                const bool copied = uncovered.count({x % 16, y % 16}) != 0;
                ASSERT_EQ(screen_at(x, y), copied ? source->pixels()[y * 320 + x] : 0) << x << "," << y << " k " << k;
                changed += copied;
            }
        EXPECT_GT(changed, 0);
    }
}

TEST_F(ShapesTest, DissolveKeepsToTheWindow) {
    BlockPtr source = numbered_surface();
    toolkit::clear_surface(0);
    // Only the left half of the screen is in the window; the right half must stay 0.
    toolkit::set_clip(0, 0, 159, 199);
    toolkit::dissolve_copy(source.get(), toolkit::dissolve_pattern(), 0);
    for (int y = 0; y < screen_height; ++y)
        for (int x = 0; x < screen_width; ++x)
            ASSERT_EQ(screen_at(x, y), x < 160 ? source->pixels()[y * 320 + x] : 0) << x << "," << y;
}

TEST_F(ShapesTest, DissolveIgnoresUnsuitableSourcesAndPatterns) {
    // A 64x64 source, a null source and an empty pattern must all leave the screen untouched.
    BlockPtr small = toolkit::make_block(64, 64);
    std::fill(small->pixel_span().begin(), small->pixel_span().end(), 4);
    toolkit::dissolve_copy(small.get(), toolkit::dissolve_pattern(), 0);
    toolkit::dissolve_copy(nullptr, toolkit::dissolve_pattern(), 0);
    toolkit::dissolve_copy(numbered_surface().get(), {}, 0);
    EXPECT_EQ(std::count(toolkit::screen_pixels(), toolkit::screen_pixels() + screen_bytes, 0), screen_bytes);

    // A count beyond the table and positions beyond the cell stop at the screen's edge.
    BlockPtr source = numbered_surface();
    // The count claims 50 steps but only three pairs follow; the last pair lies beyond both screen
    // sizes and adds no pixels to the count below.
    const std::uint16_t odd[] = {50, 15, 15, 300, 2, 65535, 65535};
    toolkit::dissolve_copy(source.get(), odd, 0);
    EXPECT_EQ(screen_at(15, 15), source->pixels()[15 * 320 + 15]);
    EXPECT_EQ(screen_at(300, 2), source->pixels()[2 * 320 + 300]);
    // (15, 15) lands in 12 bands of 20 cells, (300, 2) in the first two cells of all 13 bands.
    EXPECT_EQ(points_of(0).size(), std::size_t(screen_bytes - 12 * 20 - 13 * 2));
}

}  // namespace
