// GIFs written by other encoders (ImageMagick, Python's PIL, netpbm, giflib) decode to
// exactly the pixels and colours that giflib's own reader finds in them.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/interop/peer_tools.h"
#include "formats/gif_decoder.h"

namespace {

namespace fs = std::filesystem;
using peer_tools::Bytes;
using peer_tools::read_bytes;
using peer_tools::run;
using peer_tools::TempDir;

// The peer programs are looked up at these fixed paths. A test that needs one skips when its file
// is absent.
constexpr const char* imagemagick = "/usr/bin/convert";
constexpr const char* python = "/usr/bin/python3";
constexpr const char* pamtogif = "/usr/bin/pamtogif";
constexpr const char* gifbuild = "/usr/bin/gifbuild";


// Both decoders' results are reduced to this form so that each image can be compared field by
// field.
struct Image {
    int width = 0;
    int height = 0;
    bool interlaced = false;
    Bytes colors;  // red, green, blue of every entry of the table that applies
    // Palette indices, one byte each, width × height of them, row after row.
    Bytes pixels;
};

// Reference decode: giflib reads the whole file with DGifSlurp, and each saved image is copied
// out. An empty vector comes back when the file won't open or the slurp fails. The image-count
// check in expect_same_as_giflib then reports it.
std::vector<Image> decode_with_giflib(const std::string& path) {
    std::vector<Image> images;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return images;
    if (DGifSlurp(gif) == GIF_OK) {
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& saved = gif->SavedImages[i];
            Image image;
            image.width = saved.ImageDesc.Width;
            image.height = saved.ImageDesc.Height;
            image.interlaced = saved.ImageDesc.Interlace;
            // A local colour table takes precedence over the global one. With neither, colors
            // stays empty.
            const ColorMapObject* map = saved.ImageDesc.ColorMap ? saved.ImageDesc.ColorMap : gif->SColorMap;
            for (int c = 0; map && c < map->ColorCount; ++c) {
                image.colors.push_back(map->Colors[c].Red);
                image.colors.push_back(map->Colors[c].Green);
                image.colors.push_back(map->Colors[c].Blue);
            }
            // RasterBits is read as exactly width × height bytes, e.g. 400 × 300 = 120,000 for the
            // ImageMagick noise picture.
            image.pixels.assign(saved.RasterBits, saved.RasterBits + image.width * image.height);
            images.push_back(std::move(image));
        }
    }
    // Closed whether or not the slurp succeeded, since the handle was opened.
    DGifCloseFile(gif, &error);
    return images;
}

// Runs our decoder through its callbacks and gathers one Image per picture. result receives the
// decoder's status, or -1 when the file cannot be opened.
std::vector<Image> decode_with_ours(const std::string& path, int& result) {
    std::vector<Image> images;
    formats::GifDescriptor d;
    // Called at the start of each picture, before any of its lines, so put_line can write into
    // images.back().
    d.begin_picture = [&](formats::GifDescriptor& g) {
        Image image;
        image.width = g.width;
        image.height = g.height;
        image.interlaced = (g.image_flags & formats::gif_interlaced_flag) != 0;
        // The table is taken as 3 << color_bits bytes: color_bits 8 gives 768 bytes (256 entries)
        // and color_bits 1 gives 6 (2 entries). That is three bytes per entry, as copied from
        // giflib's map.
        image.colors.assign(g.color_table.begin(), g.color_table.begin() + (3 << g.color_bits));
        // Zero-filled up front because lines arrive one at a time and are placed by their row
        // number.
        image.pixels.assign(std::size_t{g.width} * g.height, 0);
        images.push_back(std::move(image));
        return 0;
    };
    d.put_line = [&](std::span<const std::uint8_t> line, std::uint16_t row) {
        Image& image = images.back();
        // Each line lands at its own row's offset, e.g. row 3 of a 97-wide image starts at byte
        // 291. The pixels end up top to bottom whatever order the rows are delivered in.
        std::copy(line.begin(), line.end(), image.pixels.begin() + std::ptrdiff_t{row} * image.width);
    };
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        result = -1;
        return images;
    }
    formats::GifSource source(file);
    result = formats::decode_gif_stream(source, d);
    std::fclose(file);
    return images;
}

