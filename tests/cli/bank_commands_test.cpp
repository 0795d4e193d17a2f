// The commands over a whole bank: `gif` (frames of the chosen slots as giflib reads them),
// `header` (C built and run, NASM assembled, straight from the tool) and `remap` (pixel for
// pixel as a nearest-colour oracle finds them, ties included).
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cli/colour.h"
#include "tests/cli/gif_reading.h"
#include "tests/cli/tool_run.h"

namespace {

using cli_test::Bytes;
using cli_test::ToolRun;

// Slots 2 (3 x 5), 5 (7 x 2) and 9 (1 x 1); 3, 4 and 6..8 empty.
std::unique_ptr<formats::SpriteBank> small_bank() {
    // The widest sprite (7, slot 5) and the tallest (5, slot 2) are different slots, so a canvas
    // must take width and height from separate sprites.
    auto bank = std::make_unique<formats::SpriteBank>();
    bank->palette = cli_test::patterned_palette();
    bank->sprites[2] = cli_test::patterned_block(3, 5, 1);
    bank->sprites[5] = cli_test::patterned_block(7, 2, 2);
    bank->sprites[9] = cli_test::patterned_block(1, 1, 3);
    return bank;
}

void write_bank(const ToolRun& tool, const std::string& name, const formats::SpriteBank& bank) {
    // Encodes the palette and slots into the sprite file format and writes the bytes under name in
    // the tool's folder.
    cli_test::write_bytes(tool.file(name), formats::encode_sprite_file(bank.palette, bank.sprites));
}

formats::SpriteBank read_bank(const std::string& path) {
    formats::SpriteBank bank;
    // A decoding failure is recorded against the path as a non-fatal failure, and the test carries
    // on with the returned bank.
    EXPECT_EQ(formats::decode_sprite_file(cli_test::read_bytes(path), bank), formats::ReadStatus::ok) << path;
    return bank;
}

// --- gif ---------------------------------------------------------------------------------

TEST(GifCommand, UsedSlotsOfTheRangeOnTheLargestCanvas) {
    ToolRun tool;
    const auto bank = small_bank();
    write_bank(tool, "bank.spr", *bank);
    // Of slots 2 to 6 only 2 and 5 hold sprites, so two frames are expected; slot 9 lies outside
    // the range, and the 7 x 5 canvas comes from 2 and 5 alone.
    const auto r = tool.run({"gif", "bank.spr", "anim.gif", "--slots", "2-6", "--duration", "70", "--loop", "2",
                             "--transparent-index", "9"});
    ASSERT_EQ(r.status, 0) << r.error;
    const cli_test::GifFrames gif = cli_test::read_gif(tool.file("anim.gif"));
    EXPECT_EQ(gif.width, 7);
    EXPECT_EQ(gif.height, 5);
    const cli::RgbPalette wide = cli::widen_palette(bank->palette);
    // The GIF's colour table is the bank palette as widen_palette widens it, entry for entry.
    EXPECT_EQ(gif.palette, Bytes(wide.begin(), wide.end()));
    ASSERT_EQ(gif.frames.size(), 2u);
    EXPECT_EQ(gif.frames[0], cli_test::canvas_of(*bank->sprites[2], 7, 5, 9));
    EXPECT_EQ(gif.frames[1], cli_test::canvas_of(*bank->sprites[5], 7, 5, 9));
    for (const GraphicsControlBlock& c : gif.controls) {
        // A duration of 70 shows up as a DelayTime of 7, and GIF delays are in hundredths of a
        // second, so the duration is read as thousandths.
        EXPECT_EQ(c.DelayTime, 7);
        EXPECT_EQ(c.TransparentColor, 9);
    }
}

TEST(GifCommand, DefaultsToEveryUsedSlotAndIndexZero) {
    ToolRun tool;
    const auto bank = small_bank();
    write_bank(tool, "bank.spr", *bank);
    // Without options every used slot (2, 5 and 9) becomes a frame, the fill index is 0, the delay
    // is 10 and no colour is transparent.
    ASSERT_EQ(tool.run({"gif", "bank.spr", "anim.gif"}).status, 0);
    const cli_test::GifFrames gif = cli_test::read_gif(tool.file("anim.gif"));
    ASSERT_EQ(gif.frames.size(), 3u);
    EXPECT_EQ(gif.frames[2], cli_test::canvas_of(*bank->sprites[9], 7, 5, 0));
    EXPECT_EQ(gif.controls[0].DelayTime, 10);
    EXPECT_EQ(gif.controls[0].TransparentColor, NO_TRANSPARENT_COLOR);
}

// --- header ------------------------------------------------------------------------------

TEST(HeaderCommand, CProgramPrintsTheBanksSizesAndPixels) {
    ToolRun tool;
    const auto bank = small_bank();
    write_bank(tool, "my-bank.spr", *bank);
    // Slots 1 to 5 take only slots 2 and 5; the header names follow the file name, "my-bank"
    // giving the prefix my_bank and the macro prefix MY_BANK.
    ASSERT_EQ(tool.run({"header", "my-bank.spr", "sprites.h", "--slots", "1-5"}).status, 0);
    // The program reads each sprite as two little-endian 16-bit words, width then height, followed
    // by width times height pixel bytes, and prints its slot, size and pixels, then the first and
    // last of the 768 palette bytes.
    cli_test::write_bytes(tool.file("main.c"), [] {
        const std::string c =
            "#include <stdio.h>\n#include \"sprites.h\"\n"
            "int main(void) {\n  int i, p;\n"
            "  for (i = 0; i < MY_BANK_SPRITE_COUNT; ++i) {\n"
            "    const unsigned char *s = my_bank_sprites[i];\n"
            "    int w = s[0] | s[1] << 8, h = s[2] | s[3] << 8;\n"
            "    printf(\"%d %d %d\", my_bank_slots[i], w, h);\n"
            "    for (p = 0; p < w * h; ++p) printf(\" %d\", s[4 + p]);\n"
            "    printf(\"\\n\");\n  }\n"
            "  printf(\"%d %d\\n\", my_bank_palette[0], my_bank_palette[767]);\n  return 0;\n}\n";
        return Bytes(c.begin(), c.end());
    }());
    // -Wall -Werror fail the build on any warning the generated header causes.
    ASSERT_EQ(tool.run_program("/usr/bin/gcc", {"-std=c99", "-Wall", "-Werror", "-o", "listing", "main.c"}).status, 0);
    const auto listing = tool.run_program(tool.file("listing"), {});
    std::ostringstream expected;
    for (int slot : {2, 5}) {
        const toolkit::Block& b = *bank->sprites[std::size_t(slot)];
        expected << slot << " " << b.width() << " " << b.height();
        for (std::uint8_t p : b.pixel_span()) expected << " " << int(p);
        expected << "\n";
    }
    expected << int(bank->palette[0]) << " " << int(bank->palette[767]) << "\n";
    EXPECT_EQ(listing.out, expected.str());
}

TEST(HeaderCommand, AsmAssemblesWithTheGivenName) {
    ToolRun tool;
    write_bank(tool, "bank.spr", *small_bank());
    // Slot 9 must get the label hero_9 from --name, and the output must assemble as an elf32
    // object.
    ASSERT_EQ(tool.run({"header", "bank.spr", "sprites.asm", "--asm", "--name", "hero"}).status, 0);
    const Bytes text = cli_test::read_bytes(tool.file("sprites.asm"));
    EXPECT_NE(std::string(text.begin(), text.end()).find("hero_9:"), std::string::npos);
    EXPECT_EQ(tool.run_program("/usr/bin/nasm", {"-f", "elf32", "-o", "sprites.o", "sprites.asm"}).status, 0);
}

TEST(HeaderCommand, RefusesNamesThatAreNoIdentifiersAndEmptyRanges) {
    ToolRun tool;
    write_bank(tool, "bank.spr", *small_bank());
    // Bad arguments, such as a name that starts with a digit or a reversed range, exit with status
    // 2, while a valid range holding no sprites exits with 1 and the message below.
    EXPECT_EQ(tool.run({"header", "bank.spr", "s.h", "--name", "2x"}).status, 2);
    EXPECT_EQ(tool.run({"header", "bank.spr", "s.h", "--slots", "9-2"}).status, 2);
    const auto empty = tool.run({"header", "bank.spr", "s.h", "--slots", "6-8"});
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.error, "brimlo-tool: bank.spr: no sprites in slots 6-8\n");
    // An empty range leaves no output file behind.
    EXPECT_FALSE(std::filesystem::exists(tool.file("s.h")));
}

