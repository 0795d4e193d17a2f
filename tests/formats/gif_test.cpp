/*
 * Tests the GIF stream walker and the screen import built on it. A small LZW encoder (CodeWriter,
 * lzw_encode) and GifBuilder produce GIF bytes field by field. decode() plugs callbacks into a
 * GifDescriptor that record each image's descriptor fields, the order its rows arrive in, their
 * pixels and the extension labels, then runs decode_gif_stream over an in-memory GifSource. The
 * GifImport fixture runs gif_import on a headless platform driven by a key script, inside a fresh
 * working folder with TMPDIR pointed at an empty subfolder. Each such test then checks the screen,
 * palette and import state.
 */
#include "formats/gif_decoder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "formats/gif_import.h"
#include "tests/support/png_reader.h"
#include "tests/support/test_platform.h"
#include "toolkit/input.h"
#include "toolkit/palette.h"
#include "toolkit/platform/headless.h"
#include "toolkit/video.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// LZW codes packed least significant bit first, each at the size given.
class CodeWriter {
public:
    // Each code is ORed in above the count_ bits already held, and every complete low byte is
    // flushed, so at most 7 bits stay pending. Example: put(4, 3) then put(1, 3) hold 4 | 1 << 3 =
    // 12 in 6 bits, and finish() then emits 0x0C.
    void put(int code, int size) {
        bits_ |= static_cast<std::uint64_t>(code) << count_;
        count_ += size;
        while (count_ >= 8) {
            bytes_.push_back(static_cast<std::uint8_t>(bits_));
            bits_ >>= 8;
            count_ -= 8;
        }
    }
    // Pads the last partial byte with zero bits. bytes_ is kept, so the returned vector holds
    // everything written so far.
    Bytes finish() {
        if (count_ > 0) bytes_.push_back(static_cast<std::uint8_t>(bits_));
        count_ = 0;
        bits_ = 0;
        return bytes_;
    }

private:
    Bytes bytes_;
    std::uint64_t bits_ = 0;
    int count_ = 0;
};

enum class FullTable { clear, keep };

// A plain LZW encoder, as GIF writers do it: a clear code first, then either a clear
// whenever the table fills, or (deferred clear) the full table kept until the end.
Bytes lzw_encode(const Bytes& pixels, int min_code_size, FullTable full = FullTable::clear) {
    // With min_code_size 2 the clear code is 4, the end code is 5 and the first free table slot is
    // 6.
    const int clear = 1 << min_code_size;
    CodeWriter out;
    // child[prefix * 256 + byte]: the code of that string, 0 when not in the table.
    std::vector<std::uint16_t> child(4096 * 256, 0);
    // used lists each key set since the last clear, so a clear resets only those entries and not
    // all 1,048,576. A value of 0 can mean absent because every table code is at least clear + 2.
    std::vector<std::size_t> used;
    int next = clear + 2;
    bool first_after_clear = true;
    // Gives the width of the next code: the smallest width from min_code_size + 1 up whose range
    // reaches next, capped at 12. With min 2, a next of 6 to 8 gives 3 bits and 9 gives 4.
    auto size = [&] {
        int s = min_code_size + 1;
        while ((1 << s) < next && s < 12) ++s;
        return s;
    };
    out.put(clear, size());
    // An empty picture is a clear followed at once by the end code.
    if (pixels.empty()) {
        out.put(clear + 1, size());
        return out.finish();
    }
    int prefix = pixels[0];
    for (std::size_t i = 1; i < pixels.size(); ++i) {
        // prefix is always a pixel or a table code below 4096, so the key stays inside child.
        const std::size_t key = static_cast<std::size_t>(prefix) * 256 + pixels[i];
        if (child[key] != 0) {
            prefix = child[key];
            continue;
        }
        // The current string cannot grow further. Its code goes out at the width for the current
        // next, before the new entry is added.
        out.put(prefix, size());
        first_after_clear = false;
        if (next < 4096) {
            child[key] = static_cast<std::uint16_t>(next++);
            used.push_back(key);
        } else if (full == FullTable::clear) {
            out.put(clear, 12);
            for (std::size_t k : used) child[k] = 0;
            used.clear();
            next = clear + 2;
            first_after_clear = true;
        }
        // The byte that did not fit starts the next string.
        prefix = pixels[i];
    }
    out.put(prefix, size());
    // The decoder adds an entry for the last code too, unless it is the first after a clear.
    if (!first_after_clear && next < 4096) ++next;
    // For six pixels of 1 with min 2: codes 1, 6 and 7 go out in 3 bits and leave next at 8. The
    // bump makes next 9, so the end code goes out in 4 bits, as the decoder reads it.
    out.put(clear + 1, size());
    return out.finish();
}

// One image. flags is written as the packed byte unchanged, and local_table is inserted raw
// whatever flags says. min_code_size is written even outside 2 to 8, and data is cut into
// sub-blocks of block_size bytes.
struct ImageSpec {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t flags = 0;
    Bytes local_table;
    int min_code_size = 8;
    Bytes data;
    std::size_t block_size = 255;
};

