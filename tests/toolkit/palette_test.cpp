/*
 * Tests the palette helpers on the 768-byte Palette of 256 red, green and blue triples. set_rgb
 * writes one entry, set_palette and read_palette move a range of entries to and from the test
 * platform's DAC, and load_palette_file and save_palette_file handle files of raw triples. The
 * file tests run in a fresh temporary directory per test from PaletteFileTest. Many cases start
 * from a palette filled with a marker such as 9 or 99, so any byte a call should not touch shows
 * up unchanged.
 */
#include "toolkit/palette.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/support/test_platform.h"

namespace {

namespace fs = std::filesystem;
using toolkit::Palette;

// A directory of its own per test, removed afterwards.
class PaletteFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = (fs::temp_directory_path() / "brimlo-palette-XXXXXX").string();
        // mkdtemp replaces the X's in place, so the string's writable buffer is passed; a failure
        // stops the test before any file is written.
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        dir_ = name;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const char* name) const { return (dir_ / name).string(); }

    // Writes the bytes exactly as given and returns the full path.
    std::string write(const char* name, const std::vector<std::uint8_t>& bytes) const {
        std::ofstream(path(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path(name);
    }

    fs::path dir_;
};

Palette filled(std::uint8_t value) {
    Palette p;
    p.fill(value);
    return p;
}

struct RgbCase {
    std::int16_t red, green, blue;
    std::uint8_t stored_red, stored_green, stored_blue;
};

TEST(SetRgb, ClampsAboveSixtyThreeAndKeepsTheLowByteOfSmallerValues) {
    // Values above 63 become 63, while smaller values keep their low byte, so -1 is 255, -200 is
    // 56, and -256 and -32768 are 0.
    const RgbCase cases[] = {
        {100, 40, 64, 63, 40, 63},
        {0, 63, 32767, 0, 63, 63},
        {-1, -2, -256, 255, 254, 0},
        {-32768, -200, 63, 0, 56, 63},
    };
    for (const RgbCase& c : cases) {
        Palette p = filled(9);
        toolkit::set_rgb(5, c.red, c.green, c.blue, p);
        // Entry 5 occupies bytes 15 to 17.
        EXPECT_EQ(p[15], c.stored_red) << c.red;
        EXPECT_EQ(p[16], c.stored_green) << c.green;
        EXPECT_EQ(p[17], c.stored_blue) << c.blue;
        // The bytes on either side of the entry keep the marker.
        EXPECT_EQ(p[14], 9);
        EXPECT_EQ(p[18], 9);
    }
}

TEST(SetRgb, IgnoresIndicesOutsideTheTable) {
    for (std::int16_t index : {-1, 256, 32767, -32768}) {
        Palette p = filled(9);
        toolkit::set_rgb(index, 1, 2, 3, p);
        EXPECT_EQ(p, filled(9)) << index;
    }
    Palette p = filled(9);
    // 255 is the last index accepted, and it writes bytes 765 to 767.
    toolkit::set_rgb(255, 1, 2, 3, p);
    EXPECT_EQ(p[765], 1);
    EXPECT_EQ(p[767], 3);
}

TEST(Dac, SetsAndReadsBackTheRangeGiven) {
    testing_support::use_test_platform();
    Palette p;
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>(i % 64);
    toolkit::set_palette(0, 255, p.data());
    Palette back = filled(99);
    toolkit::read_palette(0, 255, back.data());
    EXPECT_EQ(back, p);

    // Registers 10..11 from a table whose first entry is meant for register 10.
    const std::uint8_t two[] = {1, 2, 3, 4, 5, 6};
    toolkit::set_palette(10, 11, two);
    std::uint8_t read[9] = {};
    // Register 9 still holds what the full write put there, bytes 27 to 29 of p.
    toolkit::read_palette(9, 11, read);
    EXPECT_EQ(std::vector<std::uint8_t>(read, read + 9),
              (std::vector<std::uint8_t>{p[27], p[28], p[29], 1, 2, 3, 4, 5, 6}));
}

TEST(Dac, RangesAreCutToTheRegistersThatExist) {
    testing_support::use_test_platform();
    Palette zero = filled(0);
    toolkit::set_palette(0, 255, zero.data());

    // The entry meant for register -2 and -1 is skipped, register 0 gets the third entry.
    const std::uint8_t low[] = {7, 7, 7, 8, 8, 8, 1, 2, 3, 4, 5, 6};
    toolkit::set_palette(-2, 1, low);
    // Only registers 254 and 255 exist of 254..300; the table needs only those two.
    const std::uint8_t high[] = {11, 12, 13, 14, 15, 16};
    toolkit::set_palette(254, 300, high);
    // Empty ranges touch nothing.
    toolkit::set_palette(5, 4, low);
    toolkit::set_palette(256, 300, low);
    toolkit::set_palette(-10, -1, low);

    Palette dac = filled(99);
    toolkit::read_palette(0, 255, dac.data());
    Palette expected = zero;
    // Registers 0 and 1 get the last six bytes of low, and registers 254 and 255 (bytes 762 to
    // 767) get all of high.
    for (int i = 0; i < 6; ++i) expected[i] = low[6 + i];
    for (int i = 0; i < 6; ++i) expected[762 + i] = high[i];
    EXPECT_EQ(dac, expected);

    std::uint8_t read[9];
    std::fill(std::begin(read), std::end(read), 99);
    // Reading from -1 leaves the buffer slot for that register untouched, so its marker 99 stays.
    toolkit::read_palette(-1, 1, read);
    EXPECT_EQ(std::vector<std::uint8_t>(read, read + 9), (std::vector<std::uint8_t>{99, 99, 99, 1, 2, 3, 4, 5, 6}));
}

TEST_F(PaletteFileTest, FirstBytesAreClampedAsEntryZero) {
    std::vector<std::uint8_t> bytes(768, 0);
    bytes[0] = 70;
    bytes[1] = 63;
    const std::string file = write("a.pal", bytes);
    Palette p = filled(9);
    ASSERT_TRUE(toolkit::load_palette_file(file, p));
    // 70 is clamped to 63, and 63 itself passes through unchanged.
    EXPECT_EQ(p[0], 63);
    EXPECT_EQ(p[1], 63);
    EXPECT_EQ(p[2], 0);
}

TEST_F(PaletteFileTest, SavedPaletteLoadsBackUnchanged) {
    Palette p;
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>((i * 7) % 64);
    const std::string file = path("round.pal");
    ASSERT_TRUE(toolkit::save_palette_file(file, p));
    // A saved file holds exactly the 768 bytes of the table.
    EXPECT_EQ(fs::file_size(file), 768u);
    Palette back = filled(0);
    ASSERT_TRUE(toolkit::load_palette_file(file, back));
    EXPECT_EQ(back, p);
}

TEST_F(PaletteFileTest, ComponentsPastTheEndOfAShortFileAre255) {
    const std::string file = write("short.pal", std::vector<std::uint8_t>(700, 20));
    Palette p = filled(0);
    ASSERT_TRUE(toolkit::load_palette_file(file, p));
    EXPECT_EQ(p[699], 20);  // entry 233 red, the last byte of the file
    // Bytes missing from the file become 255 and are not clamped to 63.
    EXPECT_EQ(p[700], 255);
    EXPECT_EQ(p[701], 255);
    for (std::size_t i = 702; i < p.size(); ++i) ASSERT_EQ(p[i], 255) << i;
    for (std::size_t i = 0; i < 700; ++i) ASSERT_EQ(p[i], 20) << i;
}

TEST_F(PaletteFileTest, BytesPastTheTableAreIgnored) {
    std::vector<std::uint8_t> bytes(2000, 200);
    std::fill(bytes.begin(), bytes.begin() + 768, 5);
    const std::string file = write("long.pal", bytes);
    Palette p = filled(0);
    ASSERT_TRUE(toolkit::load_palette_file(file, p));
    // Only the first 768 of the 2000 bytes are used.
    EXPECT_EQ(p, filled(5));
}

TEST_F(PaletteFileTest, UnreadableFileLeavesThePaletteUntouched) {
    // A directory with the palette's name cannot be read as a file, just as a missing file cannot.
    fs::create_directory(path("folder.pal"));
    for (const std::string& file : {path("missing.pal"), path("folder.pal")}) {
        Palette p = filled(9);
        EXPECT_FALSE(toolkit::load_palette_file(file, p)) << file;
        EXPECT_EQ(p, filled(9)) << file;
    }
}

TEST_F(PaletteFileTest, SaveThatCannotCreateTheFileReportsFailure) {
    EXPECT_FALSE(toolkit::save_palette_file(path("no-such-dir/x.pal"), filled(1)));
    // A missing parent directory is not created.
    EXPECT_FALSE(fs::exists(path("no-such-dir")));
}

}  // namespace
