// Import puts sprites into slots from sheets cut by a grid and from PNGs other programs wrote
// (PIL and ImageMagick, indexed and RGB), under each palette rule, and names the first pixel
// whose colour the bank cannot hold.
#include <gtest/gtest.h>

#include "cli/colour.h"
#include "cli/png_file.h"
#include "tests/cli/tool_run.h"

namespace {

using cli_test::Bytes;
using cli_test::ToolRun;

constexpr const char* python = "/usr/bin/python3";
constexpr const char* imagemagick = "/usr/bin/convert";

// The decode status is checked with EXPECT, so the bank is returned, and later checks run against
// it, even when decoding fails.
std::unique_ptr<formats::SpriteBank> bank_at(const ToolRun& tool, const std::string& name) {
    auto bank = std::make_unique<formats::SpriteBank>();
    EXPECT_EQ(formats::decode_sprite_file(cli_test::read_bytes(tool.file(name)), *bank), formats::ReadStatus::ok);
    return bank;
}

// An empty slot gives an empty vector, which never equals a real cell.
std::vector<std::uint8_t> pixels_of(const toolkit::Block* b) {
    if (!b) return {};
    return {b->pixel_span().begin(), b->pixel_span().end()};
}

// Runs a Python script with PIL in the scratch folder; skips the test without PIL.
void run_pil(const ToolRun& tool, const std::string& script) {
    // The script is passed inline with -c after the import line, and the relative file names it
    // saves are the ones the tool is given.
    const auto r = tool.run_program(python, {"-c", "from PIL import Image\n" + script});
    ASSERT_EQ(r.status, 0) << r.error;
}

TEST(GridImport, CutsAPilSheetInRowsOrColumnsAndSkipsEmptyCells) {
    if (!std::filesystem::exists(python)) GTEST_SKIP() << "no python3";
    ToolRun tool;
    // Cells of 4 x 3 from (2, 1), one pixel apart, in 3 columns and 2 rows; cell (1, 1) is
    // all index 0. Cell (c, r) holds index 10 * (r * 3 + c) + 1 + y.
    run_pil(tool, R"(
im = Image.new('P', (2 + 3 * 5, 1 + 2 * 4), 0)
im.putpalette([(i * 7) % 256 for i in range(768)])
for r in range(2):
    for c in range(3):
        if (c, r) == (1, 1): continue
        for y in range(3):
            for x in range(4):
                im.putpixel((2 + c * 5 + x, 1 + r * 4 + y), 10 * (r * 3 + c) + 1 + y)
im.save('grid.png')
)");
    // cell(c, r) is the expected 4 x 3 block; for example, cell(2, 1) has rows of 51, 52 and 53.
    const auto cell = [](int c, int r) {
        std::vector<std::uint8_t> p;
        for (int y = 0; y < 3; ++y) p.insert(p.end(), 4, std::uint8_t(10 * (r * 3 + c) + 1 + y));
        return p;
    };
    // Row order from slot 5 puts cells (0,0), (1,0), (2,0), (0,1), (1,1) and (2,1) into slots 5
    // through 10, and the empty cell (1,1) still fills slot 9.
    const auto rows = tool.run({"import", "--into", "rows.spr", "grid.png", "--grid", "4x3", "--offset", "2,1",
                                "--spacing", "1", "--first-slot", "5"});
    ASSERT_EQ(rows.status, 0) << rows.error;
    auto bank = bank_at(tool, "rows.spr");
    EXPECT_EQ(pixels_of(bank->sprites[5].get()), cell(0, 0));
    EXPECT_EQ(pixels_of(bank->sprites[7].get()), cell(2, 0));
    EXPECT_EQ(pixels_of(bank->sprites[10].get()), cell(2, 1));
    EXPECT_EQ(pixels_of(bank->sprites[9].get()), std::vector<std::uint8_t>(12, 0));
    // Byte 16 is entry 5's green, which PIL set to 16 * 7 = 112, and the bank stores it as 112 >>
    // 2 = 28.
    EXPECT_EQ(bank->palette[3 * 5 + 1], ((16 * 7) % 256) >> 2);

    // Column order from the default slot 1 gives (0,0)→1, (0,1)→2, (1,0)→3, (2,0)→4 and (2,1)→5,
    // because the skipped empty cell takes no slot and slot 6 stays empty.
    const auto columns = tool.run({"import", "--into", "columns.spr", "grid.png", "--grid", "4x3", "--offset", "2,1",
                                   "--spacing", "1", "--order", "columns", "--ignore-empty"});
    ASSERT_EQ(columns.status, 0) << columns.error;
    bank = bank_at(tool, "columns.spr");
    EXPECT_EQ(pixels_of(bank->sprites[1].get()), cell(0, 0));
    EXPECT_EQ(pixels_of(bank->sprites[2].get()), cell(0, 1));
    EXPECT_EQ(pixels_of(bank->sprites[3].get()), cell(1, 0));
    EXPECT_EQ(pixels_of(bank->sprites[4].get()), cell(2, 0));
    EXPECT_EQ(pixels_of(bank->sprites[5].get()), cell(2, 1));
    EXPECT_FALSE(bank->sprites[6]);
}

// A bank whose palette is a grey ramp plus one red, and a frame file that uses it.
struct PaletteCase {
    toolkit::Palette palette{};
    ToolRun tool;

