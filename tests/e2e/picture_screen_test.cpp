// The picture screen end to end: loading every format through the picture menu, the
// palette dialog, saving every writable format, grabbing into the work sprite, stamping,
// stretching, clearing, failures, the editor started without a picture screen, and files
// named on the command line (--open). The picture is read back from the BLK files the
// editor saves.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "formats/blk_pak.h"
#include "formats/cel.h"
#include "formats/pcx.h"
#include "formats/sprite_file.h"
#include "tests/e2e/editor_run.h"
#include "toolkit/block.h"
#include "toolkit/palette.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using std::string;

constexpr const char* failure_beep = "200 200\n";
constexpr int screen_w = 320;
constexpr int screen_h = 200;

// --- Script pieces -------------------------------------------------------------------

string right_tool(int t) {
    return "click right " + std::to_string(140 + 15 * (t % 6)) + " " + std::to_string(12 + 20 * (t / 6)) + "\n";
}
// A left press on canvas cell (x, y) with the pencil, while the frame is 64 x 64.
string paint(int x, int y) { return "click " + std::to_string(2 + 2 * x) + " " + std::to_string(2 + 2 * y) + "\n"; }
// The left colour from the palette grid: 28 colours a row, 4 x 4 pixels each.
string pick_left(int color) {
    return "click " + std::to_string(3 + 4 * (color % 28)) + " " + std::to_string(134 + 4 * (color / 28)) + "\n";
}

enum LoadRow { blk_row, pak_row, pcx_row, cel_row, gif_row };

const int picture_menu_tool = 25;
const int grab_tool = 26;
const int stamp_tool = 27;
const int stretch_tool = 28;
const int clear_tool = 29;

// Buttons of the menus and the palette dialog: rows 15 pixels apart, CANCEL below them.
// Closing the menus waits for the release more than once; the pause keeps the next press
// from being taken as one of those releases.
string menu_row(int row) { return "click 60 " + std::to_string(11 + 15 * row) + "\nwait 10\n"; }
const string menu_cancel = "click 60 101\nwait 10\n";
const string use_palette = menu_row(0);
const string remap_pic = menu_row(1);
const string selector_cancel = "click 160 180\n";

string open_load_menu() { return tool(picture_menu_tool) + menu_row(0); }
string open_save_menu() { return tool(picture_menu_tool) + menu_row(1); }
string load(int row, const string& name) { return open_load_menu() + menu_row(row) + typed(name); }
// Saving leaves the save menu open; CANCEL closes it and the picture menu.
string save(int row, const string& name) { return open_save_menu() + menu_row(row) + typed(name) + menu_cancel; }
string save_picture(const string& name) { return save(blk_row, name); }

const string store = "click 170 124\n";
string save_bank(const string& name) { return tool(22) + typed(name); }


// --- Pictures and palettes -------------------------------------------------------------

toolkit::BlockPtr picture_of(int width, int height, const std::function<int(int, int)>& color) {
    toolkit::BlockPtr b = toolkit::make_block(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) b->pixels()[y * width + x] = std::uint8_t(color(x, y));
    return b;
}

// Colours 2..251 in a pattern that differs from row to row and column to column.
int pattern(int x, int y) { return 2 + (x * 7 + y * 13 + x * y) % 250; }

std::uint8_t at(const toolkit::Block& b, int x, int y) { return b.pixels()[y * b.width() + x]; }

// A picture as the picture screen shows it: at the top left, cut at the edges, 0 elsewhere.
toolkit::BlockPtr on_screen(const toolkit::Block& b) {
    return picture_of(screen_w, screen_h, [&](int x, int y) { return x < b.width() && y < b.height() ? at(b, x, y) : 0; });
}

// The picture saved as BLK by the editor.
toolkit::BlockPtr saved_picture(const EditorRun& run, const string& name) {
    formats::ReadResult r = formats::decode_blk(read_bytes(run.file(name)));
    EXPECT_EQ(r.status, formats::ReadStatus::ok) << name;
    if (!r.block || r.block->width() != screen_w || r.block->height() != screen_h) {
        ADD_FAILURE() << name << " is not a 320 x 200 picture";
        return toolkit::make_block(screen_w, screen_h);
    }
    return std::move(r.block);
}

Bytes pixels(const toolkit::Block& b) { return {b.pixel_span().begin(), b.pixel_span().end()}; }

toolkit::Palette start_palette() {
    const Bytes b = read_bytes(fs::path(BRIMLO_BUILD_DIR) / "default.pal");
    toolkit::Palette p{};
    if (b.size() != p.size()) ADD_FAILURE() << "no start-up palette";
    std::copy_n(b.begin(), std::min(b.size(), p.size()), p.begin());
    return p;
}