// Appends GIF fields in call order; header() starts the byte string afresh, so it must come first.
class GifBuilder {
public:
    // Writes the 6-byte signature and the 7-byte screen descriptor: width, height, packed byte,
    // background and an aspect byte of 0. With global_bits above 0 the packed byte is 0x80 |
    // (global_bits - 1) and 2^global_bits entries follow, entry i being (i, 255 - i, 3i). Entry 1
    // is therefore 1, 254, 3.
    GifBuilder& header(std::uint16_t width, std::uint16_t height, int global_bits = 0, std::uint8_t background = 0) {
        bytes_ = {'G', 'I', 'F', '8', '9', 'a'};
        put16(width);
        put16(height);
        const bool global = global_bits > 0;
        bytes_.push_back(static_cast<std::uint8_t>((global ? 0x80 | (global_bits - 1) : 0)));
        bytes_.push_back(background);
        bytes_.push_back(0);
        if (global) {
            for (int i = 0; i < (1 << global_bits); ++i) {
                bytes_.push_back(static_cast<std::uint8_t>(i));
                bytes_.push_back(static_cast<std::uint8_t>(255 - i));
                bytes_.push_back(static_cast<std::uint8_t>(i * 3));
            }
        }
        return *this;
    }
    // Writes the image separator 0x2C, left and top of 0, then the size, flags, any local table,
    // the code size byte and the data as sub-blocks.
    GifBuilder& image(const ImageSpec& image) {
        bytes_.push_back(0x2C);
        put16(0);
        put16(0);
        put16(image.width);
        put16(image.height);
        bytes_.push_back(image.flags);
        bytes_.insert(bytes_.end(), image.local_table.begin(), image.local_table.end());
        bytes_.push_back(static_cast<std::uint8_t>(image.min_code_size));
        sub_blocks(image.data, image.block_size);
        return *this;
    }
    // Each block gets a one-byte length before it, and a zero length ends the extension.
    GifBuilder& extension(std::uint8_t label, const std::vector<Bytes>& blocks) {
        bytes_.push_back(0x21);
        bytes_.push_back(label);
        for (const Bytes& b : blocks) {
            bytes_.push_back(static_cast<std::uint8_t>(b.size()));
            bytes_.insert(bytes_.end(), b.begin(), b.end());
        }
        bytes_.push_back(0);
        return *this;
    }
    GifBuilder& raw(const Bytes& b) {
        bytes_.insert(bytes_.end(), b.begin(), b.end());
        return *this;
    }
    GifBuilder& trailer() {
        bytes_.push_back(0x3B);
        return *this;
    }
    Bytes bytes() const { return bytes_; }

private:
    Bytes bytes_;

