/*
 * Tests the BLK and PAK picture formats. Both start with the width and height as little-endian
 * 16-bit words; BLK then stores the raw pixels, while PAK stores tokens row by row and ends with
 * the token 00 01. The writer cases pin the exact token bytes and then decode each result to check
 * the round trip. The reader cases build files by hand with ByteBuilder to show how short, damaged
 * or oversized input maps to a ReadStatus. The file cases save and load through a ScratchDir on
 * disk.
 */
#include "formats/blk_pak.h"

#include <gtest/gtest.h>

#include "tests/formats/format_fixtures.h"

namespace {

using format_fixtures::block_of;
using format_fixtures::ByteBuilder;
using format_fixtures::Bytes;
using format_fixtures::patterned_block;
using format_fixtures::pixels_of;
using format_fixtures::read_bytes;
using format_fixtures::ScratchDir;
using formats::ReadStatus;

// The tokens of a one-row picture: the file without its header and end token.
Bytes pak_tokens(const Bytes& row) {
    // Encodes the row as a width-by-1 block: a 4-byte header plus the 2-byte end token means any
    // well-formed file is at least 6 bytes long.
    const Bytes file = formats::encode_pak(*block_of(int(row.size()), 1, row));
    EXPECT_GE(file.size(), 6u);
    EXPECT_EQ(Bytes(file.end() - 2, file.end()), (Bytes{0, 1}));
    return Bytes(file.begin() + 4, file.end() - 2);
}

Bytes repeated(std::size_t count, std::uint8_t v) { return Bytes(count, v); }

// No two neighbours equal and no pixel equal to the one two places on.
Bytes without_pairs(std::size_t count) {
    Bytes row;
    // i % 3 gives 0, 1, 2, 0, 1, 2, …, so no pixel equals either of the next two, and the writer
    // emits literals instead of runs.
    for (std::size_t i = 0; i < count; ++i) row.push_back(static_cast<std::uint8_t>(i % 3));
    return row;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(PakWriter, EncodesRowsInRunsAndLiteralBlocks) {
    Bytes ten;
    for (std::uint8_t i = 0; i < 10; ++i) ten.push_back(i);
    const Bytes no_pairs = without_pairs(300);
    struct Case {
        const char* name;
        Bytes row;
        Bytes tokens;
    };
    // In these tokens a nonzero byte n followed by a value is a run of n copies, and 00 n is a
    // literal of the next n bytes. Runs and literals stop at 255: 300 equal pixels give FF 05 then
    // 2D 05 (255 + 45), and 256 give FF 09 then 01 09. A pixel that stands alone before a pair
    // becomes a run of one, not a one-byte literal.
    const Case cases[] = {
        {"one run", {5, 5, 5, 5}, {0x04, 0x05}},
        {"lone pixels are runs of one", {1, 2, 2, 3}, {0x01, 0x01, 0x02, 0x02, 0x01, 0x03}},
        {"literal stops before a pair", {1, 1, 2, 3, 3, 3, 4}, {0x02, 0x01, 0x01, 0x02, 0x03, 0x03, 0x01, 0x04}},
        {"literal takes the row's last pixel", ten, concat({{0x00, 0x0A}, ten})},
        {"long run", repeated(300, 5), {0xFF, 0x05, 0x2D, 0x05}},
        {"run of exactly 256", repeated(256, 9), {0xFF, 0x09, 0x01, 0x09}},
        {"long literal", no_pairs,
         concat({{0x00, 0xFF},
                 Bytes(no_pairs.begin(), no_pairs.begin() + 255),
                 {0x00, 0x2D},
                 Bytes(no_pairs.begin() + 255, no_pairs.end())})},
        {"single pixel", {200}, {0x01, 200}},
        {"literal then pair at the end", {1, 2, 3, 3}, {0x00, 0x02, 0x01, 0x02, 0x02, 0x03}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pak_tokens(c.row), c.tokens);
        const formats::ReadResult back =
            formats::decode_pak(formats::encode_pak(*block_of(int(c.row.size()), 1, c.row)));
        EXPECT_EQ(back.status, ReadStatus::ok);
        ASSERT_TRUE(back.block);
        EXPECT_EQ(pixels_of(*back.block), c.row);
    }
}

// Each 320-pixel row splits into runs of 255 (FF) and 65 (41), giving 200 rows of 4 bytes between
// the header and the end token.
TEST(PakWriter, OneColourScreenIsTwoRunsARow) {
    const Bytes file = formats::encode_pak(*block_of(320, 200, repeated(64000, 0x17)));
    ByteBuilder expected;
    expected.word(320).word(200);
    for (int y = 0; y < 200; ++y) expected.bytes({0xFF, 0x17, 0x41, 0x17});
    expected.bytes({0x00, 0x01});
    EXPECT_EQ(file, expected.done());
}

TEST(PakWriter, RowsAreEncodedEachByItself) {
    // Equal pixels across a row end still give one run per row.
    const Bytes file = formats::encode_pak(*block_of(3, 2, repeated(6, 4)));
    // With a 3 x 2 block of 4s the writer gives 03 04 for each row rather than a single 06 04.
    EXPECT_EQ(file, (ByteBuilder().word(3).word(2).bytes({3, 4, 3, 4, 0, 1}).done()));
}

TEST(PakReader, DecodesTokensAndStopsWithinTheBlock) {
    struct Case {
        const char* name;
        Bytes tokens;
        ReadStatus expected;
        Bytes pixels;  // of a 4 x 2 picture
    };
    // Runs may cross a row end ("run over a row end" fills row one and two pixels of row two).
    // Pixels that no token reaches stay 0. Anything that would write past the 8 pixels is clipped
    // and the status becomes partial; for example, 6 ones then a run of 255 twos keeps only 2 of
    // the twos.
    const Case cases[] = {
        {"runs and a literal", {3, 7, 0, 3, 1, 2, 3, 2, 9, 0, 1}, ReadStatus::ok, {7, 7, 7, 1, 2, 3, 9, 9}},
        {"run over a row end", {6, 7, 2, 8, 0, 1}, ReadStatus::ok, {7, 7, 7, 7, 7, 7, 8, 8}},
        {"00 00 is skipped", {0, 0, 8, 5, 0, 0, 0, 1}, ReadStatus::ok, {5, 5, 5, 5, 5, 5, 5, 5}},
        {"end at once", {0, 1, 8, 5}, ReadStatus::partial, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"no end token", {8, 5}, ReadStatus::partial, {5, 5, 5, 5, 5, 5, 5, 5}},
        {"run past the picture", {6, 1, 255, 2, 0, 1}, ReadStatus::partial, {1, 1, 1, 1, 1, 1, 2, 2}},
        {"literal past the picture", {6, 1, 0, 4, 2, 3, 4, 5, 0, 1}, ReadStatus::partial, {1, 1, 1, 1, 1, 1, 2, 3}},
        {"literal cut by the file's end", {6, 1, 0, 9, 2}, ReadStatus::partial, {1, 1, 1, 1, 1, 1, 2, 0}},
        {"token cut by the file's end", {6, 1, 2}, ReadStatus::partial, {1, 1, 1, 1, 1, 1, 0, 0}},
        {"too few pixels", {5, 3, 0, 1}, ReadStatus::partial, {3, 3, 3, 3, 3, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case reads as a 4 x 2 picture, so the expected pixels are always 8 long.
        const formats::ReadResult r = formats::decode_pak(ByteBuilder().word(4).word(2).bytes(c.tokens).done());
        EXPECT_EQ(r.status, c.expected);
        ASSERT_TRUE(r.block);
        EXPECT_EQ(r.block->width(), 4);
        EXPECT_EQ(r.block->height(), 2);
        EXPECT_EQ(pixels_of(*r.block), c.pixels);
    }
}

TEST(BlkPakReaders, RefuseSizesNoBlockHolds) {
    struct Case {
        std::uint16_t width;
        std::uint16_t height;
        ReadStatus expected;
    };
    const Case cases[] = {
        {256, 256, ReadStatus::bad_size},  // 65,540 bytes, 4 in 16 bits
        {0, 5, ReadStatus::bad_size},         {5, 0, ReadStatus::bad_size},
        {1, 256, ReadStatus::bad_size},  // the Block header keeps one height byte
        {65535, 65535, ReadStatus::bad_size}, {65529, 1, ReadStatus::bad_size},
        {257, 255, ReadStatus::bad_size},     {65528, 1, ReadStatus::ok},
        {256, 255, ReadStatus::ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const std::size_t pixels = std::size_t(c.width) * c.height;
        const Bytes blk =
            ByteBuilder().word(c.width).word(c.height).fill(c.expected == ReadStatus::ok ? pixels : 0, 3).done();
        const formats::ReadResult r = formats::decode_blk(blk);
        EXPECT_EQ(r.status, c.expected);
        EXPECT_EQ(r.block != nullptr, c.expected == ReadStatus::ok);
        if (r.block) {
            EXPECT_EQ(r.block->width(), c.width);
            EXPECT_EQ(r.block->height(), c.height);
        }
        ByteBuilder pak;
        pak.word(c.width).word(c.height);
        // Writes the PAK body as runs of colour 3 of at most 255 pixels each. For example, 256 x
        // 255 = 65280 pixels is exactly 256 full runs. Refused sizes get only the header and the
        // end token.
        for (std::size_t left = pixels; left > 0 && c.expected == ReadStatus::ok;
             left -= std::min<std::size_t>(left, 255))
            pak.bytes({std::uint8_t(std::min<std::size_t>(left, 255)), 3});
        pak.bytes({0, 1});
        EXPECT_EQ(formats::decode_pak(pak.done()).status, c.expected);
    }
}

TEST(BlkPakReaders, HeaderCutShortGivesNothing) {
    // Headers of 0, 2 and 3 bytes all fall short of the two 16-bit words, so both readers report
    // damaged and BLK gives no block.
    for (const Bytes& bytes : {Bytes{}, Bytes{4, 0}, Bytes{4, 0, 2}}) {
        EXPECT_EQ(formats::decode_blk(bytes).status, ReadStatus::damaged);
        EXPECT_FALSE(formats::decode_blk(bytes).block);
        EXPECT_EQ(formats::decode_pak(bytes).status, ReadStatus::damaged);
    }
}

TEST(BlkReader, MissingPixelsArePartialAndBytesAfterThePictureAreIgnored) {
    struct Case {
        const char* name;
        Bytes pixel_bytes;
        ReadStatus status;
        Bytes pixels;
    };
    // A 3 x 2 picture needs 6 pixel bytes. With 4 bytes the last two pixels are zero-filled and
    // the status is partial, while extra bytes are ignored and the status stays ok.
    const Case cases[] = {
        {"pixels missing are zero", {1, 2, 3, 4}, ReadStatus::partial, {1, 2, 3, 4, 0, 0}},
        {"bytes after the picture are padding", {1, 2, 3, 4, 5, 6, 7, 0x1A}, ReadStatus::ok, {1, 2, 3, 4, 5, 6}},
        {"exact length", {1, 2, 3, 4, 5, 6}, ReadStatus::ok, {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const formats::ReadResult r = formats::decode_blk(ByteBuilder().word(3).word(2).bytes(c.pixel_bytes).done());
        EXPECT_EQ(r.status, c.status);
        ASSERT_TRUE(r.block);
        EXPECT_EQ(pixels_of(*r.block), c.pixels);
    }
}

TEST(BlkPakFiles, FullScreenPictureRoundTrips) {
    ScratchDir dir;
    const auto picture = patterned_block(320, 200);
    ASSERT_EQ(formats::save_blk(dir.file("pic.blk"), *picture), 0);
    ASSERT_EQ(formats::save_pak(dir.file("pic.pak"), *picture), 0);

    const Bytes blk = read_bytes(dir.file("pic.blk"));
    ASSERT_EQ(blk.size(), 64004u);
    // 64004 is 64000 pixels plus the 4-byte header. 0x0140 = 320 and 0x00C8 = 200 are written low
    // byte first.
    EXPECT_EQ(Bytes(blk.begin(), blk.begin() + 4), (Bytes{0x40, 0x01, 0xC8, 0x00}));

    for (const formats::ReadResult& r :
         {formats::load_blk(dir.file("pic.blk")), formats::load_pak(dir.file("pic.pak"))}) {
        EXPECT_EQ(r.status, ReadStatus::ok);
        ASSERT_TRUE(r.block);
        EXPECT_EQ(r.block->width(), 320);
        EXPECT_EQ(r.block->height(), 200);
        EXPECT_EQ(pixels_of(*r.block), pixels_of(*picture));
    }
}

TEST(BlkPakFiles, WidePicturesRoundTripThroughPak) {
    // A width of 1000 is longer than any single 255-pixel token, so every row has to span several
    // tokens.
    const auto wide = patterned_block(1000, 3);
    const formats::ReadResult r = formats::decode_pak(formats::encode_pak(*wide));
    EXPECT_EQ(r.status, ReadStatus::ok);
    ASSERT_TRUE(r.block);
    EXPECT_EQ(pixels_of(*r.block), pixels_of(*wide));
}

TEST(BlkPakFiles, MissingFilesAndFailedSaves) {
    ScratchDir dir;
    EXPECT_EQ(formats::load_blk(dir.file("none.blk")).status, ReadStatus::cannot_open);
    EXPECT_EQ(formats::load_pak(dir.file("none.pak")).status, ReadStatus::cannot_open);
    const auto picture = block_of(2, 1, {1, 2});
    // The saves return 1 when the target directory does not exist, while the round-trip test above
    // expects 0 on success.
    EXPECT_EQ(formats::save_blk(dir.file("no dir/x.blk"), *picture), 1);
    EXPECT_EQ(formats::save_pak(dir.file("no dir/x.pak"), *picture), 1);
}

}  // namespace
