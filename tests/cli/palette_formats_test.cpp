// The palette file formats: every format's colours through every other format unchanged,
// files as other programs write them, the 6-bit / 8-bit reading of the VGA layout, and
// the faults each reader names.
#include "cli/palette_formats.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using cli::InputDepth;
using cli::PaletteFormat;
using cli::RgbPalette;
using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A linear search of the format registry by name; throwing turns a misspelled name into a test
// failure instead of a null reference.
const PaletteFormat& format_named(std::string_view name) {
    for (const PaletteFormat* f : cli::palette_formats())
        if (f->name == name) return *f;
    throw std::runtime_error("no format " + std::string(name));
}

// Every 6-bit value in every component, as the 8-bit colours a 6-bit palette stands for.
RgbPalette six_bit_colors() {
    RgbPalette p{};
    // (i * 37 + i / 3) % 64 spreads values over 0..63, e.g. i = 2 gives 74 % 64 = 10; widening
    // them gives colours the VGA writer can narrow back exactly.
    for (int i = 0; i < 768; ++i) p[i] = cli::widen_component(std::uint8_t((i * 37 + i / 3) % 64));
    return p;
}

// Arbitrary 8-bit colours, which every format but the VGA layout holds.
RgbPalette eight_bit_colors() {
    RgbPalette p{};
    // i * 101 + 7 wraps modulo 256, e.g. i = 1 gives 108, above 63, so most values cannot be
    // stored in 6 bits.
    for (int i = 0; i < 768; ++i) p[i] = std::uint8_t(i * 101 + 7);
    return p;
}

// A failed read is recorded with the format's name and error, and an empty PaletteFile is still
// returned so the test can go on.
cli::PaletteFile read_ok(const PaletteFormat& format, const Bytes& bytes, InputDepth depth = InputDepth::detect) {
    const cli::PaletteReadResult r = format.read(bytes, depth);
    EXPECT_TRUE(r.palette) << format.name << ": " << r.error;
    return r.palette.value_or(cli::PaletteFile{});
}

struct Pair {
    const char* from;
    const char* to;
};

void PrintTo(const Pair& p, std::ostream* os) { *os << p.from << "_to_" << p.to; }

// Runs once per ordered pair of formats.
class RoundTrip : public ::testing::TestWithParam<Pair> {};

// A palette written in one format, read back, written in another and read back keeps
// every colour; 6-bit values survive the 8-bit formats exactly.
TEST_P(RoundTrip, KeepsEveryColour) {
    const PaletteFormat& from = format_named(GetParam().from);
    const PaletteFormat& to = format_named(GetParam().to);
    // Any pair that involves the VGA layout uses 6-bit colours, since that layout stores only 6
    // bits per component.
    const bool through_vga = from.name == "vga" || to.name == "vga";
    const RgbPalette original = through_vga ? six_bit_colors() : eight_bit_colors();
    // The palette is written, read, written again in the second format and read, so both writers
    // and both readers take part.
    const cli::PaletteFile first = read_ok(from, from.write(original));
    const cli::PaletteFile second = read_ok(to, to.write(first.colors));
    EXPECT_EQ(second.colors, original);
    // Writers store all 256 entries, so the count read back is always 256.
    EXPECT_EQ(second.count, 256);
}

// Every ordered pair of the five formats, including each format with itself, gives 25 cases.
std::vector<Pair> every_pair() {
    static const char* names[] = {"vga", "jasc", "gpl", "act", "hex"};
    std::vector<Pair> pairs;
    for (const char* a : names)
        for (const char* b : names) pairs.push_back({a, b});
    return pairs;
}

// Cases are named like vga_to_jasc.
INSTANTIATE_TEST_SUITE_P(Formats, RoundTrip, ::testing::ValuesIn(every_pair()), [](const auto& info) {
    return std::string(info.param.from) + "_to_" + info.param.to;
});