    void put16(std::uint16_t v) {
        bytes_.push_back(static_cast<std::uint8_t>(v));
        bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    // Writes chunks of at most block_size bytes, each led by its length, then the zero terminator.
    // Empty data gives the terminator alone.
    void sub_blocks(const Bytes& data, std::size_t block_size) {
        for (std::size_t i = 0; i < data.size(); i += block_size) {
            const std::size_t n = std::min(block_size, data.size() - i);
            bytes_.push_back(static_cast<std::uint8_t>(n));
            bytes_.insert(bytes_.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
                          data.begin() + static_cast<std::ptrdiff_t>(i + n));
        }
        bytes_.push_back(0);
    }
};

// Holds what the callbacks saw for one image. rows holds pixels by row number, row_order holds the
// row numbers in arrival order, and ended records whether end_picture ran.
struct DecodedImage {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint16_t color_bits = 0;
    std::uint16_t image_flags = 0;
    std::array<std::uint8_t, 768> color_table{};
    std::vector<std::uint16_t> row_order;
    std::vector<Bytes> rows;
    bool ended = false;
};

// result is decode_gif_stream's return value, -1 until it has run. extension_labels lists each
// extension's label byte in file order.
struct Decoded {
    int result = -1;
    std::uint16_t background = 0;
    std::vector<DecodedImage> images;
    std::vector<int> extension_labels;
};

Decoded decode(const Bytes& file_bytes) {
    Decoded out;
    formats::GifDescriptor d;
    // Each new image appends a DecodedImage with one empty row per line of height. Returning 0
    // lets the walk go on.
    d.begin_picture = [&](formats::GifDescriptor& g) {
        DecodedImage image;
        image.width = g.width;
        image.height = g.height;
        image.color_bits = g.color_bits;
        image.image_flags = g.image_flags;
        image.color_table = g.color_table;
        image.rows.assign(g.height, Bytes{});
        out.images.push_back(std::move(image));
        return 0;
    };
    d.end_picture = [&](formats::GifDescriptor&) { out.images.back().ended = true; };
    // Lines go to the image appended last. A line not as wide as the image, or a row at or past
    // its height, fails the test.
    d.put_line = [&](std::span<const std::uint8_t> line, std::uint16_t row) {
        DecodedImage& image = out.images.back();
        EXPECT_EQ(line.size(), image.width);
        ASSERT_LT(row, image.height);
        image.row_order.push_back(row);
        image.rows[row].assign(line.begin(), line.end());
    };
    // The callback is handed the source at the label byte. It must read that byte and skip the
    // sub-blocks itself so the walk resumes after the extension.
    d.on_extension = [&](formats::GifSource& source) {
        out.extension_labels.push_back(source.read_byte());
        formats::skip_gif_sub_blocks(source);
    };
    formats::GifSource source{std::span<const std::uint8_t>(file_bytes)};
    out.result = formats::decode_gif_stream(source, d);
    // background is read from the descriptor only after the walk has filled it from the screen
    // descriptor.
    out.background = d.background;
    return out;
}

// The same seed gives the same pixels, each below colors.
Bytes random_pixels(std::size_t count, int colors, unsigned seed) {
    std::mt19937 random(seed);
    Bytes pixels(count);
    for (auto& p : pixels) p = static_cast<std::uint8_t>(random() % static_cast<unsigned>(colors));
    return pixels;
}

// Joins the rows in picture order, whatever order they arrived in.
Bytes flatten(const DecodedImage& image) {
    Bytes all;
    for (const Bytes& row : image.rows) all.insert(all.end(), row.begin(), row.end());
    return all;
}

// Builds a file with an 8-bit, 256-entry global table, one image at the origin and a trailer.
Bytes single_image_gif(std::uint16_t width, std::uint16_t height, const Bytes& data, int min_code_size,
                       std::uint8_t flags = 0, std::size_t block_size = 255) {
    return GifBuilder()
        .header(width, height, 8)
        .image({width, height, flags, {}, min_code_size, data, block_size})
        .trailer()
        .bytes();
}

// Interlaced passes take rows 0, 8, ... then 4, 12, ... then 2, 6, ... then 1, 3, .... For height
// 3 that is 0, nothing, 2, 1, so the data lists row 0, then row 2, then row 1.
TEST(GifDecoder, InterlacedRowsArriveInPassOrder) {
    // 3 x 3: row r holds the value r + 1 in every column.
    const Bytes pixels = {1, 1, 1, 3, 3, 3, 2, 2, 2};  // delivered as rows 0, 2, 1
    const Decoded out = decode(single_image_gif(3, 3, lzw_encode(pixels, 2), 2, formats::gif_interlaced_flag));
    ASSERT_EQ(out.result, formats::gif_ok);
    ASSERT_EQ(out.images.size(), 1u);
    EXPECT_EQ(out.images[0].row_order, (std::vector<std::uint16_t>{0, 2, 1}));
    EXPECT_EQ(out.images[0].rows[0], (Bytes{1, 1, 1}));
    EXPECT_EQ(out.images[0].rows[1], (Bytes{2, 2, 2}));
    EXPECT_EQ(out.images[0].rows[2], (Bytes{3, 3, 3}));
}

// For height 5: pass one gives row 0, pass two row 4, pass three row 2, and pass four rows 1 and
// 3.
TEST(GifDecoder, InterlacedPassesSkipRowsOutsideThePicture) {
    const struct {
        std::uint16_t height;
        std::vector<std::uint16_t> order;
    } cases[] = {
        {1, {0}},
        {2, {0, 1}},
        {5, {0, 4, 2, 1, 3}},
        {16, {0, 8, 4, 12, 2, 6, 10, 14, 1, 3, 5, 7, 9, 11, 13, 15}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        Bytes pixels;
        // Each row is filled with its own number in delivery order, so a row sent to the wrong
        // place shows up in the check below.
        for (std::uint16_t row : c.order) pixels.insert(pixels.end(), 2, static_cast<std::uint8_t>(row));
        const Decoded out = decode(single_image_gif(2, c.height, lzw_encode(pixels, 4), 4, formats::gif_interlaced_flag));
        ASSERT_EQ(out.result, formats::gif_ok);
        EXPECT_EQ(out.images[0].row_order, c.order);
        for (std::uint16_t row = 0; row < c.height; ++row) EXPECT_EQ(out.images[0].rows[row], Bytes(2, row));
    }
}

// Random pixels use all 2^size colours with size as the seed, and 97 x 61 gives rows of odd
// length.
TEST(GifDecoder, EveryMinimumCodeSizeRoundTrips) {
    for (int size = 2; size <= 8; ++size) {
        SCOPED_TRACE(size);
        const Bytes pixels = random_pixels(97 * 61, 1 << size, static_cast<unsigned>(size));
        // Sub-blocks of one byte put every code across a block boundary at least once.
        for (std::size_t block_size : {std::size_t{255}, std::size_t{1}, std::size_t{7}}) {
            // The same code stream must decode identically whatever the sub-block lengths.
            const Decoded out = decode(single_image_gif(97, 61, lzw_encode(pixels, size), size, 0, block_size));
            ASSERT_EQ(out.result, formats::gif_ok);
            EXPECT_EQ(flatten(out.images[0]), pixels);
        }
    }
}

TEST(GifDecoder, FullTableWithAndWithoutClearCodes) {
    // Noise fills the 4,096 entries quickly; the deferred-clear stream keeps decoding with
    // 12-bit codes against the full table.
    const Bytes noise = random_pixels(300 * 200, 256, 7);
    for (FullTable full : {FullTable::clear, FullTable::keep}) {
        const Decoded out = decode(single_image_gif(300, 200, lzw_encode(noise, 8, full), 8));
        ASSERT_EQ(out.result, formats::gif_ok);
        EXPECT_EQ(flatten(out.images[0]), noise);
    }
    // Two colours with long repeats: long strings, and a table that fills slowly.
    Bytes stripes(1000 * 300);
    // The value flips every 37 pixels, and each new row of 1000 shifts the phase by one.
    for (std::size_t i = 0; i < stripes.size(); ++i) stripes[i] = static_cast<std::uint8_t>((i / 37 + i / 1000) % 2);
    for (FullTable full : {FullTable::clear, FullTable::keep}) {
        const Decoded out = decode(single_image_gif(1000, 300, lzw_encode(stripes, 2, full), 2));
        ASSERT_EQ(out.result, formats::gif_ok);
        EXPECT_EQ(flatten(out.images[0]), stripes);
    }
}

TEST(GifDecoder, PicturesLargerThanTheOutputWindow) {
    // More than a megabyte of output: strings are rebuilt from the table once the part of
    // the output they were copied from has been handed out and dropped.
    const std::uint16_t width = 1500;
    const std::uint16_t height = 1200;
    Bytes smooth(std::size_t{width} * height);
    // The colour steps every 50 columns and 40 rows, giving long equal strings.
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x) smooth[y * width + x] = static_cast<std::uint8_t>((x / 50 + y / 40) & 255);
    const Bytes noise = random_pixels(std::size_t{width} * height, 256, 3);
    for (const Bytes* pixels : {static_cast<const Bytes*>(&smooth), &noise}) {
        for (FullTable full : {FullTable::clear, FullTable::keep}) {
            const Decoded out = decode(single_image_gif(width, height, lzw_encode(*pixels, 8, full), 8));
            ASSERT_EQ(out.result, formats::gif_ok);
            // The comparison goes through EXPECT_TRUE so a failure does not print two vectors of
            // 1.8 million bytes.
            EXPECT_TRUE(flatten(out.images[0]) == *pixels);
        }
    }
}

TEST(GifDecoder, CodeEqualToNextFreeSlotRepeatsThePreviousString) {
    // min code size 2: clear 4, end 5. Codes 1, 6 (= next free: "1" + "1"), 7 (= "11" + "1").
    CodeWriter w;
    w.put(4, 3);
    w.put(1, 3);
    w.put(6, 3);
    w.put(7, 3);
    // The decoder makes entry 6 = 11 on reading code 6 and entry 7 = 111 on code 7. next then
    // reaches 8, so the end code is read in 4 bits. Output is 1, 11, 111: six pixels.
    w.put(5, 4);
    const Decoded out = decode(single_image_gif(6, 1, w.finish(), 2));
    ASSERT_EQ(out.result, formats::gif_ok);
    EXPECT_EQ(out.images[0].rows[0], (Bytes{1, 1, 1, 1, 1, 1}));
}

TEST(GifDecoder, ResultCodesOfDamagedFiles) {
    const Bytes good_data = lzw_encode({1, 2, 3, 1}, 2);
    auto codes = [](std::initializer_list<std::pair<int, int>> list) {
        CodeWriter w;
        for (auto [code, size] : list) w.put(code, size);
        return w.finish();
    };
    const Bytes header_only = GifBuilder().header(4, 1, 2).bytes();
    auto with = [&](std::initializer_list<Bytes> parts) {
        Bytes all = header_only;
        for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    // An image descriptor for 4 x 1 without its flags byte.
    const Bytes descriptor = {0x2C, 0, 0, 0, 0, 4, 0, 1, 0};
    // A header with a 2-bit global table is 6 + 7 + 12 = 25 bytes. A 12-byte header or a
    // lower-case signature gives bad_file, a table or descriptor cut short gives bad_read, and
    // data that stops gives unexpected_end. After a clear next is 6, so code 7 is beyond the
    // table, and 6 as a first code has no string to repeat. Code sizes 1 and 9 pass begin_picture
    // before failing.
    const struct {
        const char* name;
        Bytes file;
        int result;
        std::size_t images;  // how many images reached begin_picture
    } cases[] = {
        {"short header", Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0}, formats::gif_bad_file, 0},
        {"not a GIF", Bytes{'g', 'i', 'f', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B}, formats::gif_bad_file, 0},
        {"no code size", with({descriptor, {0}}), formats::gif_bad_file, 0},
        {"global table cut short", Bytes(header_only.begin(), header_only.end() - 1), formats::gif_bad_read, 0},
        {"descriptor cut short", with({{0x2C, 0, 0, 0, 0, 4, 0}}), formats::gif_bad_read, 0},
        {"local table cut short", with({{0x2C, 0, 0, 0, 0, 4, 0, 1, 0, 0x81, 1, 2, 3, 4, 5}}), formats::gif_bad_read, 0},
        {"data ends without end code", single_image_gif(4, 1, codes({{4, 3}, {1, 3}, {2, 3}}), 2),
         formats::gif_unexpected_end, 1},
        {"file ends inside the data", with({descriptor, {0}, {2, 0x0C}}), formats::gif_unexpected_end, 1},
        {"sub-block cut short", with({descriptor, {0, 2}, {9, 0x0C, 0x21}}), formats::gif_unexpected_end, 1},
        {"code beyond the table", single_image_gif(4, 1, codes({{4, 3}, {1, 3}, {7, 3}, {5, 3}}), 2),
         formats::gif_bad_lzw_code, 1},
        {"first code after clear is next free", single_image_gif(4, 1, codes({{4, 3}, {6, 3}, {5, 3}}), 2),
         formats::gif_bad_first_code, 1},
        {"first code at start is next free", single_image_gif(4, 1, codes({{6, 3}, {5, 3}}), 2),
         formats::gif_bad_first_code, 1},
        {"minimum code size 1", single_image_gif(4, 1, good_data, 1), formats::gif_bad_symbol_size, 1},
        {"minimum code size 9", single_image_gif(4, 1, good_data, 9), formats::gif_bad_symbol_size, 1},
        {"trailer only", with({{0x3B}}), formats::gif_ok, 0},
        {"file ends after the header", header_only, formats::gif_ok, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded out = decode(c.file);
        EXPECT_EQ(out.result, c.result);
        EXPECT_EQ(out.images.size(), c.images);
        // Every image that reached begin_picture must also get end_picture, whatever error ends
        // the walk.
        for (const DecodedImage& image : out.images) EXPECT_TRUE(image.ended);
    }
    EXPECT_STREQ(formats::gif_result_name(0), "Ok");
    EXPECT_STREQ(formats::gif_result_name(3), "Unexpected end");
    EXPECT_STREQ(formats::gif_result_name(7), "Bad symbol size");
}

// 39 pixels of 16 colours for an 8 x 10 picture fill rows 0 to 3 and 7 of row 4's 8. With the last
// data byte gone, only the four full rows are delivered.
TEST(GifDecoder, DamagedDataKeepsTheLinesDecodedBeforeIt) {
    // Four complete rows of 8, then most of a row, then the data stops.
    const Bytes pixels = random_pixels(8 * 4 + 7, 16, 11);
    Bytes data = lzw_encode(pixels, 4);
    data.pop_back();  // the end code and the code of the last few pixels
    const Decoded out = decode(single_image_gif(8, 10, data, 4));
    EXPECT_EQ(out.result, formats::gif_unexpected_end);
    ASSERT_EQ(out.images.size(), 1u);
    EXPECT_EQ(out.images[0].row_order, (std::vector<std::uint16_t>{0, 1, 2, 3}));
    for (std::size_t row = 0; row < 4; ++row)
        EXPECT_EQ(out.images[0].rows[row], Bytes(pixels.begin() + row * 8, pixels.begin() + row * 8 + 8));
}

// 35 pixels are more than 5 x 3 needs, so the surplus must be dropped, with and without
// interlacing.
TEST(GifDecoder, SurplusPixelsNeverReachRowsOutsideThePicture) {
    const Bytes pixels = random_pixels(5 * 7, 4, 5);
    for (std::uint8_t flags : {std::uint8_t{0}, formats::gif_interlaced_flag}) {
        // 35 pixels for a 5 x 3 picture, and for pictures with no width or no height.
        for (auto [w, h] : {std::pair{5, 3}, std::pair{0, 3}, std::pair{5, 0}}) {
            const Decoded out = decode(single_image_gif(static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h),
                                                        lzw_encode(pixels, 2), 2, flags));
            EXPECT_EQ(out.result, formats::gif_ok);
            // A width of 0 gives no lines at all, and a height of 0 gives none as well since h is
            // 0.
            EXPECT_EQ(out.images[0].row_order.size(), w == 0 ? 0u : static_cast<std::size_t>(h));
        }
    }
}

TEST(GifDecoder, LongStreamsForPicturesThatWantNoMoreRowsStayInTheBuffer) {
    // Far more pixels than the buffer holds, in long strings, after the last row or for a
    // picture that wants no rows at all: the decoder must keep dropping what it wrote.
    const Bytes long_runs(300000, 1);
    const Bytes noise = random_pixels(300000, 256, 9);
    for (const Bytes* pixels : {&long_runs, &noise})
        for (auto [w, h] : {std::pair{5, 3}, std::pair{0, 3}, std::pair{70, 0}}) {
            const Decoded out = decode(single_image_gif(static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h),
                                                        lzw_encode(*pixels, 8), 8));
            // The stream still ends with ok; only the row count shows the extra pixels went
            // nowhere.
            EXPECT_EQ(out.result, formats::gif_ok);
            EXPECT_EQ(out.images[0].row_order.size(), w == 0 ? 0u : static_cast<std::size_t>(h));
        }
}