// Every component different from the start-up palette's pattern, all within 0..63.
toolkit::Palette file_palette() {
    toolkit::Palette p{};
    for (int i = 0; i < 256; ++i) {
        p[std::size_t(3 * i)] = std::uint8_t((i * 5) % 64);
        p[std::size_t(3 * i + 1)] = std::uint8_t((i * 11 + 7) % 64);
        p[std::size_t(3 * i + 2)] = std::uint8_t(63 - i % 64);
    }
    return p;
}

// A palette taken from a file gets white in entry 1 and the interface greys back.
toolkit::Palette with_interface_colors(toolkit::Palette p) {
    const int values[][2] = {{1, 63}, {253, 60}, {254, 45}, {255, 30}};
    for (const auto& [index, level] : values)
        for (int c = 0; c < 3; ++c) p[std::size_t(3 * index + c)] = std::uint8_t(level);
    return p;
}

toolkit::Palette dac(const EditorRun& run, const string& name) {
    const Bytes b = read_bytes(run.file(name));
    toolkit::Palette p{};
    if (b.size() != p.size()) {
        ADD_FAILURE() << "no palette dump " << name;
        return p;
    }
    std::copy(b.begin(), b.end(), p.begin());
    return p;
}

int beeps(const RunResult& r) {
    int n = 0;
    for (auto at = r.tones.find(failure_beep); at != string::npos; at = r.tones.find(failure_beep, at + 1)) ++n;
    return n;
}

// --- Loading -------------------------------------------------------------------------

struct LoadCase {
    const char* format;
    int row;
    const char* file;
    int width;
    int height;
    Bytes (*encode)(const toolkit::Block&, const toolkit::Palette&);
    // A PCX picture brings its palette to the palette dialog, which closes the menus.
    bool palette_dialog;
    // The file's palette becomes the working palette (with the interface colours reset).
    bool takes_file_palette;
};

std::vector<LoadCase> load_cases() {
    return {
        {"BLK smaller", blk_row, "pic.blk", 300, 180,
         [](const toolkit::Block& b, const toolkit::Palette&) { return formats::encode_blk(b); }, false, false},
        // Old transfer programs padded files: the bytes after the pixels are no fault.
        {"BLK padded", blk_row, "pic.blk", 17, 9,
         [](const toolkit::Block& b, const toolkit::Palette&) {
             Bytes padded = formats::encode_blk(b);
             padded.resize(padded.size() + 128, 0x1A);
             return padded;
         },
         false, false},
        {"PAK full", pak_row, "pic.pak", 320, 200,
         [](const toolkit::Block& b, const toolkit::Palette&) { return formats::encode_pak(b); }, false, false},
        {"PCX wider", pcx_row, "pic.pcx", 400, 150,
         [](const toolkit::Block& b, const toolkit::Palette& p) {
             return formats::encode_pcx(b, p, formats::default_pcx_header());
         },
         true, true},
        {"CEL taller", cel_row, "pic.cel", 256, 255,
         [](const toolkit::Block& b, const toolkit::Palette& p) { return formats::encode_cel(b, p); }, false, true},
    };
}

TEST(PictureScreen, LoadsEachFormatAtTheTopLeftOfTheClearedPicture) {
    for (const LoadCase& c : load_cases()) {
        SCOPED_TRACE(c.format);
        EditorRun run;
        const toolkit::BlockPtr source = picture_of(c.width, c.height, pattern);
        write_bytes(run.file(c.file), c.encode(*source, file_palette()));
        const string after = c.palette_dialog ? use_palette : menu_cancel;
        // Colour 37 everywhere first, so that the clearing before the load shows.
        const RunResult r = run.run(session(pick_left(37) + tool(clear_tool) + load(c.row, c.file) +
                                            "wait 10\nsnapshot open.png\n" + after + save_picture("out.blk") +
                                            "dac dac.bin\n"));
        ASSERT_EQ(r.status, 0) << r.error;
        EXPECT_EQ(pixels(*saved_picture(run, "out.blk")), pixels(*on_screen(*source)));
        EXPECT_EQ(dac(run, "dac.bin"), c.takes_file_palette ? with_interface_colors(file_palette()) : start_palette());
        EXPECT_EQ(beeps(r), 0) << r.tones;
        if (c.row == blk_row || c.row == pak_row) {
            // The load menu stays open after a BLK or PAK load: its third button still shows.
            EXPECT_EQ(run.snapshot("open.png").at(20, 41), start_color(254));
        }
    }
}

TEST(PictureScreen, UsePaletteKeepsEntry255AndTheFileColoursWhenAsked) {
    EditorRun run;
    const toolkit::BlockPtr source = picture_of(64, 32, pattern);
    write_bytes(run.file("pic.pcx"), formats::encode_pcx(*source, file_palette(), formats::default_pcx_header()));
    const RunResult r = run.run(session(load(pcx_row, "pic.pcx") + use_palette + "dac dac.bin\n"), {"1", "1"});
    ASSERT_EQ(r.status, 0) << r.error;
    toolkit::Palette expected = file_palette();
    for (int c = 0; c < 3; ++c) expected[std::size_t(3 * 255 + c)] = start_palette()[std::size_t(3 * 255 + c)];
    EXPECT_EQ(dac(run, "dac.bin"), expected);
}