// The LZW minimum code size of every image in the file, found by walking its blocks.
std::vector<int> min_code_sizes(const Bytes& gif) {
    std::vector<int> sizes;
    // Scanning starts after the 6-byte signature and the 7-byte logical screen descriptor.
    std::size_t at = 13;
    if (gif.size() < at) return sizes;
    // Byte 10 is the screen descriptor's packed field. Bit 7 announces a global colour table of 3
    // << (n + 1) bytes, n being the low three bits, so n = 7 skips 768 bytes.
    if (gif[10] & 0x80) at += 3u << ((gif[10] & 7) + 1);
    // Each sub-block is a length byte followed by that many bytes. A zero length ends the chain
    // and is stepped over too. Running past the end leaves at beyond gif.size(), which stops the
    // outer loop.
    auto skip_sub_blocks = [&] {
        while (at < gif.size() && gif[at] != 0) at += gif[at] + 1u;
        ++at;
    };
    while (at < gif.size()) {
        const std::uint8_t block = gif[at++];
        // An extension: its label byte is skipped, then its data sub-blocks.
        if (block == 0x21) {
            ++at;
            skip_sub_blocks();
        } else if (block == 0x2C && at + 10 <= gif.size()) {
            const std::uint8_t flags = gif[at + 8];
            at += 9;
            if (flags & 0x80) at += 3u << ((flags & 7) + 1);
            // A file cut short before the code size byte yields only the sizes found so far.
            if (at >= gif.size()) break;
            sizes.push_back(gif[at++]);
            skip_sub_blocks();
        } else {
            // The trailer, or any other byte, ends the walk.
            break;
        }
    }
    return sizes;
}

// Decodes the file with giflib and with our decoder and compares every image.
void expect_same_as_giflib(const std::string& path, std::size_t expected_images) {
    SCOPED_TRACE(path);
    const std::vector<Image> reference = decode_with_giflib(path);
    // giflib must find the expected number of images first. A file the peer wrote badly then fails
    // here rather than being blamed on our decoder.
    ASSERT_EQ(reference.size(), expected_images) << "giflib could not read the file";
    int result = -1;
    const std::vector<Image> ours = decode_with_ours(path, result);
    // EXPECT rather than ASSERT, so a bad status still lets the per-image comparison show what was
    // decoded.
    EXPECT_EQ(result, formats::gif_ok);
    ASSERT_EQ(ours.size(), reference.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ours[i].width, reference[i].width);
        EXPECT_EQ(ours[i].height, reference[i].height);
        EXPECT_EQ(ours[i].interlaced, reference[i].interlaced);
        EXPECT_EQ(ours[i].colors, reference[i].colors);
        // EXPECT_TRUE with a short message keeps gtest from printing whole pixel vectors, up to
        // 150,000 entries, when they differ.
        EXPECT_TRUE(ours[i].pixels == reference[i].pixels) << "pixels differ";
    }
}

// A colour for every index, all different.
std::array<std::uint8_t, 3> color_of(int index) {
    // Example: index 10 gives (10, 114, 245), since 10 × 37 = 370 wraps to 114 in a byte.
    return {static_cast<std::uint8_t>(index), static_cast<std::uint8_t>(index * 37), static_cast<std::uint8_t>(255 - index)};
}

// noise scatters indices at random; gradient gives long runs of slowly changing values.
enum class Content { noise, gradient };

// A picture of palette indices below `colors`.
Bytes make_indices(int width, int height, int colors, Content content, unsigned seed) {
    Bytes indices(static_cast<std::size_t>(width) * height);
    // The fixed seed makes each picture identical on every run.
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            indices[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(
                content == Content::noise ? random() % colors : ((x + 2 * y) / 3 + x / 50) % colors);
    return indices;
}

// Each index is written as its color_of colour, so the peer sees as many distinct colours as there
// are distinct indices. Returns the stream state after all writes.
bool write_ppm(const std::string& path, int width, int height, const Bytes& indices) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << ' ' << height << "\n255\n";
    for (std::uint8_t i : indices) {
        const auto rgb = color_of(i);
        out.write(reinterpret_cast<const char*>(rgb.data()), 3);
    }
    return static_cast<bool>(out);
}

