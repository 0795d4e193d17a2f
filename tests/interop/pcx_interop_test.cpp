// PCX files we write read the same in Python's PIL and in ImageMagick, and 256-colour PCX
// files that they write load in ours with the same pixels and colours.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/interop/peer_tools.h"
#include "formats/pcx.h"
#include "toolkit/block.h"
#include "toolkit/palette.h"

namespace {

namespace fs = std::filesystem;
using peer_tools::Bytes;
using peer_tools::read_bytes;
using peer_tools::run;
using peer_tools::TempDir;

// The peer programs are looked up at these fixed paths. Each test skips when the one it needs is
// absent.
constexpr const char* imagemagick = "/usr/bin/convert";
constexpr const char* python = "/usr/bin/python3";


// The command's standard output; none when it fails.
std::optional<std::string> output_of(const std::string& command) {
    // Standard error is discarded, so only standard output is collected.
    std::FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string text;
    char chunk[4096];
    // Reads in 4 KiB chunks until fread returns 0.
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) text.append(chunk, n);
    // A non-zero exit status makes the result empty even when output was read.
    if (::pclose(pipe) != 0) return std::nullopt;
    return text;
}

bool python_has_pil() { return fs::exists(python) && run(std::string(python) + " -c 'import PIL.Image'"); }

void write_bytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

toolkit::BlockPtr test_picture(int width, int height) {
    // Columns 0–7 hold 0xC7, whose top two bits are set, so a PCX run-length encoder must write it
    // as a counted run, not a literal. The last five columns hold the row number, and the rest a
    // mixed pattern, e.g. x = 10, y = 2 gives (130 + 58) % 256 = 188.
    toolkit::BlockPtr b = toolkit::make_block(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b->pixels()[y * width + x] = static_cast<std::uint8_t>(x < 8           ? 0xC7
                                                                   : x > width - 6 ? y
                                                                                   : (x * 13 + y * 29) % 256);
    return b;
}

toolkit::Palette test_palette() {
    toolkit::Palette p{};
    // Entries stay within 0–63, which the tests scale by 4 for 8-bit tools. For example, i = 5
    // gives 55 + 1 = 56.
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>((i * 11 + i / 3) % 64);
    return p;
}

// A binary PPM (P6, maxval 255) as red, green, blue bytes.
struct RgbPicture {
    int width = 0;
    int height = 0;
    Bytes rgb;
};

// Returns none for any magic other than P6, a maxval other than 255, or a short read.
std::optional<RgbPicture> read_ppm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    RgbPicture p;
    if (!(in >> magic >> p.width >> p.height >> maxval) || magic != "P6" || maxval != 255) return std::nullopt;
    // Consumes the single whitespace byte between maxval and the binary data.
    in.get();
    p.rgb.resize(std::size_t(p.width) * p.height * 3);
    in.read(reinterpret_cast<char*>(p.rgb.data()), static_cast<std::streamsize>(p.rgb.size()));
    if (!in) return std::nullopt;
    return p;
}

// Whitespace-separated integers, each cut to a byte.
Bytes parse_numbers(const std::string& text) {
    Bytes numbers;
    std::istringstream in(text);
    for (int v; in >> v;) numbers.push_back(static_cast<std::uint8_t>(v));
    return numbers;
}

// Sizes with an odd width (our rows are not padded) and a full screen.
struct Size {
    int width;
    int height;
};
// {1, 1} is the smallest picture possible.
constexpr Size sizes[] = {{37, 23}, {320, 200}, {1, 1}};