// The nearest colour of `to` by the sum of component differences, the lowest index first.
int nearest(const toolkit::Palette& from, int color, const toolkit::Palette& to) {
    int best = 0;
    int best_distance = 1000;
    for (int j = 0; j < 256; ++j) {
        int d = 0;
        for (int c = 0; c < 3; ++c) d += std::abs(from[std::size_t(3 * color + c)] - to[std::size_t(3 * j + c)]);
        if (d < best_distance) {
            best = j;
            best_distance = d;
        }
    }
    return best;
}

TEST(PictureScreen, RemapPicMapsThePictureToTheWorkingPaletteAndKeepsIt) {
    EditorRun run;
    const toolkit::BlockPtr source = picture_of(320, 200, [](int x, int y) { return (x + 3 * y) % 256; });
    write_bytes(run.file("pic.pcx"), formats::encode_pcx(*source, file_palette(), formats::default_pcx_header()));
    const RunResult r =
        run.run(session(load(pcx_row, "pic.pcx") + remap_pic + save_picture("out.blk") + "dac dac.bin\n"));
    ASSERT_EQ(r.status, 0) << r.error;
    const toolkit::Palette working = with_interface_colors(start_palette());
    const toolkit::BlockPtr expected = picture_of(320, 200, [&](int x, int y) {
        return nearest(file_palette(), at(*source, x, y), working);
    });
    EXPECT_EQ(pixels(*saved_picture(run, "out.blk")), pixels(*expected));
    EXPECT_EQ(dac(run, "dac.bin"), working);
}

// --- GIF -------------------------------------------------------------------------------

// Sixteen colours whose 8-bit components are multiples of 4, so they survive the 6-bit DAC.
std::uint32_t gif_color(int i) {
    return std::uint32_t(16 * i) << 16 | std::uint32_t((i * 52) % 256 & 0xFC) << 8 | std::uint32_t(252 - 16 * i);
}

int gif_pattern(int x, int y) { return (x / 7 + (y / 5) * 3) % 16; }

// ImageMagick writes the GIF from a PPM of the pattern; GIF87a has no extension blocks.
bool write_gif(const EditorRun& run, const string& name, int width, int height) {
    Bytes ppm;
    const string header = "P6 " + std::to_string(width) + " " + std::to_string(height) + " 255\n";
    ppm.assign(header.begin(), header.end());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t rgb = gif_color(gif_pattern(x, y));
            for (int shift : {16, 8, 0}) ppm.push_back(std::uint8_t(rgb >> shift));
        }
    write_bytes(run.file("source.ppm"), ppm);
    const string command = "/usr/bin/convert " + run.file("source.ppm").string() + " GIF87:" + run.file(name).string() +
                           " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

std::uint32_t dac_color(const toolkit::Palette& p, int index) {
    std::uint32_t rgb = 0;
    for (int c = 0; c < 3; ++c) rgb = rgb << 8 | std::uint32_t(p[std::size_t(3 * index + c)] << 2);
    return rgb;
}

struct GifCase {
    const char* name;
    int width;
    int height;
    const char* keys;  // scrolling before the Enter that keeps the view
    int left;
    int top;
};

// Pixels of the saved picture "out.blk" that do not show, through the palette dumped in
// "dac.bin", the GIF's pattern seen from (left, top); 0 beyond the GIF.
int gif_mismatches(const EditorRun& run, const GifCase& c) {
    const toolkit::BlockPtr picture = saved_picture(run, "out.blk");
    const toolkit::Palette shown = dac(run, "dac.bin");
    int wrong = 0;
    for (int y = 0; y < screen_h; ++y)
        for (int x = 0; x < screen_w; ++x) {
            const int px = c.left + x;
            const int py = c.top + y;
            const int index = at(*picture, x, y);
            const bool ok = px < c.width && py < c.height ? dac_color(shown, index) == gif_color(gif_pattern(px, py))
                                                          : index == 0;
            if (!ok && wrong++ < 5) ADD_FAILURE() << "pixel (" << x << ", " << y << ") is colour " << index;
        }
    return wrong;
}

