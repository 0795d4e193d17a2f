// The sheet JSON holds every field that packers and engines read, with the right values, in
// both the hash and the array form; Python's PIL reads the sheet as a palette image with the
// bank's own colours and each frame rectangle holding exactly the sprite's indices.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/colour.h"
#include "tests/cli/tool_run.h"

namespace {

using cli_test::Bytes;
using cli_test::ToolRun;
using Json = nlohmann::ordered_json;

// The PIL test is skipped when this interpreter is absent.
constexpr const char* python = "/usr/bin/python3";

// Three sprites in slots 4, 6 and 9, of sizes 10 x 7, 1 x 12 and 33 x 2. The widest is 33 and the
// tallest is 12, which sets the cell size in fixed-cell layouts. Slots 5, 7 and 8 are empty gaps.
struct BankFixture {
    std::unique_ptr<formats::SpriteTable> table = std::make_unique<formats::SpriteTable>();
    toolkit::Palette palette = cli_test::patterned_palette();

    BankFixture() {
        (*table)[4] = cli_test::patterned_block(10, 7, 4);
        (*table)[6] = cli_test::patterned_block(1, 12, 6);
        (*table)[9] = cli_test::patterned_block(33, 2, 9);
    }
    // Encodes the fixture's palette and table into a sprite file under `name` in the scratch
    // folder.
    void write(const ToolRun& tool, const std::string& name) const {
        cli_test::write_bytes(tool.file(name), formats::encode_sprite_file(palette, *table));
    }
};

// Exports hero.spr with the sheet and its JSON under out/, plus the extra options, then parses the
// JSON. The run's status is checked without stopping, so a failed export shows both the tool's
// error and the parse failure.
Json exported_data(const ToolRun& tool, std::vector<std::string> extra) {
    std::vector<std::string> args{"export", "hero.spr", "--sheet", "out/sheet.png", "--data", "out/sheet.json"};
    args.insert(args.end(), extra.begin(), extra.end());
    // The out folder is made before the run, since both output paths point into it.
    std::filesystem::create_directories(tool.file("out"));
    const auto r = tool.run(args);
    EXPECT_EQ(r.status, 0) << r.error;
    const Bytes text = cli_test::read_bytes(tool.file("out/sheet.json"));
    return Json::parse(text.begin(), text.end());
}

// Checks one frame that is neither trimmed nor rotated, at scale and size w x h. Only the frame's
// x and y types are checked here, because the position depends on the layout; callers check
// positions separately.
void expect_frame(const Json& f, const std::string& name, int slot, int w, int h, int duration) {
    SCOPED_TRACE(name);
    EXPECT_EQ(f["frame"]["w"], w);
    EXPECT_EQ(f["frame"]["h"], h);
    EXPECT_TRUE(f["frame"]["x"].is_number_integer() && f["frame"]["y"].is_number_integer());
    EXPECT_EQ(f["rotated"], false);
    EXPECT_EQ(f["trimmed"], false);
    // Builds the expected object from w and h. For w 10 and h 7 that is
    // {"x":0,"y":0,"w":10,"h":7}, the whole frame at its origin.
    EXPECT_EQ(f["spriteSourceSize"], Json::parse(R"({"x":0,"y":0,"w":)" + std::to_string(w) + R"(,"h":)" +
                                                  std::to_string(h) + "}"));
    EXPECT_EQ(f["sourceSize"], Json::parse(R"({"w":)" + std::to_string(w) + R"(,"h":)" + std::to_string(h) + "}"));
    EXPECT_EQ(f["duration"], duration);
    EXPECT_EQ(f["slot"], slot);
}

TEST(SheetData, HashHoldsEveryFieldWithItsValue) {
    ToolRun tool;
    const BankFixture bank;
    bank.write(tool, "hero.spr");
    const Json data = exported_data(tool, {"--sheet-type", "horizontal"});
    const Json& frames = data["frames"];
    ASSERT_TRUE(frames.is_object());
    ASSERT_EQ(frames.size(), 3u);
    // With no --duration, every frame carries 100.
    expect_frame(frames["hero-004.png"], "hero-004.png", 4, 10, 7, 100);
    expect_frame(frames["hero-006.png"], "hero-006.png", 6, 1, 12, 100);
    expect_frame(frames["hero-009.png"], "hero-009.png", 9, 33, 2, 100);
    // Horizontal, with empty slots 5, 7 and 8 keeping their cells of the largest size.
    EXPECT_EQ(frames["hero-006.png"]["frame"]["x"], 2 * 33);
    // Cells are 33 wide for slots 4 through 9, so slot 4 is at 0, slot 6 at 66 and slot 9 at 165.
    EXPECT_EQ(frames["hero-009.png"]["frame"]["x"], 5 * 33);

    const Json& meta = data["meta"];
    EXPECT_EQ(meta["app"], "brimlo-tool");
    EXPECT_TRUE(meta["version"].is_string());
    EXPECT_EQ(meta["image"], "sheet.png");
    EXPECT_EQ(meta["format"], "I8");
    // Width is 6 cells x 33 = 198, for slots 4 through 9. Height is the tallest sprite, 12.
    EXPECT_EQ(meta["size"], Json::parse(R"({"w":198,"h":12})"));
    // The scale is written as a string, not a number.
    EXPECT_EQ(meta["scale"], "1");
    // The key appears only when --transparent-index is given, as in the array test.
    EXPECT_FALSE(meta.contains("transparentIndex"));
    ASSERT_EQ(meta["palette"].size(), 256u);
    // The 768-byte bank palette is flat, so entry i, component c is at i * 3 + c. Each component
    // is compared after cli::widen_component.
    for (std::size_t i = 0; i < 256; ++i) {
        for (std::size_t c = 0; c < 3; ++c)
            ASSERT_EQ(meta["palette"][i][c], cli::widen_component(bank.palette[i * 3 + c])) << i;
    }
}

TEST(SheetData, ArrayNamesFramesAndCarriesTheOptions) {
    ToolRun tool;
    BankFixture().write(tool, "hero.spr");
    const Json data = exported_data(tool, {"--format", "json-array", "--duration", "40", "--scale", "3",
                                           "--transparent-index", "17", "--ignore-empty", "--sheet-type", "vertical",
                                           "--filename-format", "{title}/{slot}/{slot00000}"});
    const Json& frames = data["frames"];
    ASSERT_TRUE(frames.is_array());
    ASSERT_EQ(frames.size(), 3u);
    // The format expands {title} to hero, {slot} to 4 and {slot00000} to the slot padded to five
    // digits, giving "hero/4/00004".
    EXPECT_EQ(frames[0]["filename"], "hero/4/00004");
    EXPECT_EQ(frames[2]["filename"], "hero/9/00009");
    // At scale 3, 10 x 7 becomes 30 x 21 and 1 x 12 becomes 3 x 36. The duration is the given 40.
    expect_frame(frames[0], "first", 4, 30, 21, 40);
    expect_frame(frames[1], "second", 6, 3, 36, 40);
    // Vertical with --ignore-empty: one cell of the largest height per sprite, none for the gaps.
    EXPECT_EQ(frames[1]["frame"]["y"], 36);
    // The cell height is 12 x 3 = 36. Slot 4 is at 0, slot 6 at 36 and slot 9 at 72.
    EXPECT_EQ(frames[2]["frame"]["y"], 72);
    EXPECT_EQ(data["meta"]["scale"], "3");
    EXPECT_EQ(data["meta"]["transparentIndex"], 17);
    // The width is 33 x 3 = 99. The height is 3 cells x 36 = 108, since --ignore-empty drops the
    // gaps.
    EXPECT_EQ(data["meta"]["size"], Json::parse(R"({"w":99,"h":108})"));
}

TEST(SheetData, SlotsChooseTheFramesAndEmptySlotsKeepTheirCells) {
    ToolRun tool;
    BankFixture().write(tool, "hero.spr");
    // A single chosen slot gives a one-frame sheet with the sprite at the origin.
    Json data = exported_data(tool, {"--slots", "6"});
    ASSERT_EQ(data["frames"].size(), 1u);
    EXPECT_EQ(data["frames"]["hero-006.png"]["frame"], Json::parse(R"({"x":0,"y":0,"w":1,"h":12})"));
    data = exported_data(tool, {"--slots", "5-9", "--sheet-type", "columns", "--sheet-rows", "2"});
    // Slot 4 lies outside 5-9 and slots 5, 7 and 8 are empty, so only slots 6 and 9 give frames.
    ASSERT_EQ(data["frames"].size(), 2u);
    // Cells of 33 x 12 for slots 5..9 by columns, two rows: slot 6 below slot 5, slot 9 in
    // the third column.
    EXPECT_EQ(data["frames"]["hero-006.png"]["frame"]["y"], 12);
    EXPECT_EQ(data["frames"]["hero-009.png"]["frame"]["x"], 66);
    // Five cells in two rows take three columns: 3 x 33 = 99 wide and 2 x 12 = 24 high.
    EXPECT_EQ(data["meta"]["size"], Json::parse(R"({"w":99,"h":24})"));
}

TEST(SheetData, PilReadsThePaletteAndEveryFramesIndices) {
    if (!std::filesystem::exists(python)) GTEST_SKIP() << "no python3";
    ToolRun tool;
    const BankFixture bank;
    bank.write(tool, "hero.spr");
    for (const std::string type : {"rows", "packed"}) {
        // Both layouts are read with one pixel of shape padding and index 0 marked transparent.
        // The script runs in the scratch folder, so its relative out/ paths resolve.
        exported_data(tool, {"--sheet-type", type, "--shape-padding", "1", "--transparent-index", "0"});
        // The script crops each frame rectangle from the sheet. For a palette image, getdata
        // yields indices, so it prints the mode, the palette, the transparency index and each
        // slot's index list as JSON.
        const auto r = tool.run_program(python, {"-c", R"(
import json, sys
from PIL import Image
im = Image.open('out/sheet.png')
data = json.load(open('out/sheet.json'))
frames = {}
for name, f in data['frames'].items():
    r = f['frame']
    frames[str(f['slot'])] = list(im.crop((r['x'], r['y'], r['x'] + r['w'], r['y'] + r['h'])).getdata())
print(json.dumps({'mode': im.mode, 'palette': im.getpalette(), 'transparency': im.info.get('transparency'),
                  'frames': frames}))
)"});
        ASSERT_EQ(r.status, 0) << r.error;
        const Json seen = Json::parse(r.out);
        EXPECT_EQ(seen["mode"], "P");
        EXPECT_EQ(seen["transparency"], 0);
        // PIL gives the palette as a flat list of RGB ints. It is compared with the bank palette
        // widened by cli::widen_palette.
        const cli::RgbPalette expected = cli::widen_palette(bank.palette);
        EXPECT_EQ(seen["palette"], Json(std::vector<int>(expected.begin(), expected.end())));
        for (const int slot : {4, 6, 9}) {
            // The block's pixels in row order must equal the cropped frame's indices. Any padding
            // or neighbouring cell inside the rectangle would break this.
            const auto span = (*bank.table)[slot]->pixel_span();
            EXPECT_EQ(seen["frames"][std::to_string(slot)], Json(std::vector<int>(span.begin(), span.end())))
                << type << " slot " << slot;
        }
    }
}

}  // namespace
