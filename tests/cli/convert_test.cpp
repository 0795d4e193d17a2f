// convert carries a picture between every pair of formats and back unchanged where both can
// hold it, keeps 8-bit palettes exactly between PCX, GIF and PNG, refuses to write over its
// input, and fails with one line for damaged and unknown files.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/colour.h"
#include "cli/png_file.h"
#include "formats/pcx.h"
#include "tests/cli/tool_run.h"

namespace {

using cli_test::Bytes;
using cli_test::ToolRun;

// The palette half of the GIF check is skipped when no file exists at this absolute path; the PCX
// and PNG checks before it run either way.
constexpr const char* python = "/usr/bin/python3";

// A 37 x 23 picture under a palette every 6-bit format can hold, as an indexed PNG.
void write_master(const ToolRun& tool) {
    const auto picture = cli_test::patterned_block(37, 23, 5);
    // widen_palette turns the shared palette into the 8-bit RgbPalette that an IndexedPng carries,
    // and the PNG stores it alongside the picture's indices.
    cli::IndexedPng png = cli::indexed_png_of(*picture, cli::widen_palette(cli_test::patterned_palette()));
    cli_test::write_bytes(tool.file("master.png"), cli::encode_indexed_png(png));
}

// Builds the argument list for one convert step: convert("first.blk", "middle.spr", false) gives
// {"convert", "first.blk", "middle.spr", "--slot", "7"}, and a true third argument appends
// "--palette", "master.png".
std::vector<std::string> convert(const std::string& in, const std::string& out, bool needs_palette) {
    std::vector<std::string> args{"convert", in, out};
    // A sprite bank on either side needs a slot, and using slot 7 on both sides means a bank
    // written by one step is read back from the same slot by the next.
    if (in.ends_with(".spr") || out.ends_with(".spr")) args.insert(args.end(), {"--slot", "7"});
    if (needs_palette) args.insert(args.end(), {"--palette", "master.png"});
    return args;
}

TEST(Convert, EveryPairComesBackByteForByte) {
    ToolRun tool;
    write_master(tool);
    // Six formats give 36 ordered pairs, including each format paired with itself.
    const std::vector<std::string> formats{"blk", "pak", "pcx", "cel", "png", "spr"};
    const auto holds_palette = [](const std::string& f) { return f != "blk" && f != "pak"; };
    for (const std::string& a : formats) {
        const std::string first = "first." + a;
        // Each format's first file is made once from the master, and master.png is passed as
        // --palette when the format is blk or pak.
        ASSERT_EQ(tool.run(convert("master.png", first, !holds_palette(a))).status, 0) << a;
        for (const std::string& b : formats) {
            const std::string middle = "middle." + b;
            const std::string back = "back." + a;
            // Stale files from the previous pair are removed, so the byte comparison below can
            // only read what this round wrote.
            std::filesystem::remove(tool.file(middle));
            std::filesystem::remove(tool.file(back));
            const auto there = tool.run(convert(first, middle, false));
            ASSERT_EQ(there.status, 0) << a << " to " << b << ": " << there.error;
            const auto again = tool.run(convert(middle, back, !holds_palette(b)));
            ASSERT_EQ(again.status, 0) << b << " to " << a << ": " << again.error;
            // The comparison is against first, not the master, so each a to b to a trip must be
            // exact even where format a already changed the master's bytes.
            EXPECT_EQ(cli_test::read_bytes(tool.file(back)), cli_test::read_bytes(tool.file(first)))
                << a << " through " << b;
        }
    }
}

TEST(Convert, EightBitPalettesStayExactBetweenPcxGifAndPng) {
    ToolRun tool;
    const auto picture = cli_test::patterned_block(16, 9, 2);
    cli::RgbPalette rgb{};
    // For example, entry 1 is 38, and narrowing to 6 bits and widening back gives 36, so any 6-bit
    // step in the path would show here.
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = std::uint8_t(i * 37 + 1);  // low bits a 6-bit trip loses
    // The PCX is encoded directly with the 8-bit palette, not written by the tool, so the tool's
    // reader is what is under test.
    const Bytes pcx = formats::encode_pcx_rgb(*picture, rgb, formats::default_pcx_header());
    cli_test::write_bytes(tool.file("in.pcx"), pcx);
    ASSERT_EQ(tool.run({"convert", "in.pcx", "out.png"}).status, 0);
    const auto png = cli::decode_png(cli_test::read_bytes(tool.file("out.png")));
    ASSERT_TRUE(png.image);
    EXPECT_EQ(png.image->palette, rgb);
    EXPECT_EQ(png.image->indices, std::vector<std::uint8_t>(picture->pixel_span().begin(), picture->pixel_span().end()));
    ASSERT_EQ(tool.run({"convert", "out.png", "back.pcx"}).status, 0);
    // The PCX rebuilt from the PNG must match the hand-encoded file exactly, header included.
    EXPECT_EQ(cli_test::read_bytes(tool.file("back.pcx")), pcx);

    if (!std::filesystem::exists(python)) GTEST_SKIP() << "no python3";
    // PIL writes a 5 x 4 GIF with 16 colours whose values again carry low bits that a 6-bit step
    // would lose.
    const auto made = tool.run_program(python, {"-c", R"(
from PIL import Image
im = Image.new('P', (5, 4)); im.putdata([(i * 3) % 16 for i in range(20)])
im.putpalette([(i * 37 + 1) % 256 for i in range(48)]); im.save('in.gif', optimize=False)
)"});
    ASSERT_EQ(made.status, 0) << made.error;
    ASSERT_EQ(tool.run({"convert", "in.gif", "gif.png"}).status, 0);
    // The PNG palette may be longer than the GIF's, so only its first 3 * n bytes are compared;
    // mode P confirms that the PNG stayed indexed.
    const auto seen = tool.run_program(python, {"-c", R"(
from PIL import Image
a, b = Image.open('in.gif'), Image.open('gif.png')
n = len(a.getpalette()) // 3
print(list(a.getdata()) == list(b.getdata()), a.getpalette() == b.getpalette()[:3 * n], b.mode)
)"});
    EXPECT_EQ(seen.out, "True True P\n") << seen.error;
}

TEST(Convert, RefusesToWriteOverAnInputHoweverItIsNamed) {
    ToolRun tool;
    write_master(tool);
    ASSERT_EQ(tool.run({"convert", "master.png", "pic.pcx"}).status, 0);
    ASSERT_EQ(tool.run({"convert", "master.png", "bank.spr", "--slot", "1"}).status, 0);
    // The hard link gives the input a second name for the same file, so a check that only compared
    // names would let it through.
    std::filesystem::create_hard_link(tool.file("pic.pcx"), tool.file("linked.pcx"));
    const Bytes pcx = cli_test::read_bytes(tool.file("pic.pcx"));
    const Bytes bank = cli_test::read_bytes(tool.file("bank.spr"));
    // Each case names its output differently from an input: with "./", through a hard link,
    // through the parent folder while also being the --palette input, as an export target, and as
    // an import source that is also the bank.
    const struct {
        std::vector<std::string> args;
        // The path exactly as it was written in the arguments, which the message must quote
        // unchanged.
        std::string refused;
    } cases[] = {
        {{"convert", "pic.pcx", "./pic.pcx"}, "./pic.pcx"},
        {{"convert", "pic.pcx", "linked.pcx"}, "linked.pcx"},
        {{"convert", "master.png", "../" + tool.dir().filename().string() + "/pic.pcx", "--palette", "pic.pcx"},
         "../" + tool.dir().filename().string() + "/pic.pcx"},
        {{"export", "bank.spr", "--sheet", "s.png", "--data", "bank.spr"}, "bank.spr"},
        {{"export", "./bank.spr", "--sheet", "bank.spr"}, "bank.spr"},
        {{"import", "--into", "bank.spr", "bank.spr"}, "bank.spr"},
    };
    for (const auto& c : cases) {
        const auto r = tool.run(c.args);
        EXPECT_EQ(r.status, 1) << c.refused;
        EXPECT_TRUE(r.error.starts_with("brimlo-tool: " + c.refused + ": is also an input")) << r.error;
    }
    EXPECT_EQ(cli_test::read_bytes(tool.file("pic.pcx")), pcx);
    EXPECT_EQ(cli_test::read_bytes(tool.file("bank.spr")), bank);
    // No s.png shows that export stopped before writing either of its outputs.
    EXPECT_FALSE(std::filesystem::exists(tool.file("s.png")));
}

TEST(Convert, DamagedAndUnknownInputsFailWithOneLine) {
    ToolRun tool;
    write_master(tool);
    ASSERT_EQ(tool.run({"convert", "master.png", "pic.pcx"}).status, 0);
    Bytes cut = cli_test::read_bytes(tool.file("pic.pcx"));
    // The PCX is cut to 300 bytes, short enough to end inside its data.
    cut.resize(300);
    cli_test::write_bytes(tool.file("cut.pcx"), cut);
    Bytes png = cli_test::read_bytes(tool.file("master.png"));
    // Only the prefix "bad.png: " is checked for this file, since the reason given depends on what
    // the flipped byte lands in.
    png[png.size() / 2] ^= 0xFF;
    cli_test::write_bytes(tool.file("bad.png"), png);
    cli_test::write_bytes(tool.file("notes.txt"), {'h', 'i'});
    // The same two bytes give different messages under .png and .txt, so the file name decides
    // which reader is tried.
    cli_test::write_bytes(tool.file("text.png"), {'h', 'i'});
    const struct {
        std::string input;
        std::string error;
    } cases[] = {
        {"cut.pcx", "cut.pcx: damaged: cut short or holding bytes that do not belong to it"},
        {"bad.png", "bad.png: "},
        {"text.png", "text.png: not a PNG file"},
        {"notes.txt", "notes.txt: unknown kind of file"},
        {"absent.cel", "absent.cel: no such file"},
    };
    for (const auto& c : cases) {
        const auto r = tool.run({"convert", c.input, "out.blk"});
        EXPECT_EQ(r.status, 1) << c.input;
        EXPECT_TRUE(r.error.starts_with("brimlo-tool: " + c.error)) << r.error;
        // Exactly one newline means the failure is reported on a single line.
        EXPECT_EQ(std::count(r.error.begin(), r.error.end(), '\n'), 1) << r.error;
        EXPECT_FALSE(std::filesystem::exists(tool.file("out.blk")));
    }
    // A PCX into a bank without --slot is a usage error, with status 2 rather than the 1 used for
    // bad files.
    const auto usage = tool.run({"convert", "pic.pcx", "bank.spr"});
    EXPECT_EQ(usage.status, 2);
    EXPECT_NE(usage.error.find("--slot"), std::string::npos);
}

}  // namespace
