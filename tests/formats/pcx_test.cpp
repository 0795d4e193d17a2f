/*
 * Checks the PCX reader and writer through their byte layout. Each writer case builds a picture,
 * encodes it, compares the run-length bytes right after the 128-byte header, and decodes the file
 * again to check the pixels come back unchanged. Reader cases build files by hand with pcx_header
 * and palette_tail, then check the status, the pixels, the palette scaling and which headers get
 * refused. The PcxHeaderRecord fixture covers state shared between calls: load_pcx records the
 * header of the last file read and save_pcx writes the next file with it. The fixture resets that
 * state before and after each test so no test sees another's header.
 */
#include "formats/pcx.h"

#include <gtest/gtest.h>

#include "tests/formats/format_fixtures.h"

namespace {

using format_fixtures::block_of;
using format_fixtures::ByteBuilder;
using format_fixtures::Bytes;
using format_fixtures::patterned_block;
using format_fixtures::pixels_of;
using format_fixtures::ramp_palette;
using format_fixtures::read_bytes;
using format_fixtures::ScratchDir;
using format_fixtures::write_bytes;
using formats::PcxHeader;
using formats::ReadStatus;

// Pixel data starts at this offset in every file, so header_bytes plus an index addresses the
// first encoded row.
constexpr std::size_t header_bytes = 128;
constexpr std::size_t palette_bytes = 769;  // the 0Ch marker and 256 entries

// Reads a little-endian word, so bytes 0x02, 0x00 at the given offset give 2.
std::uint16_t word_at(const Bytes& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); }

// A header as another program might write it for a width x height picture.
ByteBuilder pcx_header(std::uint16_t width, std::uint16_t height, std::uint8_t planes = 1, std::uint8_t bits = 8,
                       std::uint16_t bytes_per_line = 0) {
    ByteBuilder b;
    // Both minimum coordinates are 0 and the maxima are width - 1 and height - 1, so a 3 x 1
    // header stores 2 and 0. A width of 0 wraps to 0xFFFF, which the zero-width case depends on.
    b.bytes({10, 5, 1, bits}).word(0).word(0).word(std::uint16_t(width - 1)).word(std::uint16_t(height - 1));
    // The 48 zero bytes fill the 16-colour palette area. The plane count follows a zero byte, and
    // bytes_per_line is the width unless a case passes its own.
    b.word(72)
        .word(72)
        .fill(48, 0)
        .bytes({0, planes})
        .word(bytes_per_line ? bytes_per_line : width)
        .word(1)
        .fill(58, 0);
    return b;
}

// The palette tail of a file: the marker and each component as the file stores it.
Bytes palette_tail(std::uint8_t component) {
    // Every one of the 768 components gets the same stored value, so the tests can check only the
    // first and last entries.
    Bytes tail(palette_bytes, component);
    tail[0] = 0x0C;
    return tail;
}

formats::ReadResult decode(const Bytes& bytes, toolkit::Palette& pal) {
    // Gives decode_pcx a scratch header, because these callers do not inspect the header.
    PcxHeader header{};
    return formats::decode_pcx(bytes, pal, header);
}