TEST(PictureScreen, GifKeepsTheScrolledViewAndItsPalette) {
    if (!fs::exists("/usr/bin/convert")) GTEST_SKIP() << "ImageMagick is not installed";
    const GifCase cases[] = {
        {"small", 100, 60, "key Right\nkey Down\n", 0, 0},
        {"larger than the screen", 640, 480, "key Right\nkey Right\nkey Right\nkey Down\nkey Down\n", 96, 64},
    };
    for (const GifCase& c : cases) {
        SCOPED_TRACE(c.name);
        EditorRun run;
        ASSERT_TRUE(write_gif(run, "PIC.GIF", c.width, c.height));
        // The pause lets the view draw the scrolled window before Enter keeps it.
        const RunResult r = run.run(session(pick_left(37) + tool(clear_tool) + load(gif_row, "PIC.GIF") + c.keys +
                                            "wait 10\nkey Enter\n" + use_palette + save_picture("out.blk") +
                                            "dac dac.bin\n"),
                                    {"1", "1"});
        ASSERT_EQ(r.status, 0) << r.error;
        EXPECT_EQ(gif_mismatches(run, c), 0);
        EXPECT_EQ(beeps(r), 0) << r.tones;
    }
}

// --- Failures --------------------------------------------------------------------------

TEST(PictureScreen, FailedLoadsAndSavesBeepAndLeaveThePictureAndPaletteAsTheyWere) {
    EditorRun run;
    std::ofstream(run.file("junk.pcx")) << "This is not a picture.\n";
    std::ofstream(run.file("JUNK.GIF")) << "This is not a picture either.\n";
    // A CEL header too tall for a Block, after a whole palette of 5s.
    Bytes cel = formats::encode_cel(*picture_of(4, 4, pattern), toolkit::Palette{});
    cel[4] = 0;
    cel[5] = 1;  // 256 rows
    std::fill(cel.begin() + 32, cel.begin() + 800, std::uint8_t(5));
    write_bytes(run.file("tall.cel"), cel);
    fs::create_directory(run.file("taken.blk"));
    fs::create_directory(run.file("taken.pcx"));

    // The load menu stays open through every failure and the cancelled selector.
    const RunResult r = run.run(session(
        pick_left(37) + tool(clear_tool) + "dac before.bin\n" + open_load_menu() + menu_row(blk_row) +
        typed("missing.blk") + menu_row(pcx_row) + typed("junk.pcx") + menu_row(cel_row) + typed("tall.cel") +
        menu_row(gif_row) + typed("JUNK.GIF") + menu_row(pak_row) + selector_cancel + menu_cancel +
        open_save_menu() + menu_row(blk_row) + typed("taken.blk") + menu_row(pcx_row) + typed("taken.pcx") +
        menu_cancel + save_picture("out.blk") + "dac after.bin\n"));
    ASSERT_EQ(r.status, 0) << r.error;
    EXPECT_EQ(pixels(*saved_picture(run, "out.blk")), Bytes(screen_w * screen_h, 37));
    EXPECT_EQ(dac(run, "after.bin"), dac(run, "before.bin"));
    EXPECT_EQ(beeps(r), 6) << r.tones;
    EXPECT_TRUE(fs::is_directory(run.file("taken.blk")));
    EXPECT_TRUE(fs::is_directory(run.file("taken.pcx")));
}

TEST(PictureScreen, APressHeldOnAButtonActsOnlyInTheMenuItWasMadeIn) {
    EditorRun run;
    // The selector's third row, under "Load CEL", lists this file.
    std::ofstream(run.file("a.cel")) << "not a picture";
    // Held over "Load PIC", the press lies on "Load BLK" too; held over "Load CEL", on a.cel.
    const RunResult r = run.run(session(tool(picture_menu_tool) + "move 60 11\ndown\nwait 20\nup\nwait 10\n" +
                                        "snapshot load_menu.png\n" + "move 110 56\ndown\nwait 20\nup\nwait 10\n" +
                                        "snapshot selector.png\n" + selector_cancel + menu_cancel));
    ASSERT_EQ(r.status, 0) << r.error;
    // The load menu shows its fifth button, and then the selector covers it.
    EXPECT_EQ(run.snapshot("load_menu.png").at(20, 71), start_color(254));
    EXPECT_NE(run.snapshot("selector.png").at(20, 71), start_color(254));
    // Nothing was loaded, so nothing failed.
    EXPECT_EQ(beeps(r), 0) << r.tones;
}

// --- Saving ----------------------------------------------------------------------------