// --- remap -------------------------------------------------------------------------------

// The nearest colour as "Remap PIC" chooses it, written out plainly: the smallest sum of
// component differences, the first index among equals.
int nearest(const toolkit::Palette& from, int colour, const toolkit::Palette& to) {
    int best = 0;
    // The strict comparison below keeps the first index among equal distances, since a later equal
    // one never replaces it.
    int best_distance = 1 << 30;
    for (int j = 0; j < 256; ++j) {
        int distance = 0;
        // Both palettes are compared in the bank's stored form, from the source colour's entry to
        // each target entry.
        for (int c = 0; c < 3; ++c) distance += std::abs(int(from[3 * colour + c]) - int(to[3 * j + c]));
        if (distance < best_distance) {
            best = j;
            best_distance = distance;
        }
    }
    return best;
}

// Every index 0..255 in the sprites, and a target palette with repeated colours and
// colours at equal distances, so that ties decide many pixels.
struct RemapFixture {
    // gpl gathers the target palette as GIMP palette text, one "r g b" line per entry after the
    // header.
    std::unique_ptr<formats::SpriteBank> bank = std::make_unique<formats::SpriteBank>();
    std::string gpl = "GIMP Palette\n";
    // Each 8-bit gpl component is narrowed with narrow_component, so this palette matches what the
    // remapped bank stores byte for byte.
    toolkit::Palette target{};  // as the bank will hold it
};