TEST(GifInterop, ImageMagickWrites) {
    if (!fs::exists(imagemagick)) GTEST_SKIP() << "ImageMagick is not installed";
    TempDir dir;
    const std::string noise = dir.file("noise.ppm");
    const std::string gradient = dir.file("gradient.ppm");
    const std::string few = dir.file("few.ppm");
    ASSERT_TRUE(write_ppm(noise, 400, 300, make_indices(400, 300, 256, Content::noise, 1)));
    ASSERT_TRUE(write_ppm(gradient, 333, 251, make_indices(333, 251, 256, Content::gradient, 2)));
    ASSERT_TRUE(write_ppm(few, 97, 41, make_indices(97, 41, 5, Content::noise, 3)));
    const std::string convert = imagemagick;
    const struct {
        std::string command;
        std::string output;
        std::size_t images;
    } cases[] = {
        // Noise in 256 colours fills the code table to 4,096 entries again and again.
        {convert + " " + noise + " ", "noise.gif", 1},
        {convert + " " + gradient + " -interlace GIF ", "gradient_interlaced.gif", 1},
        {convert + " " + few + " ", "few.gif", 1},
        // Frames after the first carry colour tables of their own.
        {convert + " " + noise + " " + gradient + " " + few + " ", "frames.gif", 3},
    };
    for (const auto& c : cases) {
        const std::string out = dir.file(c.output);
        // Each command ends in a space so the output path can be appended.
        ASSERT_TRUE(run(c.command + out)) << c.command;
        expect_same_as_giflib(out, c.images);
    }
    // 2, 4, ... 256 colours: ImageMagick writes the smallest code size that holds them.
    std::set<int> sizes_seen;
    for (int bits = 1; bits <= 8; ++bits) {
        const std::string ppm = dir.file("bits" + std::to_string(bits) + ".ppm");
        const std::string out = dir.file("bits" + std::to_string(bits) + ".gif");
        // Widths 72 to 79 change with bits. The noise uses 1 << bits colours, from 2 up to 256.
        ASSERT_TRUE(write_ppm(ppm, 71 + bits, 43, make_indices(71 + bits, 43, 1 << bits, Content::noise, 10u + bits)));
        ASSERT_TRUE(run(convert + " " + ppm + " " + out));
        for (int size : min_code_sizes(read_bytes(out))) sizes_seen.insert(size);
        expect_same_as_giflib(out, 1);
    }
    // 2 and 4 colours both give code size 2, the least GIF allows, so eight runs yield seven
    // sizes.
    EXPECT_EQ(sizes_seen, (std::set<int>{2, 3, 4, 5, 6, 7, 8}));
}

TEST(GifInterop, PilWrites) {
    // Python alone isn't enough; the import check confirms PIL loads.
    if (!fs::exists(python) || !run(std::string(python) + " -c 'import PIL.Image'")) GTEST_SKIP() << "PIL is not installed";
    TempDir dir;
    const std::string script = dir.file("make.py");
    {
        std::ofstream out(script);
        out << R"(import random, sys
from PIL import Image
folder = sys.argv[1]
def picture(width, height, bits, seed):
    random.seed(seed)
    colors = 1 << bits
    im = Image.new('P', (width, height))
    im.putdata([random.randrange(colors) for _ in range(width * height)])
    im.putpalette([v for i in range(colors) for v in ((i * seed) % 256, (i * 37) % 256, 255 - i)])
    return im
picture(300, 200, 8, 1).save(folder + '/noise.gif', optimize=False, interlace=False)
picture(64, 61, 4, 2).save(folder + '/interlaced.gif', optimize=False, interlace=True)
frames = [picture(50, 40, bits, 30 + bits) for bits in (3, 8, 5)]
frames[0].save(folder + '/frames.gif', save_all=True, append_images=frames[1:], optimize=False, interlace=False)
)";
    }
    ASSERT_TRUE(run(std::string(python) + " " + script + " " + dir.file("")));
    expect_same_as_giflib(dir.file("noise.gif"), 1);
    expect_same_as_giflib(dir.file("interlaced.gif"), 1);
    // Confirms PIL really wrote an interlaced image, so interlaced decoding was exercised.
    EXPECT_TRUE(decode_with_giflib(dir.file("interlaced.gif")).at(0).interlaced);
    // Frames of 3, 8 and 5 bits give each frame a table of a different size.
    expect_same_as_giflib(dir.file("frames.gif"), 3);
}