TEST(PictureScreen, SavesEachFormatAsItsWriterEncodesThePicture) {
    EditorRun run;
    const toolkit::BlockPtr source = picture_of(320, 200, [](int x, int y) { return (x * 3 + y * 5 + (x ^ y)) % 256; });
    write_bytes(run.file("pic.blk"), formats::encode_blk(*source));
    // The save menu stays open from one save to the next.
    const RunResult r = run.run(session(load(blk_row, "pic.blk") + menu_cancel + open_save_menu() +
                                        menu_row(0) + typed("out.blk") + menu_row(1) + typed("out.pak") +
                                        menu_row(2) + typed("out.pcx") + menu_row(3) + typed("out.cel") +
                                        menu_cancel + "dac dac.bin\n"));
    ASSERT_EQ(r.status, 0) << r.error;
    const toolkit::Palette palette = dac(run, "dac.bin");

    const Bytes blk = read_bytes(run.file("out.blk"));
    EXPECT_EQ(blk.size(), 64004u);
    EXPECT_EQ(blk, formats::encode_blk(*source));
    const Bytes pak = read_bytes(run.file("out.pak"));
    EXPECT_EQ(pak, formats::encode_pak(*source));
    const Bytes pcx = read_bytes(run.file("out.pcx"));
    EXPECT_EQ(pcx, formats::encode_pcx(*source, palette, formats::default_pcx_header()));
    const Bytes cel = read_bytes(run.file("out.cel"));
    EXPECT_EQ(cel.size(), 64800u);
    EXPECT_EQ(cel, formats::encode_cel(*source, palette));

    // And each decodes back to the picture and the working palette.
    const toolkit::BlockPtr from_pak = formats::decode_pak(pak).block;
    ASSERT_TRUE(from_pak);
    EXPECT_EQ(pixels(*from_pak), pixels(*source));
    toolkit::Palette read{};
    toolkit::BlockPtr from_pcx = formats::decode_pcx(pcx, read, formats::pcx_state().header).block;
    ASSERT_TRUE(from_pcx);
    EXPECT_EQ(pixels(*from_pcx), pixels(*source));
    EXPECT_EQ(read, palette);
    toolkit::BlockPtr from_cel = formats::decode_cel(cel, read).block;
    ASSERT_TRUE(from_cel);
    EXPECT_EQ(pixels(*from_cel), pixels(*source));
    EXPECT_EQ(read, palette);
    EXPECT_EQ(beeps(r), 0) << r.tones;
}

// --- Grab, stamp, stretch, clear ------------------------------------------------------

std::unique_ptr<formats::SpriteTable> read_bank(const EditorRun& run, const string& name) {
    auto bank = std::make_unique<formats::SpriteBank>();
    EXPECT_EQ(formats::decode_sprite_file(read_bytes(run.file(name)), *bank), formats::ReadStatus::ok) << name;
    return std::make_unique<formats::SpriteTable>(std::move(bank->sprites));
}

// The rectangle (left, top)-(left + width - 1, top + height - 1) of `b`, with 0 outside `b`
// up to `size` x `size`.
toolkit::BlockPtr cut(const toolkit::Block& b, int left, int top, int width, int height, int size_w, int size_h) {
    return picture_of(size_w, size_h, [&](int x, int y) { return x < width && y < height ? at(b, left + x, top + y) : 0; });
}

TEST(PictureScreen, GrabCutsARectangleIntoTheWorkSpriteAndStartsOverOnTheRightButton) {
    EditorRun run;
    const toolkit::BlockPtr source = picture_of(320, 200, pattern);
    write_bytes(run.file("pic.blk"), formats::encode_blk(*source));
    const RunResult r = run.run(session(
        load(blk_row, "pic.blk") + menu_cancel +
        // 10 right of and 5 below the first corner: 11 x 6.
        tool(grab_tool) + "click 50 40\nclick 60 45\n" + store + save_bank("grab.spr") +
        // The whole work sprite: the grab at its top left, colour 0 elsewhere.
        "drag left 240 10 299 65\n" + store + save_bank("whole.spr") +
        // A right press while the band shows starts over with a new first corner.
        tool(grab_tool) + "click 50 40\nclick right 55 45\nclick 20 30\nclick 40 33\n" + store + save_bank("again.spr") +
        // A right press before the first corner grabs nothing.
        tool(grab_tool) + "click right 50 50\n" + store + save_bank("none.spr")));
    ASSERT_EQ(r.status, 0) << r.error;

    const auto grab = read_bank(run, "grab.spr");
    ASSERT_TRUE((*grab)[1]);
    EXPECT_EQ((*grab)[1]->width(), 11);
    EXPECT_EQ((*grab)[1]->height(), 6);
    EXPECT_EQ(pixels(*(*grab)[1]), pixels(*cut(*source, 50, 40, 11, 6, 11, 6)));

    const auto whole = read_bank(run, "whole.spr");
    ASSERT_TRUE((*whole)[1]);
    EXPECT_EQ(pixels(*(*whole)[1]), pixels(*cut(*source, 50, 40, 11, 6, 64, 64)));

    const auto again = read_bank(run, "again.spr");
    ASSERT_TRUE((*again)[1]);
    EXPECT_EQ(pixels(*(*again)[1]), pixels(*cut(*source, 20, 30, 21, 4, 21, 4)));
    EXPECT_EQ((*again)[1]->width(), 21);

    const auto none = read_bank(run, "none.spr");
    ASSERT_TRUE((*none)[1]);
    EXPECT_EQ(pixels(*(*none)[1]), pixels(*(*again)[1]));
}