TEST(VgaPalette, WritesTheEditorsSixBitBytes) {
    Bytes six(768);
    // Every byte i % 64 fits in 6 bits, so detection reads the file as 6-bit and writing the
    // widened colours must give back the same bytes.
    for (int i = 0; i < 768; ++i) six[i] = std::uint8_t(i % 64);
    const PaletteFormat& vga = format_named("vga");
    const cli::PaletteFile file = read_ok(vga, six);
    EXPECT_EQ(file.depth, 6);
    EXPECT_EQ(file.colors[63], 255);  // 63 is full intensity
    EXPECT_EQ(file.colors[32], 130);  // 32 << 2 | 32 >> 4
    EXPECT_EQ(vga.write(file.colors), six);
}

// One reading of a 768-byte VGA file: at most one large byte, the depth asked for, and the depth
// expected.
struct DepthCase {
    const char* name;
    int large_byte;  // -1: every byte below 64; else byte 100 holds this value
    InputDepth asked;
    int depth;         // as read; 0: refused
};

void PrintTo(const DepthCase& c, std::ostream* os) { *os << c.name; }

class VgaDepth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(VgaDepth, IsReadAsSixBitOnlyWhenEveryByteFits) {
    const DepthCase& c = GetParam();
    // Apart from byte 100, every byte is 40, which fits in 6 bits.
    Bytes bytes(768, 40);
    if (c.large_byte >= 0) bytes[100] = std::uint8_t(c.large_byte);
    const cli::PaletteReadResult r = format_named("vga").read(bytes, c.asked);
    if (c.depth == 0) {
        ASSERT_FALSE(r.palette);
        EXPECT_EQ(r.error, "byte 100 is " + std::to_string(c.large_byte) + ", too large for a 6-bit palette");
        return;
    }
    ASSERT_TRUE(r.palette) << r.error;
    EXPECT_EQ(r.palette->depth, c.depth);
    // Colour byte 0 is 40: widened when read as 6-bit, kept as is when read as 8-bit.
    EXPECT_EQ(r.palette->colors[0], c.depth == 6 ? cli::widen_component(40) : 40);
}

