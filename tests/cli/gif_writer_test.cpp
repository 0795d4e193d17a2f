// Animated GIFs as giflib's reader, Python's PIL and ImageMagick see them: frames, canvas,
// delays, loop count, the exact palette and every pixel's index.
#include "cli/gif_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/gif_reading.h"
#include "tests/interop/peer_tools.h"

namespace {

using peer_tools::Bytes;
using peer_tools::TempDir;

constexpr const char* python = "/usr/bin/python3";
constexpr const char* identify = "/usr/bin/identify";
constexpr const char* convert = "/usr/bin/convert";

// Pixel (x, y) of frame f holds a value that names all three, never the fill.
toolkit::BlockPtr numbered_frame(int f, int width, int height) {
    // Each value is 1 + (f * 31 + x * 7 + y * 13) % 250, so it lies in 1..250; for example f = 1,
    // x = 1, y = 0 gives 39.
    toolkit::BlockPtr b = toolkit::make_block(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) b->pixels()[y * width + x] = std::uint8_t(1 + (f * 31 + x * 7 + y * 13) % 250);
    return b;
}

// All 256 colours distinct, so a colour names its index.
cli::RgbPalette distinct_palette() {
    cli::RgbPalette p{};
    for (int i = 0; i < 256; ++i) {
        // Red alone is the index, so no two entries share a colour; for example, entry 40 is (40,
        // 215, 24), since 280 wraps to 24.
        p[3 * i] = std::uint8_t(i);
        p[3 * i + 1] = std::uint8_t(255 - i);
        p[3 * i + 2] = std::uint8_t(i * 7);
    }
    return p;
}

class GifWriter : public ::testing::Test {
protected:
    // The frame sizes 5 x 3, 2 x 7 and 1 x 1 make the tests expect a 5 x 7 canvas: the widest
    // width and the tallest height.
    void SetUp() override {
        frames_.push_back(numbered_frame(0, 5, 3));
        frames_.push_back(numbered_frame(1, 2, 7));
        frames_.push_back(numbered_frame(2, 1, 1));
        animation_.palette = distinct_palette();
        // The animation holds raw pointers into frames_, which owns the blocks and lives as long
        // as the fixture.
        for (const auto& f : frames_) animation_.frames.push_back(f.get());
        // 12 centiseconds is what giflib and ImageMagick report, and PIL reports it as 120
        // milliseconds.
        animation_.delay_centiseconds = 12;
        animation_.loop_count = 3;
    }

    // Every call encodes the current animation_ and overwrites the same anim.gif.
    std::string write() {
        const cli::GifEncoding gif = cli::encode_animated_gif(animation_);
        EXPECT_TRUE(gif.error.empty()) << gif.error;
        const std::string path = dir_.file("anim.gif");
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(gif.bytes.data()),
                                                    std::streamsize(gif.bytes.size()));
        return path;
    }