// The work sprite of the stamp and stretch runs: colour 1 in cells (3, 4) and (10, 2).
const string two_cells = paint(3, 4) + paint(10, 2);
int sprite_pixel(int x, int y) { return (x == 3 && y == 4) || (x == 10 && y == 2) ? 1 : 0; }

TEST(PictureScreen, StampCopiesThePreviewTransparentlyWithTheLeftButtonAndOpaquelyWithTheRight) {
    EditorRun run;
    const toolkit::BlockPtr source = picture_of(320, 200, pattern);
    write_bytes(run.file("pic.blk"), formats::encode_blk(*source));
    const RunResult r = run.run(session(
        two_cells + load(blk_row, "pic.blk") + menu_cancel +
        // Transparent: one stamp at (100, 50), then three along a held drag at y 150.
        tool(stamp_tool) + "move 100 50\ndown\nup\nmove 20 150\ndown\nmove 40 150\nmove 60 150\nup\n" +
        "click right 60 150\n" +
        // Opaque: one stamp at (200, 20).
        right_tool(stamp_tool) + "move 200 20\ndown\nup\nclick right 200 20\n" + save_picture("out.blk")));
    ASSERT_EQ(r.status, 0) << r.error;

    toolkit::BlockPtr expected = picture_of(320, 200, pattern);
    const auto stamp = [&](int left, int top, bool opaque) {
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if ((opaque || sprite_pixel(x, y)) && left + x < 320 && top + y < 200)
                    expected->pixels()[(top + y) * 320 + left + x] = std::uint8_t(sprite_pixel(x, y));
    };
    stamp(100, 50, false);
    for (int left : {20, 40, 60}) stamp(left, 150, false);
    stamp(200, 20, true);
    EXPECT_EQ(pixels(*saved_picture(run, "out.blk")), pixels(*expected));
}

TEST(PictureScreen, StretchDrawsThePictureOrThePreviewScaledToThePointer) {
    EditorRun run;
    const toolkit::BlockPtr source = picture_of(320, 200, pattern);
    write_bytes(run.file("pic.blk"), formats::encode_blk(*source));
    const RunResult r = run.run(session(
        two_cells + load(blk_row, "pic.blk") + menu_cancel +
        // Right button: the whole picture at half size into the top-left quarter.
        right_tool(stretch_tool) + "drag left 10 10 159 99 4\nclick right 159 99\n" + save_picture("half.blk") +
        // Left button: the 64 x 64 preview doubled.
        tool(stretch_tool) + "drag left 5 5 127 127 4\nclick right 127 127\n" + save_picture("double.blk")));
    ASSERT_EQ(r.status, 0) << r.error;

    const toolkit::BlockPtr half = picture_of(320, 200, [&](int x, int y) {
        return x < 160 && y < 100 ? at(*source, 2 * x, 2 * y) : at(*source, x, y);
    });
    EXPECT_EQ(pixels(*saved_picture(run, "half.blk")), pixels(*half));
    const toolkit::BlockPtr doubled = picture_of(320, 200, [&](int x, int y) {
        return x < 128 && y < 128 ? sprite_pixel(x / 2, y / 2) : at(*half, x, y);
    });
    EXPECT_EQ(pixels(*saved_picture(run, "double.blk")), pixels(*doubled));
}

TEST(PictureScreen, ClearFillsThePictureWithTheColourOfTheButton) {
    EditorRun run;
    // Left colour 37; the right colour stays 0.
    const RunResult r = run.run(session(pick_left(37) + tool(clear_tool) + save_picture("left.blk") +
                                        pick_left(12) + right_tool(clear_tool) + save_picture("right.blk")));
    ASSERT_EQ(r.status, 0) << r.error;
    EXPECT_EQ(pixels(*saved_picture(run, "left.blk")), Bytes(screen_w * screen_h, 37));
    EXPECT_EQ(pixels(*saved_picture(run, "right.blk")), Bytes(screen_w * screen_h, 0));
}

// --- Without a picture screen ----------------------------------------------------------

// The highlight of tool t: the middle of its top edge in colour 253 (the side edges are
// shared with the neighbours' highlights).
std::uint32_t highlight(const testing_support::RgbImage& image, int t) {
    return image.at(141 + 15 * (t % 6), 4 + 20 * (t / 6));
}