// Each extension label is passed to on_extension once. Sub-blocks full of 0x2C and 0x3B must be
// skipped by length, not taken as an image separator or the trailer. The stray zero before the
// image is passed over.
TEST(GifDecoder, ExtensionsAreHandedToTheCallbackOrSkipped) {
    const Bytes pixels = {0, 1, 2, 3};
    GifBuilder gif;
    gif.header(2, 2, 2)
        .extension(0xF9, {{0, 10, 0, 0}})
        .extension(0xFE, {Bytes(255, 'c'), Bytes(3, 'd')})
        .extension(0xFF, {Bytes(11, 'N'), {1, 0, 0}})
        .extension(0x01, {Bytes(12, 0), Bytes(5, 'x')})
        .extension(0x77, {Bytes(5, 0x2C), Bytes(5, 0x3B)})  // unknown, two sub-blocks
        .raw({0})                                          // a stray zero byte between blocks
        .image({2, 2, 0, {}, 2, lzw_encode(pixels, 2)})
        .trailer();
    const Decoded out = decode(gif.bytes());
    EXPECT_EQ(out.result, formats::gif_ok);
    EXPECT_EQ(out.extension_labels, (std::vector<int>{0xF9, 0xFE, 0xFF, 0x01, 0x77}));
    ASSERT_EQ(out.images.size(), 1u);
    EXPECT_EQ(flatten(out.images[0]), pixels);

    // Without a callback the walker skips them itself.
    formats::GifDescriptor d;
    Bytes seen;
    // Only put_line is set here. The walk still succeeds with no begin_picture, end_picture or
    // on_extension, and all four pixels arrive.
    d.put_line = [&](std::span<const std::uint8_t> line, std::uint16_t) { seen.insert(seen.end(), line.begin(), line.end()); };
    const Bytes bytes = gif.bytes();
    formats::GifSource source{std::span<const std::uint8_t>(bytes)};
    EXPECT_EQ(formats::decode_gif_stream(source, d), formats::gif_ok);
    EXPECT_EQ(seen, pixels);
}

