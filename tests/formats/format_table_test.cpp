/*
 * Runs every entry of formats::format_table through three checks. First, its writer's output read
 * back by its own reader gives the same size and pixels, and the same palette only when
 * stores_palette is set. Second, no other entry's reader accepts that output as ok. Third, every
 * shorter prefix of a file is reported as not ok, with a block returned exactly when the status
 * counts as delivered.
 */
#include "formats/format_table.h"

#include <gtest/gtest.h>

#include "tests/formats/format_fixtures.h"

namespace {

using format_fixtures::Bytes;
using format_fixtures::patterned_block;
using format_fixtures::pixels_of;
using format_fixtures::ramp_palette;
using formats::Format;
using formats::ReadStatus;

// Sizes that exercise long runs, odd widths and a single pixel.
struct PictureSize {
    int width;
    int height;
};
constexpr PictureSize picture_sizes[] = {{1, 1}, {7, 5}, {64, 64}, {320, 200}, {301, 3}};

TEST(FormatTable, EveryFormatReadsBackWhatItWrote) {
    for (const Format& f : formats::format_table()) {
        for (const PictureSize size : picture_sizes) {
            SCOPED_TRACE(testing::Message() << f.name << " " << size.width << " x " << size.height);
            const auto picture = patterned_block(size.width, size.height);
            const Bytes file = f.write(*picture, ramp_palette());
            toolkit::Palette pal{};
            const formats::ReadResult r = f.read(file, pal);
            EXPECT_EQ(r.status, ReadStatus::ok);
            ASSERT_TRUE(r.block);
            EXPECT_EQ(r.block->width(), size.width);
            EXPECT_EQ(r.block->height(), size.height);
            EXPECT_EQ(pixels_of(*r.block), pixels_of(*picture));
            // ramp_palette is not all zero. A format that stores no palette must therefore leave
            // pal different from it, and one that stores a palette must reproduce it exactly.
            EXPECT_EQ(pal == ramp_palette(), f.stores_palette);
        }
    }
}

TEST(FormatTable, NoFormatTakesAnotherFormatsFileForItsOwn) {
    const auto picture = patterned_block(7, 5);
    for (const Format& writer : formats::format_table()) {
        const Bytes file = writer.write(*picture, ramp_palette());
        for (const Format& reader : formats::format_table()) {
            // A reader is never tried on the file its own writer made.
            if (&reader == &writer) continue;
            // BLK has no signature and ignores bytes after its pixels, so a file whose first
            // four bytes give a size that the rest covers is a BLK picture (a PAK of the
            // same size is one).
            const std::size_t blk_bytes =
                4 + std::size_t(file[0] | file[1] << 8) * std::size_t(file[2] | file[3] << 8);
            // The first two little-endian words are taken as width and height. For example, bytes
            // 7, 0, 5, 0 give 4 + 7 * 5 = 39, so such a file of 39 bytes or more is not tried on
            // the BLK reader.
            if (reader.name == "BLK" && file.size() >= blk_bytes) continue;
            SCOPED_TRACE(testing::Message() << writer.name << " file read as " << reader.name);
            toolkit::Palette pal{};
            EXPECT_NE(reader.read(file, pal).status, ReadStatus::ok);
        }
    }
}

TEST(FormatTable, EveryFileCutShortIsReportedAndReadWithinBounds) {
    const auto picture = patterned_block(9, 4);
    for (const Format& f : formats::format_table()) {
        const Bytes file = f.write(*picture, ramp_palette());
        // Lengths run from 0 up to one byte short, so both the empty input and a file missing only
        // its last byte are read.
        for (std::size_t length = 0; length < file.size(); ++length) {
            SCOPED_TRACE(testing::Message() << f.name << " cut to " << length << " of " << file.size());
            toolkit::Palette pal{};
            const formats::ReadResult r = f.read(Bytes(file.begin(), file.begin() + std::ptrdiff_t(length)), pal);
            EXPECT_NE(r.status, ReadStatus::ok);
            // A partial result must carry a block and a refused one must not, whatever the format.
            EXPECT_EQ(r.block != nullptr, formats::delivered(r.status));
        }
    }
}

}  // namespace