    // The command runs through the shell with its output redirected into out.txt, which is then
    // read back whole.
    std::string output_of(const std::string& command) {
        const std::string out = dir_.file("out.txt");
        EXPECT_TRUE(peer_tools::run(command + " > " + out)) << command;
        std::ifstream in(out);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TempDir dir_;
    std::vector<toolkit::BlockPtr> frames_;
    cli::GifAnimation animation_;
};

TEST_F(GifWriter, GiflibReadsFramesControlsAndLoop) {
    animation_.transparent_index = 200;
    const cli_test::GifFrames gif = cli_test::read_gif(write());
    EXPECT_EQ(gif.width, 5);
    EXPECT_EQ(gif.height, 7);
    EXPECT_EQ(gif.palette, Bytes(animation_.palette.begin(), animation_.palette.end()));
    EXPECT_EQ(gif.loop_count, 3);
    ASSERT_EQ(gif.frames.size(), 3u);
    for (std::size_t f = 0; f < 3; ++f) {
        EXPECT_FALSE(gif.local_tables[f]);
        // Each decoded frame covers the whole 5 x 7 canvas, with the frame at the top left and the
        // rest filled with the transparent index.
        EXPECT_EQ(gif.frames[f], cli_test::canvas_of(*frames_[f], 5, 7, 200)) << f;
        EXPECT_EQ(gif.controls[f].DelayTime, 12);
        EXPECT_EQ(gif.controls[f].TransparentColor, 200);
    }
}

TEST_F(GifWriter, PilSeesFramesDurationsLoopPaletteAndIndices) {
    animation_.transparent_index = 250;
    const std::string path = write();
    const std::string script = dir_.file("read.py");
    // The loading strategy keeps every frame in P mode, so tobytes gives palette indices rather
    // than RGB.
    std::ofstream(script) << "import sys\n"
                             "from PIL import Image, GifImagePlugin\n"
                             "GifImagePlugin.LOADING_STRATEGY = GifImagePlugin.LoadingStrategy.RGB_AFTER_DIFFERENT_PALETTE_ONLY\n"
                             "im = Image.open(sys.argv[1])\n"
                             "print(im.n_frames, im.info.get('loop'), im.size[0], im.size[1])\n"
                             "print(' '.join(map(str, im.getpalette()[:768])))\n"
                             "for f in range(im.n_frames):\n"
                             "    im.seek(f)\n"
                             "    print(im.mode, im.info.get('duration'), im.info.get('transparency'), im.tobytes().hex())\n";
    std::istringstream out(output_of(std::string(python) + " " + script + " " + path));
    int frames = 0, loop = -1, width = 0, height = 0;
    out >> frames >> loop >> width >> height;
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(loop, 3);
    EXPECT_EQ(width, 5);
    EXPECT_EQ(height, 7);
    for (int i = 0; i < 768; ++i) {
        int component = -1;
        out >> component;
        // PIL's palette must match all 768 bytes, showing that the global table is written
        // unchanged.
        ASSERT_EQ(component, animation_.palette[i]) << "palette byte " << i;
    }
    for (int f = 0; f < 3; ++f) {
        std::string mode, hex;
        int duration = 0, transparency = 0;
        out >> mode >> duration >> transparency >> hex;
        EXPECT_EQ(mode, "P");
        EXPECT_EQ(duration, 120);
        EXPECT_EQ(transparency, 250);
        Bytes pixels;
        // Each pair of hex digits from tobytes().hex() becomes one index byte.
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2) pixels.push_back(std::uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
        EXPECT_EQ(pixels, cli_test::canvas_of(*frames_[f], 5, 7, 250)) << "frame " << f;
    }
}

TEST_F(GifWriter, ImageMagickSeesFramesDelaysLoopAndColours) {
    const std::string path = write();
    // %T prints each frame's delay in centiseconds, so one line per frame shows three frames of 12
    // each, all on a 5 x 7 canvas.
    EXPECT_EQ(output_of(std::string(identify) + " -format '%T %w %h\\n' " + path), "12 5 7\n12 5 7\n12 5 7\n");
    // ImageMagick counts the first play too: a NETSCAPE loop count of 3 plays 4 times.
    EXPECT_NE(output_of(std::string(identify) + " -verbose " + path).find("Iterations: 4"), std::string::npos);
    // Without transparency every pixel is its palette colour.
    for (int f = 0; f < 3; ++f) {
        const std::string raw = dir_.file("frame.rgb");
        ASSERT_TRUE(peer_tools::run(std::string(convert) + " '" + path + "[" + std::to_string(f) + "]' -depth 8 rgb:" + raw));
        const Bytes rgb = peer_tools::read_bytes(raw);
        // With no transparent index set, the padding outside each frame is index 0.
        const Bytes canvas = cli_test::canvas_of(*frames_[f], 5, 7, 0);
        ASSERT_EQ(rgb.size(), canvas.size() * 3);
        // ImageMagick's RGB for every pixel must equal the palette entry at that pixel's index.
        for (std::size_t i = 0; i < canvas.size(); ++i)
            ASSERT_EQ((Bytes{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]}),
                      (Bytes{animation_.palette.begin() + 3 * canvas[i], animation_.palette.begin() + 3 * canvas[i] + 3}))
                << "frame " << f << " pixel " << i;
    }
}

TEST_F(GifWriter, LoopZeroMeansForEver) {
    animation_.loop_count = 0;
    const std::string path = write();
    // A loop count of 0 shows up in ImageMagick as Iterations: 0.
    EXPECT_NE(output_of(std::string(identify) + " -verbose " + path).find("Iterations: 0"), std::string::npos);
}

}  // namespace