    PaletteCase() {
        // Grey i / 4 makes each group of four entries share a grey: entries 4k to 4k + 3 all hold
        // grey k.
        for (int i = 0; i < 256; ++i) palette[i * 3] = palette[i * 3 + 1] = palette[i * 3 + 2] = std::uint8_t(i / 4);
        // Entry 200 is the one red (63, 0, 0) in the bank.
        palette[200 * 3] = 63;
        palette[200 * 3 + 1] = palette[200 * 3 + 2] = 0;
        auto table = std::make_unique<formats::SpriteTable>();
        (*table)[1] = cli_test::patterned_block(2, 2, 1);
        cli_test::write_bytes(tool.file("bank.spr"), formats::encode_sprite_file(palette, *table));
    }
    // A 4 x 2 indexed PNG of `pixels` under `rgb`.
    void write_frame(const std::string& name, const std::vector<std::uint8_t>& pixels, const cli::RgbPalette& rgb) {
        cli::IndexedPng png;
        png.width = 4;
        png.height = 2;
        png.indices = pixels;
        png.palette = rgb;
        cli_test::write_bytes(tool.file(name), cli::encode_indexed_png(png));
    }
};

TEST(PaletteModes, KeepMatchesColoursAndNamesTheFirstThatDoesNotMatch) {
    PaletteCase c;
    cli::RgbPalette rgb = cli::widen_palette(c.palette);
    // Entry 9 moved to 250's colour: kept indices stay, a moved colour finds its bank index.
    std::copy_n(&rgb[250 * 3], 3, &rgb[9 * 3]);
    c.write_frame("same.png", {0, 1, 200, 9, 4, 5, 6, 7}, rgb);
    auto r = c.tool.run({"import", "--into", "bank.spr", "--first-slot", "3", "same.png"});
    ASSERT_EQ(r.status, 0) << r.error;
    EXPECT_EQ(pixels_of(bank_at(c.tool, "bank.spr")->sprites[3].get()),
              (std::vector<std::uint8_t>{0, 1, 200, 248, 4, 5, 6, 7}));

    // Entry 5's grey widens to 4, so its colour becomes #049904; pixel (1, 1) is the sixth of the
    // 4 x 2 frame and is reported before entry 7's pixel at (3, 1).
    rgb[5 * 3 + 1] = 0x99;  // a green no grey has
    rgb[7 * 3 + 2] = 0x99;
    c.write_frame("odd.png", {0, 1, 2, 3, 4, 5, 6, 7}, rgb);
    const Bytes before = cli_test::read_bytes(c.tool.file("bank.spr"));
    r = c.tool.run({"import", "--into", "bank.spr", "odd.png"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.error, "brimlo-tool: odd.png: pixel (1, 1) has colour #049904, which the bank's palette does not hold\n");
    // A refused import leaves the bank file byte for byte as it was.
    EXPECT_EQ(cli_test::read_bytes(c.tool.file("bank.spr")), before);

    // Under "take" the bank adopts the file's palette narrowed to 6 bits, and the indices go in
    // unchanged.
    r = c.tool.run({"import", "--into", "bank.spr", "odd.png", "--palette", "take", "--first-slot", "2"});
    ASSERT_EQ(r.status, 0) << r.error;
    auto bank = bank_at(c.tool, "bank.spr");
    EXPECT_EQ(bank->palette, cli::narrow_palette(rgb));
    EXPECT_EQ(pixels_of(bank->sprites[2].get()), (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(bank->sprites[1]);
}

TEST(PaletteModes, RemapTakesTheNearestBankColour) {
    PaletteCase c;
    cli::RgbPalette rgb{};
    // At 6 bits white is 63, first held by entry 252, and (250, 10, 10) is (62, 2, 2), nearest to
    // the red at 200.
    const std::uint8_t colours[][3] = {{0, 0, 0}, {255, 255, 255}, {250, 10, 10}, {40, 44, 48}};
    for (int i = 0; i < 4; ++i) std::copy_n(colours[i], 3, &rgb[i * 3]);
    c.write_frame("colours.png", {0, 1, 2, 3, 3, 2, 1, 0}, rgb);
    const auto r = c.tool.run({"import", "--into", "bank.spr", "colours.png", "--palette", "remap", "--first-slot", "9"});
    ASSERT_EQ(r.status, 0) << r.error;
    // (40, 44, 48) is (10, 11, 12) at 6 bits: grey 11 is entries 44..47, the lowest wins.
    EXPECT_EQ(pixels_of(bank_at(c.tool, "bank.spr")->sprites[9].get()),
              (std::vector<std::uint8_t>{0, 252, 200, 44, 44, 200, 252, 0}));
}

TEST(PeerPngs, PilAndImageMagickFilesImportWithTheirColours) {
    if (!std::filesystem::exists(python) || !std::filesystem::exists(imagemagick)) GTEST_SKIP() << "no PIL or ImageMagick";
    PaletteCase c;
    // Four bank colours at 8 bits: grey 10, grey 40, red 200 and grey 63.
    run_pil(c.tool, R"(
px = [(40, 40, 40), (162, 162, 162), (255, 0, 0), (255, 255, 255)] * 3
rgb = Image.new('RGB', (4, 3)); rgb.putdata(px); rgb.save('rgb.png')
rgba = Image.new('RGBA', (4, 3)); rgba.putdata([p + (255,) for p in px[:-1]] + [(9, 9, 9, 0)]); rgba.save('rgba.png')
rgb.quantize(colors=4).save('pil-indexed.png')
grey = Image.new('L', (4, 3)); grey.putdata([40, 162, 255, 40] * 3); grey.save('grey.png')
)");
    ASSERT_EQ(c.tool.run_program(imagemagick, {"rgb.png", "PNG8:magick-indexed.png"}).status, 0);
    ASSERT_EQ(c.tool.run_program(imagemagick, {"rgb.png", "PNG24:magick-rgb.png"}).status, 0);
    const std::vector<std::uint8_t> expected{40, 160, 200, 252, 40, 160, 200, 252, 40, 160, 200, 252};
    int slot = 10;
    // Each file goes into its own slot, from 10 to 13, so all four decoders are checked against
    // the same expected indices.
    for (const std::string name : {"rgb.png", "pil-indexed.png", "magick-indexed.png", "magick-rgb.png"}) {
        const auto r = c.tool.run({"import", "--into", "bank.spr", name, "--first-slot", std::to_string(slot)});
        ASSERT_EQ(r.status, 0) << name << ": " << r.error;
        EXPECT_EQ(pixels_of(bank_at(c.tool, "bank.spr")->sprites[slot].get()), expected) << name;
        ++slot;
    }
    // A transparent pixel is index 0 whatever its colour; grey PNGs read as RGB.
    auto r = c.tool.run({"import", "--into", "bank.spr", "rgba.png", "--first-slot", "20"});
    ASSERT_EQ(r.status, 0) << r.error;
    // The last RGBA pixel has alpha 0, so it becomes index 0.
    std::vector<std::uint8_t> with_hole = expected;
    with_hole.back() = 0;
    EXPECT_EQ(pixels_of(bank_at(c.tool, "bank.spr")->sprites[20].get()), with_hole);
    r = c.tool.run({"import", "--into", "bank.spr", "grey.png", "--first-slot", "21"});
    ASSERT_EQ(r.status, 0) << r.error;
    // The grey file's values 40, 162, 255 and 40 map like the RGB greys, to 40, 160, 252 and 40.
    EXPECT_EQ(pixels_of(bank_at(c.tool, "bank.spr")->sprites[21].get()),
              (std::vector<std::uint8_t>{40, 160, 252, 40, 40, 160, 252, 40, 40, 160, 252, 40}));
}

TEST(PeerPngs, ANewBankTakesAnRgbFilesColoursInOrderOfFirstAppearance) {
    if (!std::filesystem::exists(python)) GTEST_SKIP() << "no python3";
    ToolRun tool;
    run_pil(tool, R"(
im = Image.new('RGBA', (3, 2)); im.putdata([(0, 0, 0, 0), (200, 100, 4, 255), (8, 12, 16, 255),
                                            (8, 12, 16, 255), (200, 100, 4, 255), (1, 2, 3, 0)])
im.save('a.png')
)");
    // A bank that does not yet exist is created, and its palette is built from the file's colours.
    const auto r = tool.run({"import", "--into", "new.spr", "a.png"});
    ASSERT_EQ(r.status, 0) << r.error;
    const auto bank = bank_at(tool, "new.spr");
    EXPECT_EQ(pixels_of(bank->sprites[1].get()), (std::vector<std::uint8_t>{0, 1, 2, 2, 1, 0}));
    // Transparent pixels take index 0 whatever their colour, and the two opaque colours take
    // entries 1 and 2 in order of first appearance, narrowed: (200, 100, 4) → (50, 25, 1) and (8,
    // 12, 16) → (2, 3, 4).
    EXPECT_EQ(std::vector<int>(bank->palette.begin(), bank->palette.begin() + 9),
              (std::vector<int>{0, 0, 0, 50, 25, 1, 2, 3, 4}));
}

TEST(ImportLimits, RefusesWhatNoBankCanHold) {
    ToolRun tool;
    // 321 is one pixel wider than the 320 a sprite allows.
    const std::vector<std::uint8_t> wide(321, 1);
    cli::IndexedPng png;
    png.width = 321;
    png.height = 1;
    png.indices = wide;
    cli_test::write_bytes(tool.file("wide.png"), cli::encode_indexed_png(png));
    png.width = 1;
    // The same row cut to its first pixel makes a 1 x 1 picture.
    png.indices = std::span(wide).first(1);
    cli_test::write_bytes(tool.file("dot.png"), cli::encode_indexed_png(png));
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"import", "--into", "b.spr", "wide.png"},
         "brimlo-tool: wide.png: the picture is 321 x 1, larger than a sprite can be (320 x 200)\n"},
        {{"import", "--into", "b.spr", "--first-slot", "1000", "dot.png", "dot.png"},
         "brimlo-tool: dot.png: the picture would go to slot 1001; the bank has 1000 slots\n"},
        {{"import", "--into", "b.spr", "dot.png", "--grid", "2x2"}, "brimlo-tool: dot.png: holds no whole 2x2 cell\n"},
    };
    for (const auto& c : cases) {
        const auto r = tool.run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.error, c.error);
        // Each refused import leaves no bank file behind.
        EXPECT_FALSE(std::filesystem::exists(tool.file("b.spr")));
    }
}

}  // namespace