TEST(PcxWriter, EncodesRowsAsTheEncoderCountsThem) {
    // 320 equal pixels are more than one run can count, so the encoder has to split them.
    const Bytes sevens(320, 7);
    struct Case {
        const char* name;
        Bytes row;
        std::uint8_t next;  // first pixel of the row below
        Bytes encoded;
    };
    // Each expected sequence reflects the encoder looking at the first pixel of the next row. With
    // {5,5,5,5} followed by 6 it writes a run of 3 and then the fourth 5 alone. Followed by 5, it
    // writes one run of 4. Colours of C0h and above can never stand alone, so 200 becomes C1h C8h
    // while BFh is written raw. 320 sevens become five runs of 63 (315 pixels), a run of 4, and a
    // final lone 7.
    const Case cases[] = {
        {"run then the stretch's last pixel", {5, 5, 5, 5}, 6, {0xC3, 0x05, 0x05}},
        {"pair", {1, 1, 2}, 3, {0xC1, 0x01, 0x01, 0x02}},
        {"lone pixels", {1, 2, 3}, 4, {0x01, 0x02, 0x03}},
        {"colour above BFh alone", {200}, 0, {0xC1, 0xC8}},
        {"colour BFh alone", {0xBF}, 0, {0xBF}},
        {"runs of 63", sevens, 0, {0xFF, 7, 0xFF, 7, 0xFF, 7, 0xFF, 7, 0xFF, 7, 0xC4, 7, 7}},
        {"run takes the last pixel when the next row starts alike", {5, 5, 5, 5}, 5, {0xC4, 0x05}},
        {"lone last pixel joined through the next row", {1, 2, 9}, 9, {0x01, 0x02, 0xC1, 0x09}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes pixels = c.row;
        pixels.push_back(c.next);
        // Builds the second row as next followed by next + 1 repeated, so only its first pixel can
        // match the first row. For {5,5,5,5} with next 6, the second row is {6,7,7,7}.
        pixels.insert(pixels.end(), c.row.size() - 1, static_cast<std::uint8_t>(c.next + 1));
        const auto picture = block_of(int(c.row.size()), 2, pixels);
        const Bytes file = formats::encode_pcx(*picture, ramp_palette(), formats::default_pcx_header());
        // Only the first row's bytes are compared. Decoding the whole file afterwards checks that
        // the second row also survives.
        ASSERT_GE(file.size(), header_bytes + c.encoded.size());
        EXPECT_EQ(Bytes(file.begin() + header_bytes, file.begin() + header_bytes + c.encoded.size()), c.encoded);

        toolkit::Palette pal{};
        const formats::ReadResult back = decode(file, pal);
        EXPECT_EQ(back.status, ReadStatus::ok);
        ASSERT_TRUE(back.block);
        EXPECT_EQ(pixels_of(*back.block), pixels);
    }
}

TEST(PcxWriter, LastRowEndsAtTheBlocksEnd) {
    const Bytes file =
        formats::encode_pcx(*block_of(4, 1, {5, 5, 5, 5}), ramp_palette(), formats::default_pcx_header());
    // With no row below, the last pixel is written alone, exactly as when the next row starts with
    // a different colour.
    EXPECT_EQ(Bytes(file.begin() + header_bytes, file.end() - palette_bytes), (Bytes{0xC3, 0x05, 0x05}));
}

TEST(PcxWriter, FullScreenHeaderAndPalette) {
    const toolkit::Palette pal = ramp_palette();
    const Bytes file = formats::encode_pcx(*patterned_block(320, 200), pal, formats::default_pcx_header());
    // The header the default settings produce for a 320 x 200 picture. Each resolution field is
    // 75, and the bytes-per-line word is 320.
    const Bytes expected_head = ByteBuilder()
                                    .bytes({10, 5, 1, 8})
                                    .word(0)
                                    .word(0)
                                    .word(319)
                                    .word(199)
                                    .word(75)
                                    .word(75)
                                    .fill(48, 0)
                                    .bytes({0x13, 1})
                                    .word(320)
                                    .word(0)
                                    .fill(58, 0)
                                    .done();
    EXPECT_EQ(Bytes(file.begin(), file.begin() + header_bytes), expected_head);
    ASSERT_GT(file.size(), header_bytes + palette_bytes);
    const std::size_t tail = file.size() - palette_bytes;
    EXPECT_EQ(file[tail], 0x0C);
    // The writer multiplies each stored 0-63 component by 4, so 63 is written as 252.
    for (std::size_t i = 0; i < pal.size(); ++i) EXPECT_EQ(file[tail + 1 + i], pal[i] * 4) << i;
}

TEST(PcxReader, RefusesOtherKindsOfPictures) {
    struct Case {
        const char* name;
        Bytes bytes;
        ReadStatus expected;
    };
    // Each damaged variant starts from a valid file and changes a single byte. Byte 0 is the
    // maker, and byte 4 is the low byte of x min, which becomes 5 while x max is 2.
    Bytes other_maker = pcx_header(2, 1).bytes({1, 2}).bytes(palette_tail(4)).done();
    other_maker[0] = 11;
    Bytes x_min_after_x_max = pcx_header(3, 1).bytes({1, 2, 3}).bytes(palette_tail(4)).done();
    x_min_after_x_max[4] = 5;
    // 300 x 220 is 66000 pixels and is refused, while the 320 x 200 pictures elsewhere (64000
    // pixels) load. A width of 0 stores x max as 0xFFFF.
    const Case cases[] = {
        {"two planes", pcx_header(2, 1, 2).bytes({1, 2, 3, 4}).bytes(palette_tail(4)).done(),
         ReadStatus::not_this_format},
        {"four bits", pcx_header(2, 1, 1, 4).bytes({1}).bytes(palette_tail(4)).done(), ReadStatus::not_this_format},
        {"other maker", other_maker, ReadStatus::not_this_format},
        {"header cut short", Bytes(100, 10), ReadStatus::damaged},
        {"height 256", pcx_header(1, 256).done(), ReadStatus::bad_size},
        {"too many pixels", pcx_header(300, 220).done(), ReadStatus::bad_size},
        {"zero width", pcx_header(0, 5).done(), ReadStatus::bad_size},
        {"x min after x max", x_min_after_x_max, ReadStatus::bad_size},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The palette and header start from known values so the test can show a refused file
        // changes neither.
        toolkit::Palette pal = ramp_palette();
        PcxHeader header = formats::default_pcx_header();
        const formats::ReadResult r = formats::decode_pcx(c.bytes, pal, header);
        EXPECT_EQ(r.status, c.expected);
        EXPECT_FALSE(r.block);
        EXPECT_EQ(pal, ramp_palette());
        // Only a header of a 256-colour picture is kept for the next file written.
        if (c.expected != ReadStatus::bad_size) {
            // Bad-size headers are skipped here because the reader may already have recorded them.
            EXPECT_EQ(header, formats::default_pcx_header());
        }
    }
}

TEST(PcxReader, ScalesThePaletteToSixBits) {
    // Each stored component is divided by 4 and rounded down: 3 gives 0, 4 gives 1, 128 gives 32
    // and 255 gives 63.
    for (const auto& [stored, loaded] : {std::pair{255, 63}, {3, 0}, {4, 1}, {252, 63}, {128, 32}}) {
        toolkit::Palette pal{};
        const Bytes file = pcx_header(1, 1).bytes({9}).bytes(palette_tail(std::uint8_t(stored))).done();
        ASSERT_TRUE(decode(file, pal).block);
        EXPECT_EQ(pal[0], loaded) << stored;
        EXPECT_EQ(pal[767], loaded) << stored;
    }
}

TEST(PcxReader, DecodesRowsOfBytesPerLineAndKeepsWidthPixelsOfEach) {
    struct Case {
        const char* name;
        std::uint16_t width;
        std::uint16_t height;
        std::uint16_t bytes_per_line;
        Bytes rows;
        Bytes pixels;
    };
    // Runs are counted across the whole stream, not per row. With width 3 and 4 bytes per line,
    // C5h 9 fills three pixels and the pad byte, then one more pixel of the second row, so 1, 2
    // complete it as {9,1,2}. A run of 0 (C0h 9) produces nothing, and a run reaching past the
    // last row is cut off there.
    const Case cases[] = {
        // Another program pads odd rows to an even length: the pad byte is dropped.
        {"padded odd rows", 3, 2, 4, {1, 2, 3, 0, 4, 5, 6, 0}, {1, 2, 3, 4, 5, 6}},
        {"bytes per line equal to the width", 3, 2, 3, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
        {"bytes per line below the width reads the width", 3, 2, 1, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
        {"run crossing a row end carries on", 2, 2, 2, {0xC3, 7, 1}, {7, 7, 7, 1}},
        {"run crossing the padding", 3, 2, 4, {0xC5, 9, 1, 2, 3}, {9, 9, 9, 9, 1, 2}},
        {"run past the last row stops there", 2, 1, 2, {0xC5, 4}, {4, 4}},
        {"empty run", 2, 1, 2, {0xC0, 9, 0xC2, 4}, {4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        toolkit::Palette pal{};
        const Bytes file =
            pcx_header(c.width, c.height, 1, 8, c.bytes_per_line).bytes(c.rows).bytes(palette_tail(8)).done();
        const formats::ReadResult r = decode(file, pal);
        ASSERT_TRUE(r.block);
        EXPECT_EQ(r.block->width(), c.width);
        EXPECT_EQ(r.block->height(), c.height);
        EXPECT_EQ(pixels_of(*r.block), c.pixels);
    }
}

TEST(PcxReader, FileEndingEarlyReadsAsFFh) {
    toolkit::Palette pal{};
    // 70 x 2 needs 140 pixels, but only the first two arrive (C2h 1). Each missing byte reads as
    // FFh, and so does the missing palette, so every component ends up as FFh / 4 = 63.
    const Bytes file = pcx_header(70, 2).bytes({0xC2, 1}).done();
    const formats::ReadResult r = decode(file, pal);
    EXPECT_EQ(r.status, ReadStatus::partial);
    ASSERT_TRUE(r.block);
    Bytes expected(140, 0xFF);
    expected[0] = expected[1] = 1;
    EXPECT_EQ(pixels_of(*r.block), expected);
    for (const std::uint8_t component : pal) EXPECT_EQ(component, 63);
}

class PcxHeaderRecord : public ::testing::Test {
protected:
    // The recorded header persists between load_pcx and save_pcx calls, so it is reset on both
    // sides of each test.
    void SetUp() override { formats::reset_pcx_state(); }
    void TearDown() override { formats::reset_pcx_state(); }
    ScratchDir dir;
};

TEST_F(PcxHeaderRecord, NextFileWrittenCarriesTheHeaderLastRead) {
    // Byte 1 is the version, byte 2 the encoding, byte 12 the low byte of the horizontal
    // resolution. The other changed bytes are arbitrary and only have to reappear in the written
    // file.
    Bytes version3 = pcx_header(2, 1).bytes({1, 2}).bytes(palette_tail(4)).done();
    version3[1] = 3;
    version3[2] = 0;       // claims no encoding, yet its rows are read as runs all the same
    version3[12] = 0x2C;   // horizontal resolution 300
    version3[20] = 0x55;   // inside the 16-colour palette
    version3[100] = 0x77;  // filler
    write_bytes(dir.file("v3.pcx"), version3);
    toolkit::Palette pal{};
    ASSERT_TRUE(formats::load_pcx(dir.file("v3.pcx"), pal).block);

    // A file that is refused leaves the record alone.
    Bytes planes2 = version3;
    planes2[65] = 2;
    // Version 9 is set along with two planes so the output can prove this refused header was never
    // recorded: out[1] stays 3.
    planes2[1] = 9;
    write_bytes(dir.file("planes2.pcx"), planes2);
    EXPECT_FALSE(formats::load_pcx(dir.file("planes2.pcx"), pal).block);

    // The saved picture is 3 x 2. The output should take its size fields from the picture and
    // everything else from the recorded header.
    ASSERT_TRUE(formats::save_pcx(dir.file("out.pcx"), *block_of(3, 2, {1, 2, 3, 4, 5, 6}), ramp_palette()));
    const Bytes out = read_bytes(dir.file("out.pcx"));
    ASSERT_GT(out.size(), header_bytes);
    EXPECT_EQ(out[1], 3);
    EXPECT_EQ(out[2], 1);  // the rows written are run-length encoded, whatever the file read said
    EXPECT_EQ(out[12], 0x2C);
    EXPECT_EQ(out[20], 0x55);
    EXPECT_EQ(out[100], 0x77);
    // X max = 3 - 1 = 2 at offset 8, y max = 1 at offset 10, and bytes per line = 3 at offset 66.
    EXPECT_EQ(word_at(out, 8), 2);
    EXPECT_EQ(word_at(out, 10), 1);
    EXPECT_EQ(word_at(out, 66), 3);
}

TEST_F(PcxHeaderRecord, FilesRoundTripAndFailuresAreReported) {
    const auto picture = patterned_block(320, 200);
    ASSERT_TRUE(formats::save_pcx(dir.file("pic.pcx"), *picture, ramp_palette()));
    toolkit::Palette pal{};
    const formats::ReadResult r = formats::load_pcx(dir.file("pic.pcx"), pal);
    EXPECT_EQ(r.status, ReadStatus::ok);
    ASSERT_TRUE(r.block);
    EXPECT_EQ(pixels_of(*r.block), pixels_of(*picture));
    EXPECT_EQ(pal, ramp_palette());

    // Saving into a directory that does not exist must fail, and loading a missing file reports
    // cannot_open rather than damaged.
    EXPECT_FALSE(formats::save_pcx(dir.file("no dir/x.pcx"), *picture, ramp_palette()));
    EXPECT_EQ(formats::load_pcx(dir.file("none.pcx"), pal).status, ReadStatus::cannot_open);
}

}  // namespace