TEST(PcxInterop, PilReadsOurFilesWithTheSamePixelsAndPalette) {
    if (!python_has_pil()) GTEST_SKIP() << "Python's PIL is not installed";
    TempDir dir;
    for (const Size size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        const auto picture = test_picture(size.width, size.height);
        const std::string path = dir.file("ours.pcx");
        ASSERT_TRUE(formats::save_pcx(path, *picture, test_palette()));

        const std::string script =
            "import sys; from PIL import Image; im = Image.open(sys.argv[1]); im.load(); "
            "print(im.mode, im.size[0], im.size[1]); print(*im.tobytes()); print(*im.getpalette()[:768])";
        // The script sits inside single quotes on the shell line. It prints three lines: mode and
        // size, the pixel indices, and the first 768 palette values.
        const auto out = output_of(std::string(python) + " -c '" + script + "' " + path);
        ASSERT_TRUE(out);
        std::istringstream lines(*out);
        std::string mode, pixel_line, palette_line;
        int width = 0, height = 0;
        lines >> mode >> width >> height;
        // Skips the newline after the height, so the next getline reads the pixel line rather than
        // an empty remainder.
        lines.ignore(1);
        std::getline(lines, pixel_line);
        std::getline(lines, palette_line);
        EXPECT_EQ(mode, "P");
        EXPECT_EQ(width, size.width);
        EXPECT_EQ(height, size.height);
        EXPECT_EQ(parse_numbers(pixel_line), Bytes(picture->pixel_span().begin(), picture->pixel_span().end()));
        Bytes expected_palette;
        // PIL reports 8-bit palette components, four times our 0–63 values, so entry 56 shows up
        // as 224.
        for (const std::uint8_t c : test_palette()) expected_palette.push_back(static_cast<std::uint8_t>(c * 4));
        EXPECT_EQ(parse_numbers(palette_line), expected_palette);
    }
}

TEST(PcxInterop, ImageMagickReadsOurFilesWithTheSameColours) {
    if (!fs::exists(imagemagick)) GTEST_SKIP() << "ImageMagick is not installed";
    TempDir dir;
    const toolkit::Palette pal = test_palette();
    for (const Size size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        const auto picture = test_picture(size.width, size.height);
        ASSERT_TRUE(formats::save_pcx(dir.file("ours.pcx"), *picture, pal));
        // -depth 8 makes ImageMagick write maxval 255, the only form read_ppm accepts.
        ASSERT_TRUE(run(std::string(imagemagick) + " " + dir.file("ours.pcx") + " -depth 8 " + dir.file("theirs.ppm")));
        const auto seen = read_ppm(dir.file("theirs.ppm"));
        ASSERT_TRUE(seen);
        ASSERT_EQ(seen->width, size.width);
        ASSERT_EQ(seen->height, size.height);
        for (std::size_t i = 0; i < picture->pixel_count(); ++i) {
            // Each index picks three consecutive palette bytes, e.g. index 0xC7 = 199 starts at
            // byte 597.
            const std::size_t entry = std::size_t(picture->pixels()[i]) * 3;
            for (std::size_t c = 0; c < 3; ++c)
                ASSERT_EQ(seen->rgb[i * 3 + c], pal[entry + c] * 4) << "pixel " << i << " component " << c;
        }
    }
}

