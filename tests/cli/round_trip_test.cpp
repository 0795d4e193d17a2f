// A bank exported as a sheet (every layout, with and without padding and --ignore-empty) or
// as frame files, and imported back into a new bank, gives the same bank file byte for byte.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/cli/tool_run.h"

namespace {

using cli_test::Bytes;
using cli_test::ToolRun;

// Sprites from 1 x 1 to the full screen, with empty slots between and after them.
Bytes varied_bank() {
    // Each entry is a slot and a sprite size. The sprite's pixels are seeded with its slot number,
    // so no two sprites share a pattern. Slots 1, 4, 5, 8 to 10 and 13 to 19 stay empty, and
    // nothing follows slot 20.
    auto table = std::make_unique<formats::SpriteTable>();
    const struct {
        int slot, width, height;
    } sprites[] = {{2, 1, 1}, {3, 64, 64}, {6, 320, 200}, {7, 17, 3}, {11, 3, 120}, {12, 200, 1}, {20, 5, 5}};
    for (const auto& s : sprites) (*table)[s.slot] = cli_test::patterned_block(s.width, s.height, s.slot);
    return formats::encode_sprite_file(cli_test::patterned_palette(), *table);
}

// Reads the copy and compares it with the original byte for byte. On a mismatch, the message gives
// the case and both sizes rather than the bytes.
void expect_same_bank(const ToolRun& tool, const std::string& copy, const Bytes& original, const std::string& what) {
    const Bytes back = cli_test::read_bytes(tool.file(copy));
    EXPECT_TRUE(back == original) << what << ": " << back.size() << " bytes against " << original.size();
}

TEST(RoundTrip, EverySheetLayoutGivesTheBankBack) {
    ToolRun tool;
    const Bytes original = varied_bank();
    cli_test::write_bytes(tool.file("bank.spr"), original);
    // There are two padding settings: none, and a border of 2 with a shape padding of 3. With five
    // layouts and two ignore-empty settings, that makes 20 round trips in one scratch folder.
    const std::vector<std::vector<std::string>> paddings{{}, {"--border-padding", "2", "--shape-padding", "3"}};
    for (const std::string type : {"rows", "columns", "horizontal", "vertical", "packed"}) {
        for (const auto& padding : paddings) {
            for (const bool ignore_empty : {false, true}) {
                // Labels each case for failure messages, for example "packed padded ignore-empty".
                const std::string what = type + (padding.empty() ? "" : " padded") + (ignore_empty ? " ignore-empty" : "");
                std::vector<std::string> args{"export", "bank.spr", "--sheet", "s.png", "--data", "s.json",
                                              "--sheet-type", type};
                // The padding pair is appended as plain words after the sheet type. The empty
                // setting adds nothing.
                args.insert(args.end(), padding.begin(), padding.end());
                if (ignore_empty) args.push_back("--ignore-empty");
                const auto exported = tool.run(args);
                ASSERT_EQ(exported.status, 0) << what << ": " << exported.error;
                // Each import starts without the back.spr left by the case before it. The bank
                // must come only from this case's sheet.
                std::filesystem::remove(tool.file("back.spr"));
                const auto imported = tool.run({"import", "--into", "back.spr", "s.png", "--data", "s.json"});
                ASSERT_EQ(imported.status, 0) << what << ": " << imported.error;
                expect_same_bank(tool, "back.spr", original, what);
            }
        }
    }
}

TEST(RoundTrip, SplitFramesGiveTheBankBack) {
    ToolRun tool;
    const Bytes original = varied_bank();
    cli_test::write_bytes(tool.file("bank.spr"), original);
    // Splitting writes one picture per sprite into frames/ instead of a sheet with its data file.
    const auto exported = tool.run({"export", "bank.spr", "--split", "frames"});
    ASSERT_EQ(exported.status, 0) << exported.error;
    // Frame names carry the slot in three digits. bank-006.png is the 320 x 200 sprite.
    EXPECT_TRUE(std::filesystem::exists(tool.file("frames/bank-006.png")));
    std::vector<std::string> args{"import", "--into", "back.spr"};
    // The files are passed in the directory's own order, which is unspecified. The bank must still
    // come back byte for byte.
    for (const auto& entry : std::filesystem::directory_iterator(tool.file("frames")))
        args.push_back(entry.path().string());
    const auto imported = tool.run(args);
    ASSERT_EQ(imported.status, 0) << imported.error;
    expect_same_bank(tool, "back.spr", original, "split");
}

TEST(RoundTrip, ScaledSheetsComeBackAtTheirOwnSize) {
    ToolRun tool;
    const Bytes original = varied_bank();
    cli_test::write_bytes(tool.file("bank.spr"), original);
    // The sheet is exported at twice the size in the array form. The import must still give
    // sprites at their stored size.
    ASSERT_EQ(tool.run({"export", "bank.spr", "--sheet", "s.png", "--data", "s.json", "--scale", "2",
                        "--sheet-type", "packed", "--format", "json-array"})
                  .status,
              0);
    const auto imported = tool.run({"import", "--into", "back.spr", "s.png", "--data", "s.json"});
    ASSERT_EQ(imported.status, 0) << imported.error;
    expect_same_bank(tool, "back.spr", original, "scale 2");
}

}  // namespace