TEST(GifInterop, NetpbmWrites) {
    if (!fs::exists(pamtogif)) GTEST_SKIP() << "netpbm is not installed";
    TempDir dir;
    const std::string noise = dir.file("noise.ppm");
    const std::string gradient = dir.file("gradient.ppm");
    ASSERT_TRUE(write_ppm(noise, 300, 200, make_indices(300, 200, 256, Content::noise, 5)));
    // 200 colours is not a power of two, while GIF tables are, so the encoder must pad the table.
    ASSERT_TRUE(write_ppm(gradient, 300, 199, make_indices(300, 199, 200, Content::gradient, 6)));
    // pamtogif writes to standard output, hence the redirect.
    ASSERT_TRUE(run(std::string(pamtogif) + " " + noise + " > " + dir.file("noise.gif")));
    ASSERT_TRUE(run(std::string(pamtogif) + " -interlace " + gradient + " > " + dir.file("gradient.gif")));
    expect_same_as_giflib(dir.file("noise.gif"), 1);
    expect_same_as_giflib(dir.file("gradient.gif"), 1);
}

// giflib's own encoder, through its library and through its gifbuild tool.
TEST(GifInterop, GiflibWrites) {
    TempDir dir;
    const int width = 500;
    const int height = 300;
    const Bytes indices = make_indices(width, height, 256, Content::noise, 7);
    const std::string path = dir.file("giflib.gif");
    int error = 0;
    // false lets an existing file be overwritten.
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    ASSERT_NE(gif, nullptr);
    ColorMapObject* map = GifMakeMapObject(256, nullptr);
    for (int i = 0; i < 256; ++i) {
        const auto rgb = color_of(i);
        map->Colors[i] = {rgb[0], rgb[1], rgb[2]};
    }
    // Colour resolution 8, background index 0 and a global table. The image descriptor passes no
    // local table, so the global one applies.
    bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < height; ++y)
        ok = EGifPutLine(gif, const_cast<GifPixelType*>(indices.data() + y * width), width) == GIF_OK;
    GifFreeMapObject(map);
    // The file is closed before ok is checked, so it is finished even when a write failed.
    ASSERT_EQ(EGifCloseFile(gif, &error), GIF_OK);
    ASSERT_TRUE(ok);
    expect_same_as_giflib(path, 1);
    // Beyond agreeing with giflib, the decode must equal the exact indices that were written.
    EXPECT_TRUE(decode_with_giflib(path).at(0).pixels == indices);

    // The skip comes after the library case has been checked, so only the gifbuild case is left
    // out.
    if (!fs::exists(gifbuild) || !fs::exists(imagemagick)) GTEST_SKIP() << "gifbuild or ImageMagick is not installed";
    // An interlaced picture rewritten by gifbuild from its text dump.
    const std::string gradient = dir.file("gradient.ppm");
    ASSERT_TRUE(write_ppm(gradient, 120, 77, make_indices(120, 77, 60, Content::gradient, 8)));
    ASSERT_TRUE(run(std::string(imagemagick) + " " + gradient + " -interlace GIF " + dir.file("source.gif")));
    // -d dumps the GIF as text, which the next call compiles back into a GIF.
    ASSERT_TRUE(run(std::string(gifbuild) + " -d " + dir.file("source.gif") + " > " + dir.file("dump.txt")));
    ASSERT_TRUE(run(std::string(gifbuild) + " " + dir.file("dump.txt") + " > " + dir.file("rebuilt.gif")));
    expect_same_as_giflib(dir.file("rebuilt.gif"), 1);
}

}  // namespace