// 63 and 64 sit on either side of the 6-bit limit; a requested depth overrides detection, and
// forcing 6-bit on a large byte is refused.
INSTANTIATE_TEST_SUITE_P(
    Depth, VgaDepth,
    ::testing::Values(DepthCase{"AllBelow64IsSixBit", -1, InputDepth::detect, 6},
                      DepthCase{"ByteOf63StaysSixBit", 63, InputDepth::detect, 6},
                      DepthCase{"ByteOf64MakesItEightBit", 64, InputDepth::detect, 8},
                      DepthCase{"ByteOf255MakesItEightBit", 255, InputDepth::detect, 8},
                      DepthCase{"EightAskedForSmallBytes", -1, InputDepth::eight, 8},
                      DepthCase{"SixAskedForSmallBytes", -1, InputDepth::six, 6},
                      DepthCase{"SixAskedForALargeByteIsRefused", 200, InputDepth::six, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Files as other programs write them.
TEST(PeerFiles, GimpPaletteAsDocumented) {
    // GIMP's own layout: header lines, comments, tabs, names with spaces, fewer than 256.
    const std::string gpl =
        "GIMP Palette\nName: Test colours\nColumns: 4\n#\n# a comment\n"
        "  0   0   0\tBlack\n255 255 255\tWhite paper\n 12  34  56\tUntitled\n\n7 8 9\n";
    // The count of 4 shows that header lines, comment lines and the blank line are skipped, and
    // the names after each tab are ignored.
    const cli::PaletteFile file = read_ok(format_named("gpl"), bytes_of(gpl));
    EXPECT_EQ(file.count, 4);
    const RgbPalette::value_type expected_start[] = {0, 0, 0, 255, 255, 255, 12, 34, 56, 7, 8, 9, 0, 0, 0};
    for (int i = 0; i < 15; ++i) EXPECT_EQ(file.colors[i], expected_start[i]) << i;
    // Bytes from 12 on are the black padding, which overlaps the last three expected values above.
    for (int i = 12; i < 768; ++i) ASSERT_EQ(file.colors[i], 0) << "padding at " << i;
}

TEST(PeerFiles, JascPaletteWithCrLfAndAlpha) {
    // The second colour carries a fourth number, an alpha, which is accepted and dropped.
    const std::string jasc = "JASC-PAL\r\n0100\r\n3\r\n255 0 0\r\n0 128 0 255\r\n1 2 3\r\n";
    const cli::PaletteFile file = read_ok(format_named("jasc"), bytes_of(jasc));
    EXPECT_EQ(file.count, 3);
    EXPECT_EQ(file.colors[0], 255);
    EXPECT_EQ(file.colors[4], 128);
    EXPECT_EQ(file.colors[8], 3);
}

TEST(PeerFiles, LospecHexInEitherCaseWithOrWithoutHash) {
    const cli::PaletteFile file = read_ok(format_named("hex"), bytes_of("1a2B3c\r\n#FFffFF\n\n000001"));
    EXPECT_EQ(file.count, 3);
    EXPECT_EQ(file.colors[0], 0x1a);
    EXPECT_EQ(file.colors[2], 0x3c);
    EXPECT_EQ(file.colors[3], 255);
    EXPECT_EQ(file.colors[8], 1);
}

TEST(PeerFiles, ActWithTrailerUsesItsCount) {
    // 768 colour bytes of 9 are followed by a 4-byte trailer whose first two bytes, 0 and 2, give
    // a count of 2, so those bytes are read high byte first.
    Bytes act(772, 9);
    act[768] = 0;
    act[769] = 2;
    act[770] = 0xFF;
    act[771] = 0xFF;
    const cli::PaletteFile file = read_ok(format_named("act"), act);
    EXPECT_EQ(file.count, 2);
    EXPECT_EQ(file.colors[5], 9);
    // Byte 6 begins the third colour, which lies past the count and so reads as black even though
    // the file holds 9 there.
    EXPECT_EQ(file.colors[6], 0);
}

TEST(Writers, TextFormatsAsOtherProgramsExpect) {
    RgbPalette p{};
    p[0] = 255;
    p[4] = 16;
    const Bytes jasc_bytes = format_named("jasc").write(p);
    const std::string jasc(jasc_bytes.begin(), jasc_bytes.end());
    // JASC is written with CRLF line ends, a count of 256 and decimal components.
    EXPECT_TRUE(jasc.starts_with("JASC-PAL\r\n0100\r\n256\r\n255 0 0\r\n0 16 0\r\n")) << jasc.substr(0, 40);
    const Bytes gpl_bytes = format_named("gpl").write(p);
    const std::string gpl(gpl_bytes.begin(), gpl_bytes.end());
    EXPECT_TRUE(gpl.starts_with("GIMP Palette\n")) << gpl.substr(0, 40);
    // GIMP colour lines right-align each component to three columns and name each entry "Index n"
    // after a tab.
    EXPECT_NE(gpl.find("\n255   0   0\tIndex 0\n  0  16   0\tIndex 1\n"), std::string::npos);
    const Bytes hex_bytes = format_named("hex").write(p);
    EXPECT_EQ(std::string(hex_bytes.begin(), hex_bytes.begin() + 14), "ff0000\n001000\n");
    // Each entry is six lower-case hex digits and a newline, 7 bytes, times 256 entries.
    EXPECT_EQ(hex_bytes.size(), 256u * 7);
    // The .act is written as 768 bytes without the 4-byte trailer.
    EXPECT_EQ(format_named("act").write(p).size(), 768u);
}

struct Refusal {
    const char* name;
    const char* format;
    std::string bytes;
    const char* error;
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class Refuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refuses, NamesTheFault) {
    const cli::PaletteReadResult r = format_named(GetParam().format).read(bytes_of(GetParam().bytes), InputDepth::detect);
    EXPECT_FALSE(r.palette);
    EXPECT_EQ(r.error, GetParam().error);
}

std::string lines(const std::string& line, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += line;
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, Refuses,
    ::testing::Values(
        Refusal{"VgaOfWrongSize", "vga", std::string(700, '\1'), "a VGA palette is 768 bytes, this file has 700"},
        Refusal{"ActOfWrongSize", "act", std::string(769, '\1'),
                "an Adobe color table is 768 or 772 bytes, this file has 769"},
        Refusal{"ActTrailerCountZero", "act", std::string(768, '\1') + std::string(4, '\0'),
                "its trailer gives 0 colours, not 1..256"},
        Refusal{"JascWithoutSignature", "jasc", "JASC\r\n", "it does not start with JASC-PAL"},
        Refusal{"JascOtherVersion", "jasc", "JASC-PAL\n0200\n1\n1 2 3\n", "line 2: expected the version 0100"},
        Refusal{"JascCountTooLarge", "jasc", "JASC-PAL\n0100\n257\n", "line 3: expected the number of colours, 0..256"},
        Refusal{"JascFewerColoursThanCount", "jasc", "JASC-PAL\n0100\n3\n1 2 3\n", "it names 3 colours but holds 1"},
        Refusal{"JascMoreColoursThanCount", "jasc", "JASC-PAL\n0100\n1\n1 2 3\n4 5 6\n",
                "line 5: more colours than the count 1"},
        Refusal{"JascComponentAbove255", "jasc", "JASC-PAL\n0100\n1\n1 256 3\n",
                "line 4: \"256\" is not a number 0..255"},
        Refusal{"GimpWithoutSignature", "gpl", "GIMP\n1 2 3\n", "it does not start with \"GIMP Palette\""},
        Refusal{"GimpTwoNumbers", "gpl", "GIMP Palette\n1 2\n", "line 2: expected red, green and blue"},
        Refusal{"GimpMoreThan256", "gpl", "GIMP Palette\n" + lines("1 2 3\n", 257), "line 258: more than 256 colours"},
        Refusal{"HexNotSixDigits", "hex", "12345\n", "line 1: expected RRGGBB"},
        Refusal{"HexNotHex", "hex", "00000g\n", "line 1: expected RRGGBB"},
        Refusal{"HexMoreThan256", "hex", lines("000000\n", 257), "line 257: more than 256 colours"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file path and its contents, with the format expected to be picked for reading it.
struct Choice {
    const char* path;
    std::string bytes;
    const char* format;  // "" for none
};

void PrintTo(const Choice& c, std::ostream* os) { *os << c.path; }

class InputFormat : public ::testing::TestWithParam<Choice> {};

// The format comes from the path's extension, and for .pal also from the contents, so a null
// result means no palette format.
TEST_P(InputFormat, ComesFromExtensionAndContents) {
    const PaletteFormat* f = cli::palette_format_for_input(GetParam().path, bytes_of(GetParam().bytes));
    EXPECT_EQ(f ? f->name : "", std::string_view(GetParam().format));
}

// A .pal with the JASC signature is JASC, and any other .pal, even a short one, is VGA; extensions
// match in any case; .png, a bare name and ".pal" in a directory part give none. Cases are named
// by index.
INSTANTIATE_TEST_SUITE_P(Files, InputFormat,
                         ::testing::Values(Choice{"a.pal", std::string(768, '\0'), "vga"},
                                           Choice{"dir.x/A.PAL", "JASC-PAL\r\n0100\r\n0\r\n", "jasc"},
                                           Choice{"a.pal", "short", "vga"},
                                           Choice{"a.Col", std::string(768, '\0'), "vga"},
                                           Choice{"a.gpl", "GIMP Palette\n", "gpl"},
                                           Choice{"a.act", std::string(772, '\0'), "act"},
                                           Choice{"a.hex", "ffffff\n", "hex"},
                                           Choice{"a.png", "", ""}, Choice{"pal", "", ""},
                                           Choice{"a.pal/x", "", ""}),
                         [](const auto& info) { return std::to_string(info.index); });

// Only .pal follows the requested layout; every other extension decides alone, so .col stays VGA
// even when JASC is asked, and .png gives null.
TEST(OutputFormat, PalIsVgaOrJascAsAsked) {
    EXPECT_EQ(cli::palette_format_for_output("x.pal", "vga")->name, "vga");
    EXPECT_EQ(cli::palette_format_for_output("x.PAL", "jasc")->name, "jasc");
    EXPECT_EQ(cli::palette_format_for_output("x.col", "jasc")->name, "vga");
    EXPECT_EQ(cli::palette_format_for_output("x.Gpl", "vga")->name, "gpl");
    EXPECT_EQ(cli::palette_format_for_output("x.hex", "vga")->name, "hex");
    EXPECT_EQ(cli::palette_format_for_output("x.act", "vga")->name, "act");
    EXPECT_EQ(cli::palette_format_for_output("x.png", "vga"), nullptr);
}

}  // namespace
