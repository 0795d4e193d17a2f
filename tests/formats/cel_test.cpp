/*
 * Checks the CEL reader and writer against hand-built byte strings. The layout is a 32-byte header
 * holding a little-endian signature, width, height and a 32-bit pixel count, then 768 palette
 * bytes copied without change, then one byte per pixel. The writer's output is compared byte for
 * byte with cel_file. The reader is fed whole, cut-short and refused files, and save_cel and
 * load_cel are run through a scratch directory. Each read takes the palette by reference and fills
 * it even when the picture is refused or only partly read.
 */
#include "formats/cel.h"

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
using formats::ReadStatus;

// A CEL file as the header table lays it out, with any signature.
Bytes cel_file(std::uint16_t signature, std::uint16_t width, std::uint16_t height, const Bytes& palette,
               const Bytes& pixels) {
    // Offsets: signature at 0, width at 2, height at 4, two zero words at 6 and 8, the bytes 8 and
    // 0 at 10, and the pixel count at 12 as a 16-bit value followed by a zero high word. Then 16
    // zero bytes run up to 32, where the palette starts. The count is cut to 16 bits, so 256 x 256
    // stores 0.
    return ByteBuilder()
        .word(signature)
        .word(width)
        .word(height)
        .word(0)
        .word(0)
        .bytes({8, 0})
        .word(std::uint16_t(width * height))
        .word(0)
        .fill(16, 0)
        .bytes(palette)
        .bytes(pixels)
        .done();
}

Bytes palette_bytes(const toolkit::Palette& pal) { return Bytes(pal.begin(), pal.end()); }

TEST(CelWriter, WritesHeaderPaletteAsItIsAndPixels) {
    toolkit::Palette pal = ramp_palette();
    const Bytes file = formats::encode_cel(*block_of(3, 2, {1, 2, 3, 4, 5, 6}), pal);
    // The whole file must equal the builder's bytes, so the palette is stored exactly as given.
    // Bytes 0 and 1 show the signature low byte first.
    EXPECT_EQ(file, cel_file(0x9119, 3, 2, palette_bytes(pal), {1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(file[0], 0x19);
    EXPECT_EQ(file[1], 0x91);
}

TEST(CelWriter, FullScreenStoresItsSizeIn32Bits) {
    const Bytes file = formats::encode_cel(*patterned_block(320, 200), ramp_palette());
    // 32 header bytes + 768 palette bytes + 64000 pixels = 64800. 64000 is 0xFA00, so bytes 12 to
    // 15 read 00 FA 00 00.
    ASSERT_EQ(file.size(), 64800u);
    EXPECT_EQ(Bytes(file.begin() + 12, file.begin() + 16), (Bytes{0x00, 0xFA, 0x00, 0x00}));
}

TEST(CelReader, TakesThePaletteBytesAsTheyAre) {
    Bytes stored = palette_bytes(ramp_palette());
    // Values above 63, such as 200 and 255, must come back unchanged, so the reader neither clamps
    // nor scales palette bytes.
    stored[0] = 200;
    stored[1] = 64;
    stored[767] = 255;
    toolkit::Palette pal{};
    // Any signature is accepted.
    const formats::ReadResult r = formats::decode_cel(cel_file(0x0000, 2, 1, stored, {9, 10}), pal);
    EXPECT_EQ(r.status, ReadStatus::ok);
    ASSERT_TRUE(r.block);
    EXPECT_EQ(pixels_of(*r.block), (Bytes{9, 10}));
    EXPECT_EQ(Bytes(pal.begin(), pal.end()), stored);
}

TEST(CelReader, PaletteIsTakenEvenWhenThePictureIsRefused) {
    struct Case {
        std::uint16_t width;
        std::uint16_t height;
    };
    // The pixels are empty in every case, so the bad_size refusal rests on the header alone, while
    // bytes 32 to 799 still reach the palette.
    const Case cases[] = {{256, 256}, {65529, 1}, {0, 4}, {4, 0}, {1, 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        toolkit::Palette pal{};
        const formats::ReadResult r =
            formats::decode_cel(cel_file(0x9119, c.width, c.height, palette_bytes(ramp_palette()), {}), pal);
        EXPECT_EQ(r.status, ReadStatus::bad_size);
        EXPECT_FALSE(r.block);
        EXPECT_EQ(pal, ramp_palette());
    }
}

TEST(CelReader, FilesCutShort) {
    const Bytes whole = formats::encode_cel(*block_of(2, 2, {1, 2, 3, 4}), ramp_palette());
    struct Case {
        const char* name;
        std::size_t length;
        ReadStatus expected;
        std::size_t palette_bytes_taken;
        Bytes pixels;
    };
    // The whole file is 32 + 768 + 4 = 804 bytes. At 31 bytes the cut falls before the palette, so
    // the palette stays 99 everywhere. At 332 bytes the first 300 palette bytes are read and the
    // four pixels read as 0. At 803 bytes only the last pixel is lost.
    const Case cases[] = {
        {"inside the header", 31, ReadStatus::damaged, 0, {}},
        {"inside the palette", 32 + 300, ReadStatus::partial, 300, {0, 0, 0, 0}},
        {"inside the pixels", 800 + 3, ReadStatus::partial, 768, {1, 2, 3, 0}},
        {"whole", whole.size(), ReadStatus::ok, 768, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        toolkit::Palette pal{};
        // 99 marks every palette byte the reader did not write.
        pal.fill(99);
        const formats::ReadResult r = formats::decode_cel(Bytes(whole.begin(), whole.begin() + c.length), pal);
        EXPECT_EQ(r.status, c.expected);
        for (std::size_t i = 0; i < pal.size(); ++i)
            ASSERT_EQ(pal[i], i < c.palette_bytes_taken ? ramp_palette()[i] : 99) << i;
        // A block comes back exactly when the status counts as delivered. Partial reads therefore
        // hand out a zero-padded picture, and damaged ones hand out none.
        ASSERT_EQ(r.block != nullptr, formats::delivered(c.expected));
        if (r.block) {
            EXPECT_EQ(pixels_of(*r.block), c.pixels);
        }
    }
}

TEST(CelFiles, RoundTripAndFailedSaveIsReported) {
    ScratchDir dir;
    const auto picture = patterned_block(320, 200);
    ASSERT_TRUE(formats::save_cel(dir.file("pic.cel"), *picture, ramp_palette()));
    EXPECT_EQ(read_bytes(dir.file("pic.cel")).size(), 64800u);
    toolkit::Palette pal{};
    const formats::ReadResult r = formats::load_cel(dir.file("pic.cel"), pal);
    EXPECT_EQ(r.status, ReadStatus::ok);
    ASSERT_TRUE(r.block);
    EXPECT_EQ(pixels_of(*r.block), pixels_of(*picture));
    EXPECT_EQ(pal, ramp_palette());

    toolkit::Palette untouched = ramp_palette();
    // A file that cannot be opened gives cannot_open, and the palette keeps its earlier contents.
    EXPECT_EQ(formats::load_cel(dir.file("none.cel"), untouched).status, ReadStatus::cannot_open);
    EXPECT_EQ(untouched, ramp_palette());
    // Saving into a directory that does not exist reports false.
    EXPECT_FALSE(formats::save_cel(dir.file("no dir/x.cel"), *picture, ramp_palette()));
}

}  // namespace
