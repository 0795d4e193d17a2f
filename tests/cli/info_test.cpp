// `info` names each file's kind, size and palette, lists a bank's used slots, prints the same
// as JSON, and goes on past a file it cannot read while still failing the run.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/colour.h"
#include "cli/png_file.h"
#include "formats/blk_pak.h"
#include "formats/pcx.h"
#include "tests/cli/tool_run.h"

namespace {

using cli_test::ToolRun;
using Json = nlohmann::ordered_json;

void write_small_bank(const ToolRun& tool) {
    // Only slots 2 (3 x 5) and 7 (64 x 1) are filled, which is why the tests that reuse this bank
    // expect "2 of 1000 slots used" and exactly those two slot lines.
    auto table = std::make_unique<formats::SpriteTable>();
    (*table)[2] = cli_test::patterned_block(3, 5, 1);
    (*table)[7] = cli_test::patterned_block(64, 1, 2);
    cli_test::write_bytes(tool.file("hero.spr"), formats::encode_sprite_file(cli_test::patterned_palette(), *table));
}

// One file of each kind is passed; the expected output follows argument order, with one summary
// line per file and an indented line per used slot of a bank.
TEST(Info, DescribesEachKindOfFile) {
    ToolRun tool;
    write_small_bank(tool);
    // The PCX and the BLK hold the same 30 x 20 picture, so they differ only in the palette part
    // of their lines: the BLK is written without one and is reported as "no palette".
    const auto picture = cli_test::patterned_block(30, 20, 3);
    // The upper-case .PCX name is still reported as PCX, so the test also shows that this
    // extension is matched regardless of case.
    cli_test::write_bytes(tool.file("pic.PCX"),
                          formats::encode_pcx(*picture, cli_test::patterned_palette(), formats::default_pcx_header()));
    cli_test::write_bytes(tool.file("pic.blk"), formats::encode_blk(*picture));
    const auto sixteen_colours = cli_test::patterned_block(30, 20, 0);
    // Masking every pixel to 0..15 keeps each index inside the 16 palette entries the PNG is cut
    // down to just below.
    for (std::uint8_t& p : sixteen_colours->pixel_span()) p &= 15;
    cli::IndexedPng png = cli::indexed_png_of(*sixteen_colours, {});
    // Setting palette_entries to 16 is what makes info report "palette of 16 colours" instead of a
    // full palette.
    png.palette_entries = 16;
    cli_test::write_bytes(tool.file("sheet.png"), cli::encode_indexed_png(png));

    const auto r = tool.run({"info", "hero.spr", "pic.PCX", "pic.blk", "sheet.png"});
    EXPECT_EQ(r.status, 0) << r.error;
    EXPECT_EQ(r.out,
              "hero.spr: sprite bank, palette, 2 of 1000 slots used\n"
              "  slot 2: 3 x 5\n"
              "  slot 7: 64 x 1\n"
              "pic.PCX: PCX, 30 x 20, palette\n"
              "pic.blk: BLK, 30 x 20, no palette\n"
              "sheet.png: PNG, 30 x 20, palette of 16 colours\n");
}

// The JSON output is an array with one object per named file, so a single input gives an array of
// size 1.
TEST(Info, JsonHoldsTheSameFacts) {
    ToolRun tool;
    write_small_bank(tool);
    const auto r = tool.run({"info", "--json", "hero.spr"});
    ASSERT_EQ(r.status, 0) << r.error;
    const Json all = Json::parse(r.out);
    ASSERT_EQ(all.size(), 1u);
    const Json& bank = all[0];
    EXPECT_EQ(bank["file"], "hero.spr");
    EXPECT_EQ(bank["format"], "sprite bank");
    EXPECT_EQ(bank["palette"], true);
    // Slots come as an array of objects in slot order, matching the text form's slot lines.
    EXPECT_EQ(bank["slots"], Json::parse(R"([{"slot":2,"width":3,"height":5},{"slot":7,"width":64,"height":1}])"));
}

// Four inputs fail in different ways and one is good: the run exits 1, yet hero.spr is still
// described on stdout and each failure gets one stderr line in argument order.
TEST(Info, UnreadableFilesFailTheRunButNotTheOthers) {
    ToolRun tool;
    write_small_bank(tool);
    // Three bytes are too few for a PCX, giving the "cut short" damage message rather than "no
    // such file".
    cli_test::write_bytes(tool.file("junk.pcx"), {1, 2, 3});
    const auto r = tool.run({"info", "missing.cel", "junk.pcx", "hero.spr", "notes.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("hero.spr: sprite bank"), std::string::npos);
    EXPECT_EQ(r.error,
              "brimlo-tool: missing.cel: no such file\n"
              "brimlo-tool: junk.pcx: damaged: cut short before anything usable\n"
              "brimlo-tool: notes.txt: unknown kind of file (known: .spr .blk .pak .pcx .cel .gif .png .pal .col .gpl .act .hex)\n");
}

// Status 2 separates unusable command lines from status 1 for files that fail: empty arguments, an
// unknown command, info with no files and an unknown option each print usage.
TEST(CommandLine, UnreadableCommandLinesExitTwoWithUsage) {
    ToolRun tool;
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {"frobnicate"}, {"info"}, {"info", "--no-such-option", "a.spr"}}) {
        const auto r = tool.run(args);
        // Streaming the argument count identifies which of the four cases failed.
        EXPECT_EQ(r.status, 2) << args.size();
        EXPECT_NE(r.error.find("Usage:"), std::string::npos);
    }
    const auto help = tool.run({"info", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--json"), std::string::npos);
}

}  // namespace