namespace {

TEST(FrameFiles, GoInNaturalOrderAndKeepLowBitDepthIndices) {
    if (!std::filesystem::exists(python)) GTEST_SKIP() << "no python3";
    ToolRun tool;
    // f1: 1 bit, f2: 2 bits, f10: 4 bits; each pixel's index is its position modulo the colours.
    run_pil(tool, R"(
for name, bits in (('f1', 1), ('f2', 2), ('f10', 4)):
    im = Image.new('P', (6, 2)); im.putpalette([i * 5 % 256 for i in range(3 << bits)])
    im.putdata([i % (1 << bits) for i in range(12)]); im.save(name + '.png', bits=bits)
)");
    // The files are named in reverse order and end up in slots 1, 2 and 3 as f1, f2 and f10, so
    // the order is numeric, not the f1, f10, f2 of a plain text sort.
    const auto r = tool.run({"import", "--into", "frames.spr", "f10.png", "f2.png", "f1.png"});
    ASSERT_EQ(r.status, 0) << r.error;
    const auto bank = bank_at(tool, "frames.spr");
    const int bits[] = {1, 2, 4};
    for (int slot = 1; slot <= 3; ++slot) {
        std::vector<std::uint8_t> expected;
        for (int i = 0; i < 12; ++i) expected.push_back(std::uint8_t(i % (1 << bits[slot - 1])));
        EXPECT_EQ(pixels_of(bank->sprites[slot].get()), expected) << slot;
    }
}

}  // namespace