TEST(GifDecoder, SeveralImagesWithLocalColourTables) {
    Bytes local(3 * 4);
    for (std::size_t i = 0; i < local.size(); ++i) local[i] = static_cast<std::uint8_t>(200 + i);
    const Bytes first = random_pixels(4 * 3, 4, 1);
    const Bytes second = random_pixels(6 * 2, 16, 2);
    const Bytes third = random_pixels(5 * 5, 2, 3);
    // The second image's data ends with extra sub-blocks after its end code.
    Bytes second_data = lzw_encode(second, 4);
    GifBuilder gif;
    // The global table has 2^4 = 16 entries and the background is 9. Flags 0x81 give the first
    // image a 4-entry local table (color_bits 2). The second image has none. 0x80 with 6 bytes
    // gives the third 2 entries (color_bits 1).
    gif.header(10, 10, 4, 9)
        .image({4, 3, 0x81, local, 2, lzw_encode(first, 2)})
        .image({6, 2, formats::gif_interlaced_flag, {}, 4, second_data});
    Bytes bytes = gif.bytes();
    bytes.pop_back();  // reopen the terminated data: junk sub-blocks after the end code
    bytes.insert(bytes.end(), {3, 0x2C, 0x2C, 0x2C, 0});
    // The third image and the trailer follow the patched bytes, after the junk sub-block.
    bytes = GifBuilder().raw(bytes).image({5, 5, 0x80, Bytes(6, 7), 2, lzw_encode(third, 2)}).trailer().bytes();

    const Decoded out = decode(bytes);
    ASSERT_EQ(out.result, formats::gif_ok);
    EXPECT_EQ(out.background, 9);
    ASSERT_EQ(out.images.size(), 3u);
    EXPECT_EQ(out.images[0].color_bits, 2);
    EXPECT_TRUE(std::equal(local.begin(), local.end(), out.images[0].color_table.begin()));
    EXPECT_EQ(flatten(out.images[0]), first);
    // No table of its own: the global one comes back.
    EXPECT_EQ(out.images[1].color_bits, 4);
    // These are red and green of global entry 1: 1 and 255 - 1.
    EXPECT_EQ(out.images[1].color_table[3], 1);
    EXPECT_EQ(out.images[1].color_table[4], 254);
    EXPECT_EQ(out.images[1].image_flags, formats::gif_interlaced_flag);
    EXPECT_EQ(flatten(out.images[1]), second);
    EXPECT_EQ(out.images[2].color_bits, 1);
    EXPECT_EQ(out.images[2].width, 5);
    EXPECT_EQ(flatten(out.images[2]), third);
}