RemapFixture remap_fixture() {
    RemapFixture f;
    // The % 64 keeps every component in 0..63, which the bank palette holds.
    for (int i = 0; i < 768; ++i) f.bank->palette[i] = std::uint8_t((i * 7 + i / 3) % 64);
    f.bank->sprites[1] = toolkit::make_block(16, 16);
    // The 16 x 16 sprite holds each index 0..255 exactly once, so every source colour is remapped
    // and checked.
    for (int i = 0; i < 256; ++i) f.bank->sprites[1]->pixels()[i] = std::uint8_t(i);
    f.bank->sprites[3] = cli_test::patterned_block(5, 9, 4);
    for (int j = 0; j < 256; ++j) {
        // Sixteen distinct greys-and-tints, each repeated: later copies never win a tie.
        const int k = j % 16;
        // k repeats every 16 entries, so entry j and j + 16 are equal and only the lower one can
        // win; red rising as blue falls makes many source colours equally far from two targets.
        const int r = k * 17, g = (k % 4) * 80, b = 255 - k * 17;
        f.gpl += std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) + "\n";
        f.target[3 * j] = cli::narrow_component(std::uint8_t(r));
        f.target[3 * j + 1] = cli::narrow_component(std::uint8_t(g));
        f.target[3 * j + 2] = cli::narrow_component(std::uint8_t(b));
    }
    return f;
}

void expect_remapped(const formats::SpriteBank& before, const formats::SpriteBank& after, const toolkit::Palette& target) {
    EXPECT_EQ(after.palette, target);
    // Slots run from 1 up to and including sprite_slot_count, matching the slots the bank files
    // use.
    for (int slot = 1; slot <= formats::sprite_slot_count; ++slot) {
        const toolkit::Block* was = before.sprites[std::size_t(slot)].get();
        const toolkit::Block* now = after.sprites[std::size_t(slot)].get();
        // Empty slots must stay empty and filled ones filled.
        ASSERT_EQ(was == nullptr, now == nullptr) << slot;
        if (!was) continue;
        ASSERT_EQ(now->width(), was->width());
        ASSERT_EQ(now->height(), was->height());
        // Each pixel must equal the oracle's choice for its old colour in the old palette against
        // the target.
        for (std::size_t p = 0; p < was->pixel_count(); ++p)
            ASSERT_EQ(now->pixels()[p], nearest(before.palette, was->pixels()[p], target)) << "slot " << slot << " pixel " << p;
    }
}

// bank.spr and target.gpl in the tool's folder.
RemapFixture written_remap_fixture(const ToolRun& tool) {
    RemapFixture f = remap_fixture();
    write_bank(tool, "bank.spr", *f.bank);
    cli_test::write_bytes(tool.file("target.gpl"), Bytes(f.gpl.begin(), f.gpl.end()));
    return f;
}

TEST(RemapCommand, MatchesTheNearestColourOracleAndLeavesTheInputWithOut) {
    ToolRun tool;
    const RemapFixture f = written_remap_fixture(tool);
    const Bytes original = cli_test::read_bytes(tool.file("bank.spr"));
    // With --out the input bank must stay byte for byte as it was, and the result goes only to
    // new.sprite.
    const auto r = tool.run({"remap", "bank.spr", "--palette", "target.gpl", "--out", "new.spr"});
    ASSERT_EQ(r.status, 0) << r.error;
    EXPECT_EQ(cli_test::read_bytes(tool.file("bank.spr")), original);
    expect_remapped(*f.bank, read_bank(tool.file("new.spr")), f.target);
}

TEST(RemapCommand, WithoutOutReplacesTheBankAndKeepsInterfaceGreysWhenAsked) {
    ToolRun tool;
    const RemapFixture f = written_remap_fixture(tool);
    // --keep-interface-colors makes the tool use the target with set_ui_greys applied, and the
    // remap is then checked against that palette, greys included.
    ASSERT_EQ(tool.run({"remap", "bank.spr", "--palette", "target.gpl", "--keep-interface-colors"}).status, 0);
    toolkit::Palette target = f.target;
    toolkit::set_ui_greys(target);
    // Bytes 759..767 are the last three entries, 253 to 255, which become the greys 60, 45 and 30.
    EXPECT_EQ((Bytes{target.begin() + 759, target.end()}), (Bytes{60, 60, 60, 45, 45, 45, 30, 30, 30}));
    expect_remapped(*f.bank, read_bank(tool.file("bank.spr")), target);
}

TEST(RemapCommand, RefusesAnOutputThatIsAnInput) {
    ToolRun tool;
    written_remap_fixture(tool);
    const Bytes original = cli_test::read_bytes(tool.file("bank.spr"));
    // Naming either the bank or the palette file as --out is refused with status 1 and the message
    // "is also an input", and the bank is left unchanged.
    for (const char* out : {"bank.spr", "target.gpl"}) {
        const auto r = tool.run({"remap", "bank.spr", "--palette", "target.gpl", "--out", out});
        EXPECT_EQ(r.status, 1) << out;
        EXPECT_NE(r.error.find("is also an input"), std::string::npos) << r.error;
    }
    EXPECT_EQ(cli_test::read_bytes(tool.file("bank.spr")), original);
    // Leaving out --palette is a usage error, status 2.
    EXPECT_EQ(tool.run({"remap", "bank.spr"}).status, 2);
}

}  // namespace