TEST(PictureScreen, WithoutAPictureScreenThePictureToolsStaySelectedAndDoNothing) {
    EditorRun run;
    const RunResult r = run.run(session(
        tool(grab_tool) + "wait 10\nsnapshot grab.png\n" + paint(5, 5) + "wait 10\nsnapshot painted.png\n" +
        tool(picture_menu_tool) + "wait 10\nsnapshot menu.png\n" + tool(clear_tool) + tool(0) + paint(5, 5) +
        "wait 10\nsnapshot pencil.png\n"),
        {"1", "0", "1"});
    ASSERT_EQ(r.status, 0) << r.error;
    const auto grab = run.snapshot("grab.png");
    EXPECT_EQ(highlight(grab, grab_tool), start_color(253));
    EXPECT_NE(highlight(grab, 0), start_color(253));
    // The canvas press under tool 26 paints nothing.
    EXPECT_EQ(run.snapshot("painted.png").at(12, 12), start_color(0));
    // Tool 25 opens no menu; its icon is selected instead.
    const auto menu = run.snapshot("menu.png");
    EXPECT_EQ(menu.at(20, 11), start_color(0));
    EXPECT_EQ(highlight(menu, picture_menu_tool), start_color(253));
    EXPECT_NE(highlight(menu, grab_tool), start_color(253));
    // Back on the pencil, the same press paints.
    EXPECT_EQ(run.snapshot("pencil.png").at(12, 12), start_color(1));
}

// --- Opened from the command line -------------------------------------------------------

// The colour a snapshot shows for palette entry `index` of `p`.
std::uint32_t shown_color(const toolkit::Palette& p, int index) {
    std::uint32_t rgb = 0;
    for (int c = 0; c < 3; ++c) {
        const int v = p[std::size_t(3 * index + c)];
        rgb = rgb << 8 | std::uint32_t((v << 2) | (v >> 4));
    }
    return rgb;
}

// The menus that a load shows are gone once it is done: the canvas shows where they were.
void expect_editor_screen(const EditorRun& run, const string& snapshot, const toolkit::Palette& shown) {
    EXPECT_EQ(run.snapshot(snapshot).at(20, 11), shown_color(shown, 0));
}

const string opened = string(close_title) + "wait 10\nsnapshot open.png\n";

TEST(OpenAtStart, EachPictureFormatBecomesThePictureAsItsLoadMenuRowMakesIt) {
    for (const LoadCase& c : load_cases()) {
        SCOPED_TRACE(c.format);
        EditorRun run;
        const toolkit::BlockPtr source = picture_of(c.width, c.height, pattern);
        write_bytes(run.file(c.file), c.encode(*source, file_palette()));
        const string after = c.palette_dialog ? use_palette : "";
        const RunResult r = run.run(string(close_title) + "wait 10\n" + after + "wait 10\nsnapshot open.png\n" +
                                        save_picture("out.blk") + "dac dac.bin\n" + quit,
                                    {"--open", c.file});
        ASSERT_EQ(r.status, 0) << r.error;
        EXPECT_EQ(pixels(*saved_picture(run, "out.blk")), pixels(*on_screen(*source)));
        EXPECT_EQ(dac(run, "dac.bin"), c.takes_file_palette ? with_interface_colors(file_palette()) : start_palette());
        expect_editor_screen(run, "open.png", dac(run, "dac.bin"));
        EXPECT_EQ(beeps(r), 0) << r.tones;
        EXPECT_EQ(r.error, "");
    }
}

TEST(OpenAtStart, AGifShowsItsViewAndThePaletteDialogAndTheOptionStandsAmongTheNumbers) {
    if (!fs::exists("/usr/bin/convert")) GTEST_SKIP() << "ImageMagick is not installed";
    EditorRun run;
    const GifCase c = {"small", 100, 60, "", 0, 0};
    ASSERT_TRUE(write_gif(run, "Pic.Gif", c.width, c.height));
    // keep_loaded_ui_colors 1: the GIF's colours 0..15 stay as they are.
    const RunResult r = run.run(string(close_title) + "wait 10\nkey Enter\nwait 10\n" + use_palette +
                                    "wait 10\nsnapshot open.png\n" + save_picture("out.blk") + "dac dac.bin\n" + quit,
                                {"1", "--open", "Pic.Gif", "1"});
    ASSERT_EQ(r.status, 0) << r.error;
    EXPECT_EQ(gif_mismatches(run, c), 0);
    expect_editor_screen(run, "open.png", dac(run, "dac.bin"));
    EXPECT_EQ(beeps(r), 0) << r.tones;
    EXPECT_EQ(r.error, "");
}

// A bank of two sprites with the file palette, whose interface greys differ from the editor's.
Bytes two_sprite_bank(formats::SpriteTable& table) {
    table[1] = picture_of(10, 20, pattern);
    table[2] = picture_of(64, 64, [](int x, int y) { return pattern(y, x); });
    return formats::encode_sprite_file(file_palette(), table);
}