// A nonzero return from begin_picture ends the walk before any line and becomes
// decode_gif_stream's result.
TEST(GifDecoder, BeginPictureCanStopTheWalk) {
    const Bytes file = single_image_gif(2, 1, lzw_encode({1, 2}, 2), 2);
    formats::GifDescriptor d;
    bool decoded = false;
    d.begin_picture = [](formats::GifDescriptor&) { return formats::gif_memory_error; };
    d.put_line = [&](std::span<const std::uint8_t>, std::uint16_t) { decoded = true; };
    formats::GifSource source{std::span<const std::uint8_t>(file)};
    EXPECT_EQ(formats::decode_gif_stream(source, d), formats::gif_memory_error);
    EXPECT_FALSE(decoded);
}

// The import, on a headless screen with scripted keys. Each case runs in a folder of its
// own, with TMPDIR pointing at an empty folder inside it.
class GifImport : public ::testing::Test {
protected:
    // Switching the working folder makes relative names and any file the import makes land in the
    // scratch folder. TMPDIR is saved first so TearDown can restore or unset it, and the import
    // state is reset so no case sees another's.
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "brimlo-gif-import-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        std::filesystem::create_directory(dir_ / "tmp");
        old_cwd_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        if (const char* t = std::getenv("TMPDIR")) old_tmpdir_ = t;
        setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
        formats::reset_gif_import_state();
    }
    void TearDown() override {
        // The fixture leaves the folder before removing it and restores TMPDIR.
        std::filesystem::current_path(old_cwd_);
        if (old_tmpdir_) {
            setenv("TMPDIR", old_tmpdir_->c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    static void write_file(const std::string& name, const Bytes& bytes) {
        std::ofstream out(name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // The script drives the headless platform's keys for this one import. name is the name handed
    // to gif_import, which need not be the file's own.
    std::int16_t import(const std::string& script, const std::string& name = "picture.bmp") {
        testing_support::use_test_platform(script);
        return formats::gif_import(name, palette_);
    }
    static const std::uint8_t* screen() { return toolkit::screen_pixels(); }
    bool temp_folder_empty() const { return std::filesystem::is_empty(dir_ / "tmp"); }

    std::filesystem::path dir_;
    std::filesystem::path old_cwd_;
    std::optional<std::string> old_tmpdir_;
    toolkit::Palette palette_{};
};

// The value is cut to 8 bits; (1, 1) gives 8 and (60, 0) gives 180.
std::uint8_t pattern_at(int x, int y) { return static_cast<std::uint8_t>(x * 3 + y * 5); }

Bytes pattern_picture(int width, int height) {
    Bytes pixels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[static_cast<std::size_t>(y) * width + x] = pattern_at(x, y);
    return pixels;
}

Bytes pattern_gif(std::uint16_t width, std::uint16_t height) {
    return single_image_gif(width, height, lzw_encode(pattern_picture(width, height), 8), 8);
}

// The screen shows the picture from (left, top) on; outside it colour 0.
void expect_view(const std::uint8_t* screen, int left, int top, int width, int height) {
    // Only the first three wrong pixels are reported one by one; wrong counts them all.
    int wrong = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            // Screen pixel (x, y) shows picture pixel (left + x, top + y) when that lies inside
            // width and height.
            const bool inside = left + x < width && top + y < height;
            const std::uint8_t expected = inside ? pattern_at(left + x, top + y) : 0;
            if (screen[y * 320 + x] != expected && wrong++ < 3)
                ADD_FAILURE() << "screen (" << x << ", " << y << ") is " << int(screen[y * 320 + x]) << ", not "
                              << int(expected);
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(GifImportNames, ReplaceExtension) {
    // The extension is replaced from the first dot in the whole name, even one in a directory
    // part. a.b.c gives a.GIF, dir.x/pic.bmp gives dir.GIF, and a name with no dot gets .GIF
    // appended.
    const struct {
        const char* name;
        const char* result;
    } cases[] = {
        {"PICTURE.BMP", "PICTURE.GIF"},
        {"picture", "picture.GIF"},
        {"a.b.c", "a.GIF"},
        {"dir.x/pic.bmp", "dir.GIF"},
        {"../pic.gif", ".GIF"},
        {"", ".GIF"},
    };
    for (const auto& c : cases) EXPECT_EQ(formats::replace_extension(c.name, "GIF"), c.result) << c.name;
}

// A file that cannot be opened gives gif_import_not_opened and leaves all 64,000 screen bytes at
// 7.
TEST_F(GifImport, MissingFileDrawsNothing) {
    testing_support::use_test_platform("");
    toolkit::clear_surface(7);
    EXPECT_EQ(formats::gif_import("absent.bmp", palette_), formats::gif_import_not_opened);
    EXPECT_TRUE(std::all_of(screen(), screen() + 64000, [](std::uint8_t p) { return p == 7; }));
}

TEST_F(GifImport, ALowerCaseNameOpensThoughTheExtensionBecomesGif) {
    write_file("small.gif", pattern_gif(8, 8));
    EXPECT_EQ(import("key Enter", "small.gif"), formats::gif_import_shown);
    expect_view(screen(), 0, 0, 8, 8);
}

TEST_F(GifImport, KeysMoveTheViewOverALargePicture) {
    write_file("picture.GIF", pattern_gif(640, 480));
    // Each arrow step moves 32 pixels, clipped so the view stays inside 640 x 480. End goes to 640
    // - 320 = 320 and 480 - 200 = 280, and Home goes back to 0, 0. Eleven Rights would reach 352,
    // clipped to 320.
    const struct {
        const char* script;
        int left;
        int top;
    } cases[] = {
        {"key Enter", 0, 0},
        {"key Right\nwait 5\nkey Enter", 32, 0},
        {"key Right\nwait 5\nkey Right\nwait 5\nkey Left\nwait 5\nkey Enter", 32, 0},
        {"key End\nwait 5\nkey Enter", 320, 280},
        {"key End\nwait 5\nkey Home\nwait 5\nkey Enter", 0, 0},
        {"key Down\nwait 5\nkey Down\nwait 5\nkey Up\nwait 5\nkey Enter", 0, 32},
        {"key Left\nwait 5\nkey Up\nwait 5\nkey Enter", 0, 0},
        // Eleven steps right end at the last full screen, 320.
        {"key Right\nkey Right\nkey Right\nkey Right\nkey Right\nkey Right\nkey Right\nkey Right\nkey Right\n"
         "key Right\nkey Right\nwait 5\nkey Enter",
         320, 0},
        // Keys that wait together are applied together: an Enter last in a batch ends the
        // view before the Right before it is drawn ...
        {"key Right\nkey Enter", 0, 0},
        // ... and an Enter with a key after it does not end it.
        {"key Enter\nkey Right\nwait 5\nkey Enter", 32, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(import(c.script), formats::gif_import_shown);
        EXPECT_EQ(formats::gif_import_state().walk_result, formats::gif_ok);
        expect_view(screen(), c.left, c.top, 640, 480);
        // Every scripted key has been read by the time the import returns.
        EXPECT_FALSE(toolkit::key_pressed());
    }
}

// Background 9 becomes the border. End, Right and Down leave a 100 x 50 picture at 0, 0 since it
// fits on the screen.
TEST_F(GifImport, SmallPictureStaysAtTheTopLeftWithItsPalette) {
    const Bytes gif = GifBuilder()
                          .header(100, 50, 4, 9)
                          .image({100, 50, 0, {}, 8, lzw_encode(pattern_picture(100, 50), 8)})
                          .trailer()
                          .bytes();
    write_file("picture.GIF", gif);
    // A DAC entry beyond the GIF's sixteen colours keeps its value.
    const std::uint8_t kept[3] = {1, 2, 3};
    testing_support::use_test_platform("key End\nwait 5\nkey Right\nwait 5\nkey Down\nwait 5\nkey Enter");
    toolkit::set_palette(200, 200, kept);
    EXPECT_EQ(formats::gif_import("picture.bmp", palette_), formats::gif_import_shown);
    expect_view(screen(), 0, 0, 100, 50);
    // Palette components are the GIF's 8-bit values shifted right by 2. Global entry 1 is 1, 254,
    // 3, so it becomes 0, 63, 0.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(palette_[i * 3], i >> 2);
        EXPECT_EQ(palette_[i * 3 + 1], (255 - i) >> 2);
        EXPECT_EQ(palette_[i * 3 + 2], static_cast<std::uint8_t>(i * 3) >> 2);
    }
    // Entry 200 sits at bytes 600 to 602 and keeps the values set before the import.
    EXPECT_EQ(palette_[600], 1);
    EXPECT_EQ(palette_[602], 3);
    std::uint8_t dac[768];
    toolkit::read_palette(0, 255, dac);
    // The palette read back from the platform equals palette_.
    EXPECT_TRUE(std::equal(dac, dac + 768, palette_.begin()));
    const auto* headless = dynamic_cast<const toolkit::HeadlessPlatform*>(&toolkit::platform());
    ASSERT_NE(headless, nullptr);
    EXPECT_EQ(headless->border(), 9);
}

TEST_F(GifImport, InterlacedPictureIsShownInRowOrder) {
    // Rows 0, 2, 1 arrive in that order; on screen they stand in picture order.
    write_file("picture.GIF",
               single_image_gif(3, 3, lzw_encode({10, 11, 12, 30, 31, 32, 20, 21, 22}, 8), 8, formats::gif_interlaced_flag));
    import("key Enter");
    const std::uint8_t* s = screen();
    // s[3] is past the 3 columns and s[960] is row 3, so both are 0.
    EXPECT_EQ((Bytes{s[0], s[1], s[2], s[320], s[321], s[322], s[640], s[641], s[642], s[3], s[960]}),
              (Bytes{10, 11, 12, 20, 21, 22, 30, 31, 32, 0, 0}));
}

TEST_F(GifImport, AnExtensionWaitsForAKeyBeforeThePicture) {
    const Bytes data = lzw_encode(pattern_picture(40, 30), 8);
    write_file("picture.GIF",
               GifBuilder().header(40, 30, 8).extension(0xF9, {{0, 10, 0, 0}}).image({40, 30, 0, {}, 8, data}).trailer().bytes());
    // The snapshot is taken at the first key read: the extension's, on a cleared screen.
    const std::string snapshot = (dir_ / "at_extension.png").string();
    EXPECT_EQ(import("snapshot " + snapshot + "\nkey x\nkey Enter"), formats::gif_import_shown);
    expect_view(screen(), 0, 0, 40, 30);
    const auto image = testing_support::read_png(snapshot);
    ASSERT_TRUE(image.has_value());
    // A uniform snapshot shows nothing of the picture had been drawn when the extension's key was
    // read.
    bool uniform = true;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) uniform = uniform && image->at(x, y) == image->at(0, 0);
    EXPECT_TRUE(uniform);
}

// gif.$$$ in the working folder keeps its 4 bytes. The temporary folder is empty afterwards, also
// after a 2979-wide picture is refused with gif_memory_error.
TEST_F(GifImport, TheTemporaryFileNeitherTouchesUserFilesNorStays) {
    write_file("gif.$$$", {'m', 'i', 'n', 'e'});
    write_file("picture.GIF", pattern_gif(330, 210));
    EXPECT_EQ(import("key Enter"), formats::gif_import_shown);
    expect_view(screen(), 0, 0, 330, 210);
    EXPECT_EQ(std::filesystem::file_size("gif.$$$"), 4u);
    EXPECT_TRUE(temp_folder_empty());
    // Nor on the way out of a refused picture.
    write_file("wide.GIF", pattern_gif(2979, 2));
    import("", "wide");
    EXPECT_EQ(formats::gif_import_state().walk_result, formats::gif_memory_error);
    EXPECT_TRUE(temp_folder_empty());
}

TEST_F(GifImport, WidthLimit) {
    // 2,978 columns are shown; one more is refused before any view, leaving the message
    // panel on the screen.
    write_file("edge.GIF", pattern_gif(2978, 3));
    EXPECT_EQ(import("key End\nwait 5\nkey Enter", "edge"), formats::gif_import_shown);
    EXPECT_EQ(formats::gif_import_state().walk_result, formats::gif_ok);
    // End puts the view's left edge at 2978 - 320 = 2658.
    expect_view(screen(), 2978 - 320, 0, 2978, 3);

    write_file("wide.GIF", pattern_gif(2979, 3));
    // The refusal still returns gif_import_shown; walk_result carries gif_memory_error.
    EXPECT_EQ(import("", "wide"), formats::gif_import_shown);
    EXPECT_EQ(formats::gif_import_state().walk_result, formats::gif_memory_error);
    EXPECT_EQ(screen()[15 * 320 + 5], 1);  // the progress bar's frame
    EXPECT_EQ(screen()[15 * 320 + 6], 1);
}

TEST_F(GifImport, DamagedFilesEndTheWalkAfterOneView) {
    // With code size 8, 256 is the clear code and 258 the first free slot, both written in 9 bits.
    CodeWriter bad_first;
    bad_first.put(256, 9);
    bad_first.put(258, 9);
    const struct {
        const char* name;
        Bytes file;
        const char* script;
        int result;
        bool panel_left;
    } cases[] = {
        {"first code is the next free slot", single_image_gif(4, 4, bad_first.finish(), 8), "key Enter",
         formats::gif_bad_first_code, false},
        {"minimum code size 9", single_image_gif(4, 4, lzw_encode(Bytes(16, 1), 8), 9), "key Enter",
         formats::gif_bad_symbol_size, false},
        {"not a GIF", Bytes{'P', 'N', 'G', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, "", formats::gif_bad_file, true},
    };
    // Only the file that is no GIF at all leaves the panel frame at (5, 15). The other two reach a
    // view that the Enter closes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file("picture.GIF", c.file);
        EXPECT_EQ(import(c.script), formats::gif_import_shown);
        EXPECT_EQ(formats::gif_import_state().walk_result, c.result);
        EXPECT_EQ(screen()[15 * 320 + 5] == 1, c.panel_left);
        EXPECT_FALSE(toolkit::key_pressed());
        EXPECT_TRUE(temp_folder_empty());
    }
}

TEST_F(GifImport, EachImageIsShownInTurnFromAnEmptyLineGroup) {
    // 25 rows leave five lines in the group at the end of the first image; the second
    // image must not start with them.
    const Bytes first = pattern_picture(10, 25);
    Bytes local(3 * 16);
    for (std::size_t i = 0; i < local.size(); ++i) local[i] = static_cast<std::uint8_t>(4 * i);
    const Bytes gif = GifBuilder()
                          .header(20, 30, 8)
                          .image({10, 25, 0, {}, 8, lzw_encode(first, 8)})
                          .image({10, 12, 0x83, local, 8, lzw_encode(pattern_picture(10, 12), 8)})
                          .trailer()
                          .bytes();
    write_file("picture.GIF", gif);
    EXPECT_EQ(import("key Enter\nwait 5\nkey Enter"), formats::gif_import_shown);
    EXPECT_EQ(formats::gif_import_state().walk_result, formats::gif_ok);
    expect_view(screen(), 0, 0, 10, 12);
    // progress_lines counts 25 + 12 = 37 lines over both images.
    EXPECT_EQ(formats::gif_import_state().progress_lines, 37u);
    // Flags 0x83 give the second image a local table of 2^4 = 16 entries. Entry 15's blue is 4 *
    // 47 = 188, stored as 188 >> 2 = 47. expect_view above shows rows 12 to 24 of the first image
    // are gone.
    EXPECT_EQ(palette_[3 * 15 + 2], (4 * 47) >> 2);
}

}  // namespace