TEST(PcxInterop, WeReadPilsFilesWithTheSamePixelsAndPalette) {
    if (!python_has_pil()) GTEST_SKIP() << "Python's PIL is not installed";
    TempDir dir;
    // PIL pads odd rows to an even bytes-per-line; the padding is dropped.
    for (const Size size : {Size{40, 30}, Size{320, 200}, Size{2, 1}, Size{41, 30}, Size{319, 200}, Size{1, 1}}) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        const auto picture = test_picture(size.width, size.height);
        const toolkit::Palette pal = test_palette();
        // Raw indices and raw 0–63 palette bytes go to files that the script reads. The script
        // scales the palette by 4 itself.
        write_bytes(dir.file("pixels.raw"), Bytes(picture->pixel_span().begin(), picture->pixel_span().end()));
        write_bytes(dir.file("palette.raw"), Bytes(pal.begin(), pal.end()));
        // Inner strings use double quotes because the shell line wraps the script in single
        // quotes.
        const std::string script =
            "import sys; from PIL import Image; "
            "im = Image.frombytes(\"P\", (int(sys.argv[1]), int(sys.argv[2])), open(sys.argv[3], \"rb\").read()); "
            "im.putpalette([c * 4 for c in open(sys.argv[4], \"rb\").read()]); im.save(sys.argv[5], \"PCX\")";
        ASSERT_TRUE(run(std::string(python) + " -c '" + script + "' " + std::to_string(size.width) + " " +
                        std::to_string(size.height) + " " + dir.file("pixels.raw") + " " + dir.file("palette.raw") +
                        " " + dir.file("theirs.pcx")));

        toolkit::Palette loaded{};
        formats::PcxHeader header{};
        // decode_pcx fills loaded and header and returns the status with the decoded block.
        const formats::ReadResult r = formats::decode_pcx(read_bytes(dir.file("theirs.pcx")), loaded, header);
        EXPECT_EQ(r.status, formats::ReadStatus::ok);
        ASSERT_TRUE(r.block);
        EXPECT_EQ(r.block->width(), size.width);
        EXPECT_EQ(r.block->height(), size.height);
        // For odd widths such as 41, equal bytes show that the pad byte of each row was not
        // carried into the block.
        EXPECT_EQ(Bytes(r.block->pixel_span().begin(), r.block->pixel_span().end()),
                  Bytes(picture->pixel_span().begin(), picture->pixel_span().end()));
        // Equal palettes show that the 8-bit values PIL stored come back as the original 0–63
        // ones.
        EXPECT_EQ(loaded, pal);
    }
}

// ImageMagick's PCX of a picture of 60 colours reads back with the same colours.
void expect_imagemagick_palette_file_read(int width, int height) {
    TempDir dir;
    // 60 colours, each component a multiple of 4 so that 6 bits hold it exactly.
    Bytes ppm;
    const std::string head = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    ppm.insert(ppm.end(), head.begin(), head.end());
    Bytes rgb;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Blocks of 4 × 6 pixels share a colour, e.g. x = 10, y = 13 gives 2 + 2 × 7 = 16.
            const int colour = (x / 4 + y / 6 * 7) % 60;
            rgb.push_back(static_cast<std::uint8_t>(colour * 4));
            rgb.push_back(static_cast<std::uint8_t>((colour * 36) % 256 & 0xFC));
            // Stays between 16 (colour 59) and 252. Like the other two components, it is a
            // multiple of 4.
            rgb.push_back(static_cast<std::uint8_t>(252 - colour * 4));
        }
    ppm.insert(ppm.end(), rgb.begin(), rgb.end());
    write_bytes(dir.file("in.ppm"), ppm);
    // -type Palette asks for an indexed image, and the pcx: prefix names the output format
    // explicitly.
    ASSERT_TRUE(
        run(std::string(imagemagick) + " " + dir.file("in.ppm") + " -type Palette pcx:" + dir.file("theirs.pcx")));

    toolkit::Palette pal{};
    formats::PcxHeader header{};
    const formats::ReadResult r = formats::decode_pcx(read_bytes(dir.file("theirs.pcx")), pal, header);
    EXPECT_EQ(r.status, formats::ReadStatus::ok);
    ASSERT_TRUE(r.block);
    ASSERT_EQ(r.block->width(), width);
    ASSERT_EQ(r.block->height(), height);
    // ImageMagick chooses its own palette order, so each pixel's entry is compared, scaled by 4,
    // against the RGB written to the PPM rather than against an index.
    for (std::size_t i = 0; i < r.block->pixel_count(); ++i) {
        const std::size_t entry = std::size_t(r.block->pixels()[i]) * 3;
        for (std::size_t c = 0; c < 3; ++c)
            ASSERT_EQ(pal[entry + c] * 4, rgb[i * 3 + c]) << "pixel " << i << " component " << c;
    }
}

