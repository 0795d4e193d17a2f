// `palette` end to end: the editor's palette through every format and back byte for byte,
// the palettes of banks and pictures, files written by ImageMagick and PIL, the 6-bit /
// 8-bit reading of .pal files, and what it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/colour.h"
#include "cli/png_file.h"
#include "formats/pcx.h"
#include "tests/cli/tool_run.h"

namespace {

using cli_test::Bytes;
using cli_test::ToolRun;

// These absolute paths point at the external programs the ImageMagick test runs, so that test
// needs both installed there.
constexpr const char* python = "/usr/bin/python3";
constexpr const char* convert = "/usr/bin/convert";

// The patterned palette's raw bytes stand for the editor's .pal; the info test below expects them
// to be read as 6-bit.
Bytes six_bit_pal() {
    const toolkit::Palette p = cli_test::patterned_palette();
    return Bytes(p.begin(), p.end());
}

Bytes text_of(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The editor's 6-bit .pal through each format (and a second one) and back is the same file.
TEST(PaletteCommand, EditorPaletteThroughEveryFormatComesBackByteForByte) {
    // Each route is a chain of conversions, each step reading the previous step's output, so any
    // lossy step would change the bytes compared at the end.
    ToolRun tool;
    cli_test::write_bytes(tool.file("start.pal"), six_bit_pal());
    const std::vector<std::vector<std::string>> routes{
        {"a.gpl"}, {"a.act"}, {"a.hex"}, {"a.col"}, {"a.gpl", "b.hex"}, {"a.act", "b.gpl", "c.hex"}};
    for (const auto& route : routes) {
        // Every route starts again from the same 6-bit file.
        std::string from = "start.pal";
        for (const std::string& to : route) {
            const auto r = tool.run({"palette", from, to});
            ASSERT_EQ(r.status, 0) << from << " -> " << to << ": " << r.error;
            from = to;
        }
        // Through JASC-PAL too, which shares the .pal extension.
        ASSERT_EQ(tool.run({"palette", from, "j.pal", "--pal-format", "jasc"}).status, 0);
        // j.pal is recognised as JASC by its signature, while back.pal, written without the
        // option, gets the VGA layout, which is what lets it be compared with the starting bytes.
        ASSERT_EQ(tool.run({"palette", "j.pal", "back.pal"}).status, 0);
        EXPECT_EQ(cli_test::read_bytes(tool.file("back.pal")), six_bit_pal()) << route.back();
    }
    // j.pal now holds the output of the last route.
    const Bytes jasc = cli_test::read_bytes(tool.file("j.pal"));
    EXPECT_EQ(std::string(jasc.begin(), jasc.begin() + 10), "JASC-PAL\r\n");
}

TEST(PaletteCommand, EightBitPalKeepsItsBytesAndSixBitIsScaled) {
    ToolRun tool;
    Bytes eight(768);
    // i * 5 wraps modulo 256 and reaches 255, so detection reads the file as 8-bit and the .act
    // must hold the same 768 bytes.
    for (int i = 0; i < 768; ++i) eight[i] = std::uint8_t(i * 5);  // bytes reach 255: 8-bit
    cli_test::write_bytes(tool.file("eight.pal"), eight);
    ASSERT_EQ(tool.run({"palette", "eight.pal", "eight.act"}).status, 0);
    EXPECT_EQ(cli_test::read_bytes(tool.file("eight.act")), eight);

    // Every byte here is below 64, so it is detected as 6-bit and widened: 63 becomes 255 and 32
    // becomes 130 in the .act.
    Bytes small(768, 0);
    small[0] = 63;
    small[1] = 32;
    cli_test::write_bytes(tool.file("small.pal"), small);
    ASSERT_EQ(tool.run({"palette", "small.pal", "six.act"}).status, 0);
    EXPECT_EQ((Bytes{cli_test::read_bytes(tool.file("six.act"))[0], cli_test::read_bytes(tool.file("six.act"))[1]}),
              (Bytes{255, 130}));
    // Forcing 8-bit reading keeps the small bytes unchanged instead of widening them.
    ASSERT_EQ(tool.run({"palette", "small.pal", "as8.act", "--input-depth", "8"}).status, 0);
    EXPECT_EQ(cli_test::read_bytes(tool.file("as8.act")), small);

    // Forcing 6-bit on the 8-bit file is refused with status 1; bytes 0..12 are 0..60, and byte 13
    // is 13 * 5 = 65, the first one above 63.
    const auto refused = tool.run({"palette", "eight.pal", "x.act", "--input-depth", "6"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.error, "brimlo-tool: eight.pal: not a vga palette: byte 13 is 65, too large for a 6-bit palette\n");
}

TEST(PaletteCommand, InfoSaysHowAPalWasRead) {
    ToolRun tool;
    cli_test::write_bytes(tool.file("six.pal"), six_bit_pal());
    // Bytes of 200 cannot be 6-bit, so detection reports this file as 8-bit.
    cli_test::write_bytes(tool.file("eight.pal"), Bytes(768, 200));
    // The JASC count line says 2, which info reports as the palette's size.
    cli_test::write_bytes(tool.file("jasc.pal"), text_of("JASC-PAL\r\n0100\r\n2\r\n1 2 3\r\n4 5 6\r\n"));
    const auto r = tool.run({"info", "six.pal", "eight.pal", "jasc.pal"});
    ASSERT_EQ(r.status, 0) << r.error;
    EXPECT_EQ(r.out,
              "six.pal: palette file (vga, read as 6-bit), palette of 256 colours\n"
              "eight.pal: palette file (vga, read as 8-bit), palette of 256 colours\n"
              "jasc.pal: palette file (jasc), palette of 2 colours\n");
    const auto json = tool.run({"info", "--json", "eight.pal"});
    // The JSON form gives the depth as a componentBits field.
    EXPECT_NE(json.out.find("\"componentBits\": 8"), std::string::npos) << json.out;
}

TEST(PaletteCommand, PaletteOfABankAndOfPictures) {
    ToolRun tool;
    auto table = std::make_unique<formats::SpriteTable>();
    (*table)[4] = cli_test::patterned_block(2, 2, 1);
    cli_test::write_bytes(tool.file("bank.spr"), formats::encode_sprite_file(cli_test::patterned_palette(), *table));
    ASSERT_EQ(tool.run({"palette", "bank.spr", "bank.pal"}).status, 0);
    // The bank was written with the patterned palette, so its extracted palette written as .pal
    // must equal those raw bytes.
    EXPECT_EQ(cli_test::read_bytes(tool.file("bank.pal")), six_bit_pal());

    // A PCX's and a PNG's 8-bit bytes are kept exactly.
    cli::RgbPalette rgb{};
    // 255 - i % 251 runs from 255 down to 5, mostly above 63, so these bytes are held only by
    // formats that keep 8 bits per component.
    for (int i = 0; i < 768; ++i) rgb[i] = std::uint8_t(255 - i % 251);
    const auto picture = cli_test::patterned_block(4, 3, 2);
    cli_test::write_bytes(tool.file("pic.pcx"), formats::encode_pcx_rgb(*picture, rgb, formats::default_pcx_header()));
    cli_test::write_bytes(tool.file("pic.png"), cli::encode_indexed_png(cli::indexed_png_of(*picture, rgb)));
    // Both pictures carry the same palette and overwrite the same out.act in turn.
    for (const char* input : {"pic.pcx", "pic.png"}) {
        ASSERT_EQ(tool.run({"palette", input, "out.act"}).status, 0) << input;
        EXPECT_EQ(cli_test::read_bytes(tool.file("out.act")), Bytes(rgb.begin(), rgb.end())) << input;
    }
}

// ImageMagick writes an indexed PNG of a few colours; PIL says what its palette is.
TEST(PaletteCommand, ImageMagickPngPaletteAsPilReadsIt) {
    ToolRun tool;
    // Three 2 x 2 solid tiles are appended side by side, and the PNG8 prefix makes ImageMagick
    // write an indexed PNG.
    ASSERT_EQ(tool.run_program(convert, {"-size", "2x2", "xc:#102030", "xc:#f0e0d0", "xc:#0a0b0c", "+append",
                                         "PNG8:im.png"})
                  .status,
              0);
    ASSERT_EQ(tool.run({"palette", "im.png", "im.gpl"}).status, 0);
    // The script prints PIL's palette padded to 256 entries in the same "r g b<tab>Index n" layout
    // as the .gpl colour lines, so the two can be compared as text.
    const auto pil = tool.run_program(python, {"-c",
                                               "from PIL import Image\n"
                                               "im = Image.open('im.png')\n"
                                               "p = im.getpalette()\n"
                                               "p += [0] * (768 - len(p))\n"
                                               "for i in range(256): print('%3d %3d %3d\\tIndex %d' % (p[3*i], p[3*i+1], p[3*i+2], i))\n"});
    ASSERT_EQ(pil.status, 0) << pil.error;
    const Bytes gpl = cli_test::read_bytes(tool.file("im.gpl"));
    const std::string text(gpl.begin(), gpl.end());
    // Everything after the "#" line that ends the GIMP header must equal PIL's listing.
    EXPECT_EQ(text.substr(text.find("#\n") + 2), pil.out);
    // The three requested colours appear in decimal, right-aligned to three columns.
    for (const char* colour : {" 16  32  48", "240 224 208", " 10  11  12"})
        EXPECT_NE(text.find(colour), std::string::npos) << colour;
}

// A palette of fewer than 256 colours is padded with black.
TEST(PaletteCommand, ShortPalettesPadWithBlack) {
    ToolRun tool;
    // Two hex colours, red then green, become entries 0 and 1; every byte after them must be zero.
    cli_test::write_bytes(tool.file("two.hex"), text_of("ff0000\n00ff00\n"));
    ASSERT_EQ(tool.run({"palette", "two.hex", "two.act"}).status, 0);
    Bytes expected(768, 0);
    expected[0] = 255;
    // Byte 4 is the green component of the second colour.
    expected[4] = 255;
    EXPECT_EQ(cli_test::read_bytes(tool.file("two.act")), expected);
}

// One refused command line: its arguments, the expected exit status and the expected start of
// stderr.
struct Refusal {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    const char* error;  // the start of stderr
};

// Prints only the case name so gtest reports a failing case by name.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class PaletteRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(PaletteRefuses, WithOneLineNamingTheFile) {
    ToolRun tool;
    // Every case gets the same input files, and start.pal must still hold its original bytes
    // afterwards, whatever was refused.
    cli_test::write_bytes(tool.file("start.pal"), six_bit_pal());
    std::string many;
    for (int i = 0; i < 257; ++i) many += "010203\n";
    cli_test::write_bytes(tool.file("many.hex"), text_of(many));
    cli_test::write_bytes(tool.file("pic.blk"), {2, 0, 1, 0, 5, 6});
    const auto r = tool.run(GetParam().arguments);
    EXPECT_EQ(r.status, GetParam().status);
    EXPECT_TRUE(r.error.starts_with(GetParam().error)) << r.error;
    EXPECT_EQ(cli_test::read_bytes(tool.file("start.pal")), six_bit_pal());
}

// Status 1 marks files that cannot be used and status 2 marks bad option values; "./start.pal" is
// spelled differently from the input yet is still caught as the same file.
INSTANTIATE_TEST_SUITE_P(
    Cases, PaletteRefuses,
    ::testing::Values(
        Refusal{"OutputIsInput", {"palette", "start.pal", "./start.pal"}, 1, "brimlo-tool: ./start.pal: is also an input"},
        Refusal{"UnknownOutputExtension", {"palette", "start.pal", "out.txt"}, 1,
                "brimlo-tool: out.txt: not a palette file name (.pal, .col, .gpl, .act, .hex)\n"},
        Refusal{"MoreThan256Colours", {"palette", "many.hex", "out.gpl"}, 1,
                "brimlo-tool: many.hex: not a hex palette: line 257: more than 256 colours\n"},
        Refusal{"MissingInput", {"palette", "none.gpl", "out.pal"}, 1, "brimlo-tool: none.gpl: no such file\n"},
        Refusal{"PictureWithoutPalette", {"palette", "pic.blk", "out.pal"}, 1, "brimlo-tool: pic.blk: "},
        Refusal{"BadPalFormat", {"palette", "start.pal", "o.pal", "--pal-format", "riff"}, 2, "brimlo-tool: "},
        Refusal{"BadInputDepth", {"palette", "start.pal", "o.pal", "--input-depth", "7"}, 2, "brimlo-tool: "}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