TEST(OpenAtStart, ABankReplacesTheBankAndPaletteAsToolTwentyOneDoes) {
    const struct {
        const char* name;
        const char* file;
        std::vector<string> numbers;
        bool keeps_file_greys;
    } cases[] = {
        {"by its extension", "bank.spr", {}, false},
        {"by an upper-case extension, greys kept", "BANK.SPR", {"1", "1"}, true},
        {"by its signature", "bank.dat", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditorRun run;
        auto table = std::make_unique<formats::SpriteTable>();
        write_bytes(run.file(c.file), two_sprite_bank(*table));
        std::vector<string> arguments = c.numbers;
        arguments.insert(arguments.begin(), {"--open", c.file});
        const RunResult r = run.run(opened + "dac dac.bin\n" + save_bank("out.spr") + quit, arguments);
        ASSERT_EQ(r.status, 0) << r.error;
        toolkit::Palette expected = file_palette();
        if (!c.keeps_file_greys)
            for (const auto& [index, level] : {std::pair{253, 60}, {254, 45}, {255, 30}})
                for (int k = 0; k < 3; ++k) expected[std::size_t(3 * index + k)] = std::uint8_t(level);
        EXPECT_EQ(dac(run, "dac.bin"), expected);
        const auto saved = read_bank(run, "out.spr");
        for (int slot : {1, 2}) EXPECT_EQ(pixels(*(*saved)[std::size_t(slot)]), pixels(*(*table)[std::size_t(slot)]));
        // Slot 1 is current: its sprite in the middle box, slot 2's on the right, the left one empty.
        const auto shot = run.snapshot("open.png");
        EXPECT_EQ(shot.at(186, 133), shown_color(expected, pattern(0, 0)));
        EXPECT_EQ(shot.at(252 + 5, 133 + 3), shown_color(expected, pattern(3, 5)));
        EXPECT_EQ(shot.at(130, 140), shown_color(expected, 0));
        EXPECT_EQ(read_text(shot, 282, 101, 4, shown_color(expected, 0)), "1");
        EXPECT_EQ(beeps(r), 0) << r.tones;
        EXPECT_EQ(r.error, "");
    }
}

// The files of the failure cases, each in the run's folder.
void write_unloadable_files(const EditorRun& run) {
    std::ofstream(run.file("junk.spr")) << "This is not a bank.\n";
    write_bytes(run.file("junk.pcx"), Bytes(300, 'x'));
    std::ofstream(run.file("notes.txt")) << "Nor is this.\n";
    auto table = std::make_unique<formats::SpriteTable>();
    const Bytes bank = two_sprite_bank(*table);
    write_bytes(run.file("cut.spr"), Bytes(bank.begin(), bank.begin() + 100));
    write_bytes(run.file("pic.blk"), formats::encode_blk(*picture_of(8, 8, pattern)));
    fs::create_directory(run.file("folder.blk"));
    mkfifo(run.file("pipe.spr").c_str(), 0666);
}

TEST(OpenAtStart, AFileThatCannotBeLoadedBeepsNamesTheReasonAndTheEditorStartsEmpty) {
    const struct {
        std::vector<string> arguments;
        const char* message;
    } cases[] = {
        {{"--open", "missing.spr"}, "brimlo: missing.spr: No such file or directory\n"},
        {{"--open", "junk.spr"}, "brimlo: junk.spr: not a sprite file\n"},
        {{"--open", "cut.spr"}, "brimlo: cut.spr: damaged: nothing in it could be used\n"},
        {{"--open", "junk.pcx"}, "brimlo: junk.pcx: not a PCX file\n"},
        {{"--open", "folder.blk"}, "brimlo: folder.blk: Is a directory\n"},
        {{"--open", "pipe.spr"}, "brimlo: pipe.spr: not a regular file\n"},
        {{"--open", "notes.txt"}, "brimlo: notes.txt: not a file Brimlo opens (.spr, .blk, .pak, .pcx, .cel or .gif)\n"},
        {{"1", "0", "1", "--open", "pic.blk"}, "brimlo: pic.blk: the editor was started without a picture screen\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EditorRun run;
        write_unloadable_files(run);
        const bool with_picture = c.arguments.size() == 2;
        const RunResult r = run.run(opened + "dac dac.bin\n" + (with_picture ? save_picture("out.blk") : "") + quit,
                                    c.arguments);
        ASSERT_EQ(r.status, 0) << r.error;
        EXPECT_EQ(r.error, c.message);
        EXPECT_EQ(beeps(r), 1) << r.tones;
        EXPECT_EQ(dac(run, "dac.bin"), start_palette());
        if (with_picture) {
            EXPECT_EQ(pixels(*saved_picture(run, "out.blk")), Bytes(screen_w * screen_h, 0));
        }
        const auto shot = run.snapshot("open.png");
        for (int x : {130, 196, 262}) EXPECT_EQ(shot.at(x, 140), start_color(0)) << "thumbnail at " << x;
    }
}

}  // namespace
}  // namespace e2e