TEST(PcxInterop, WeReadImageMagicksPaletteFilesWithTheSameColours) {
    if (!fs::exists(imagemagick)) GTEST_SKIP() << "ImageMagick is not installed";
    // An odd width: ImageMagick pads its rows to an even bytes-per-line.
    for (const int width : {64, 63}) {
        SCOPED_TRACE(width);
        expect_imagemagick_palette_file_read(width, 48);
    }
}

// A hand-made file whose runs cross row ends and whose odd rows carry a pad byte, as
// other programs write them, decodes to the pixels ImageMagick and netpbm see in it.
TEST(PcxInterop, RunsAcrossRowEndsAndPaddingReadAsPeersReadThem) {
    // Either peer is enough for the test to run; netpbm's reader is found by its path.
    const bool have_netpbm = fs::exists("/usr/bin/pcxtoppm");
    if (!fs::exists(imagemagick) && !have_netpbm) GTEST_SKIP() << "neither ImageMagick nor netpbm is installed";
    TempDir dir;
    const int width = 5;
    const int height = 4;
    const int bytes_per_line = 6;
    // The 128-byte header is zero except the fields set below: manufacturer 10, version 5,
    // run-length encoding, 8 bits per pixel, inclusive maximum x and y (hence minus 1), one plane,
    // bytes per line, and palette info 1.
    Bytes file(128, 0);
    file[0] = 10;
    file[1] = 5;
    file[2] = 1;
    file[3] = 8;
    file[8] = width - 1;
    file[10] = height - 1;
    file[65] = 1;
    file[66] = bytes_per_line;
    file[68] = 1;
    // 24 bytes of lines: a run of 8 crosses the first row end, one of 9 the second, then
    // single bytes; colours 1..6.
    const Bytes body = {0xC8, 1, 2, 3, 0xC9, 4, 5, 6, 1, 2, 3};
    // 0xC8 repeats 1 eight times (bytes 0–7, past the 6-byte row end), and 2, 3 fill bytes 8–9.
    // 0xC9 repeats 4 nine times (bytes 10–18, spanning row 2). The last five fill bytes 19–23, for
    // 24 = 4 rows × 6.
    file.insert(file.end(), body.begin(), body.end());
    // Marker byte before the 768-byte palette at the end of the file.
    file.push_back(0x0C);
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) file.push_back(static_cast<std::uint8_t>((i * 40 + c * 90) % 256 & 0xFC));
    write_bytes(dir.file("runs.pcx"), file);

    toolkit::Palette pal{};
    formats::PcxHeader header{};
    // Our decode of the same bytes is the reference that every peer must match.
    const formats::ReadResult ours = formats::decode_pcx(file, pal, header);
    ASSERT_EQ(ours.status, formats::ReadStatus::ok);
    ASSERT_TRUE(ours.block);
    Bytes expected_rgb;
    for (std::size_t i = 0; i < ours.block->pixel_count(); ++i)
        for (std::size_t c = 0; c < 3; ++c) expected_rgb.push_back(static_cast<std::uint8_t>(pal[ours.block->pixels()[i] * 3 + c] * 4));

    std::vector<std::string> peers;
    // Both peers write the same theirs.ppm. Each command is run and checked before the next one
    // overwrites it.
    if (fs::exists(imagemagick)) peers.push_back(std::string(imagemagick) + " " + dir.file("runs.pcx") + " -depth 8 " + dir.file("theirs.ppm"));
    if (have_netpbm) peers.push_back("/usr/bin/pcxtoppm " + dir.file("runs.pcx") + " > " + dir.file("theirs.ppm"));
    for (const std::string& command : peers) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(run(command));
        const std::optional<RgbPicture> theirs = read_ppm(dir.file("theirs.ppm"));
        ASSERT_TRUE(theirs);
        ASSERT_EQ(theirs->width, width);
        ASSERT_EQ(theirs->height, height);
        EXPECT_EQ(theirs->rgb, expected_rgb);
    }
}

}  // namespace
