/*
 * Checks the sprite bank format: the writer's layout byte by byte, the reader's tolerance of odd
 * counts, flags, sizes and truncation, and the loader's effect on the palette and the sprite
 * table. A file is a leading word 3, a 13-byte signature, 768 palette components and a count,
 * followed by one record per slot. An empty slot has flag 0 and takes two bytes. A filled slot has
 * flag 1, width, height and the pixels. Pure encode/decode tests work on byte vectors. The
 * SpriteFileLoad fixture installs the test platform so that load_sprite_file's writes to the
 * hardware palette and its reads from the drawing surface can be observed.
 */
#include "formats/sprite_file.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/formats/format_fixtures.h"
#include "tests/support/test_platform.h"
#include "toolkit/video.h"

namespace {

using format_fixtures::block_of;
using format_fixtures::ByteBuilder;
using format_fixtures::Bytes;
using format_fixtures::pixels_of;
using format_fixtures::ramp_palette;
using format_fixtures::read_bytes;
using format_fixtures::ScratchDir;
using format_fixtures::write_bytes;
using formats::ReadStatus;
using formats::SpriteBank;
using formats::SpriteTable;

// Records start at 2 + 13 + 768 + 2 = 785. An empty bank adds 1000 two-byte empty flags, giving
// 2785.
constexpr std::size_t empty_bank_bytes = 2785;
constexpr std::size_t records_at = 785;

// The head of a sprite file: leading word, signature, palette, count.
ByteBuilder sprite_head(std::string_view signature, const toolkit::Palette& pal, std::uint16_t count) {
    ByteBuilder b;
    b.word(3).text(signature);
    b.bytes(Bytes(pal.begin(), pal.end()));
    b.word(count);
    return b;
}

std::unique_ptr<SpriteTable> new_table() { return std::make_unique<SpriteTable>(); }

// Checks the status as a side effect and always returns the bank, so the caller can inspect what
// was filled even on partial reads.
std::unique_ptr<SpriteBank> decode(const Bytes& bytes, ReadStatus expected) {
    auto bank = std::make_unique<SpriteBank>();
    EXPECT_EQ(formats::decode_sprite_file(bytes, *bank), expected);
    return bank;
}

// Counts every non-null entry in the table, slot 0 included.
int filled_slots(const SpriteTable& table) {
    int n = 0;
    for (const auto& slot : table) n += slot != nullptr;
    return n;
}

TEST(SpriteFileWriter, EmptyBankIsHeadPaletteCountAndThousandEmptyFlags) {
    const toolkit::Palette pal = ramp_palette();
    const auto table = new_table();
    const Bytes bytes = formats::encode_sprite_file(pal, *table);

    const Bytes expected = sprite_head(" Sprite File ", pal, 1000).fill(2000, 0).done();
    ASSERT_EQ(bytes.size(), empty_bank_bytes);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(bytes[0], 0x03);
    // The count 1000 is 0x03E8, stored low byte first at offsets 783 and 784.
    EXPECT_EQ(bytes[783], 0xE8);
    EXPECT_EQ(bytes[784], 0x03);
}

TEST(SpriteFileWriter, SlotRecordsHoldFlagWidthHeightAndPixels) {
    struct Case {
        const char* name;
        int slot;
        int width;
        int height;
        Bytes pixels;
    };
    const Case cases[] = {
        {"2x1 in slot 1", 1, 2, 1, {7, 200}},
        {"1x1 in slot 1000", 1000, 1, 1, {9}},
        {"3x2 in slot 500", 500, 3, 2, {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto table = new_table();
        (*table)[c.slot] = block_of(c.width, c.height, c.pixels);
        const Bytes bytes = formats::encode_sprite_file(ramp_palette(), *table);

        // Every earlier slot is an empty two-byte flag, so slot 500's record starts at 785 + 499 *
        // 2 = 1783.
        const std::size_t record = records_at + std::size_t(c.slot - 1) * 2;
        ByteBuilder expected_record;
        expected_record.word(1).word(std::uint16_t(c.width)).word(std::uint16_t(c.height)).bytes(c.pixels);
        const Bytes want = expected_record.done();
        // A filled record replaces a 2-byte flag with 6 bytes of flag and size plus the pixels. A
        // 3 x 2 sprite therefore adds 4 + 6 bytes.
        ASSERT_EQ(bytes.size(), empty_bank_bytes + 4 + c.pixels.size());
        EXPECT_EQ(Bytes(bytes.begin() + record, bytes.begin() + record + want.size()), want);
        // Every other slot is an empty flag.
        for (std::size_t at = records_at; at < record; ++at) EXPECT_EQ(bytes[at], 0) << at;
        for (std::size_t at = record + want.size(); at < bytes.size(); ++at) EXPECT_EQ(bytes[at], 0) << at;
    }
}

TEST(SpriteFileReader, ReadsBackWhatWasWritten) {
    auto table = new_table();
    (*table)[1] = block_of(2, 1, {7, 200});
    (*table)[2] = format_fixtures::patterned_block(64, 64);
    (*table)[1000] = format_fixtures::patterned_block(320, 200);
    const Bytes bytes = formats::encode_sprite_file(ramp_palette(), *table);

    const auto bank = decode(bytes, ReadStatus::ok);
    EXPECT_EQ(bank->palette, ramp_palette());
    // Slots 1 and 1000 are both covered, along with a full 320 x 200 sprite, to show the reader
    // accepts that size.
    for (const int slot : {1, 2, 1000}) {
        ASSERT_TRUE(bank->sprites[slot]) << slot;
        EXPECT_EQ(bank->sprites[slot]->width(), (*table)[slot]->width());
        EXPECT_EQ(bank->sprites[slot]->height(), (*table)[slot]->height());
        EXPECT_EQ(pixels_of(*bank->sprites[slot]), pixels_of(*(*table)[slot]));
    }
    EXPECT_EQ(filled_slots(bank->sprites), 3);
}

TEST(SpriteFileReader, SignatureIgnoresTheCaseOfLettersOnly) {
    struct Case {
        std::string_view signature;
        ReadStatus expected;
    };
    // Only letters are compared without regard to case. Other bytes must match exactly and in the
    // same positions, so shifted text, an underscore in place of the space, or NULs in place of
    // the spaces are all refused.
    const Case cases[] = {
        {" Sprite File ", ReadStatus::ok},
        {" SPRITE FILE ", ReadStatus::ok},
        {" sprite file ", ReadStatus::ok},
        {" sPRITE fILE ", ReadStatus::ok},
        {"Sprite File  ", ReadStatus::not_this_format},  // shifted left
        {"  Sprite File", ReadStatus::not_this_format},  // shifted right
        {" Sprite_File ", ReadStatus::not_this_format},
        // Folding case by setting bit 5 would take these for the spaces.
        {std::string_view("\0Sprite\0File\0", 13), ReadStatus::not_this_format},
        {" Sprite Filf ", ReadStatus::not_this_format},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signature);
        // Each file holds one record: flag 1 and a 1 x 1 sprite of colour 42.
        const Bytes bytes = sprite_head(c.signature, ramp_palette(), 1).word(1).word(1).word(1).bytes({42}).done();
        const auto bank = decode(bytes, c.expected);
        if (c.expected == ReadStatus::ok) {
            ASSERT_TRUE(bank->sprites[1]);
            EXPECT_EQ(bank->sprites[1]->pixels()[0], 42);
        }
    }
}

TEST(SpriteFileReader, ClampsPaletteComponentsTo63) {
    toolkit::Palette pal = ramp_palette();
    pal[0] = 200;
    pal[1] = 64;
    pal[2] = 63;
    pal[767] = 255;
    // Components above 63 are clamped to 63 rather than wrapped, so 64, 200 and 255 all become 63.
    // Values of 63 and below are kept unchanged.
    const auto bank = decode(sprite_head(" Sprite File ", pal, 0).done(), ReadStatus::ok);
    EXPECT_EQ(bank->palette[0], 63);
    EXPECT_EQ(bank->palette[1], 63);
    EXPECT_EQ(bank->palette[2], 63);
    EXPECT_EQ(bank->palette[767], 63);
    EXPECT_EQ(bank->palette[3], ramp_palette()[3]);
}

TEST(SpriteFileReader, CountAndFlagsDecideWhichRecordsAreRead) {
    // Six one-pixel records, slot k holding colour k.
    auto six_records = [](ByteBuilder b) {
        for (std::uint8_t k = 1; k <= 6; ++k) b.word(1).word(1).word(1).bytes({k});
        return b;
    };
    const toolkit::Palette pal = ramp_palette();

    // The count decides how many records are read, so the sixth record is ignored when the count
    // is 5.
    const auto count5 = decode(six_records(sprite_head(" Sprite File ", pal, 5)).done(), ReadStatus::ok);
    EXPECT_EQ(filled_slots(count5->sprites), 5);
    ASSERT_TRUE(count5->sprites[5]);
    EXPECT_FALSE(count5->sprites[6]);

    // A count above the table is read as far as the table goes.
    ByteBuilder full = sprite_head(" Sprite File ", pal, 30000);
    // 1001 records follow a count of 30000, but only slots 1 to 1000 are filled. Slot 0 stays
    // empty.
    for (int slot = 1; slot <= 1001; ++slot) full.word(1).word(1).word(1).bytes({std::uint8_t(slot)});
    const auto count30000 = decode(full.done(), ReadStatus::ok);
    EXPECT_EQ(filled_slots(count30000->sprites), 1000);
    EXPECT_FALSE(count30000->sprites[0]);

    // A count of 0xFFFF, treated here as negative, reads no records at all.
    const auto negative = decode(six_records(sprite_head(" Sprite File ", pal, 0xFFFF)).done(), ReadStatus::ok);
    EXPECT_EQ(filled_slots(negative->sprites), 0);

    // Flag 2 is an empty slot; the next two bytes are the next slot's flag.
    const Bytes flags = sprite_head(" Sprite File ", pal, 3).word(2).word(1).word(1).word(1).bytes({9}).word(0).done();
    // With count 3, slot 1's flag 2 takes two bytes, slot 2 is a 1 x 1 sprite of colour 9, and
    // slot 3's flag 0 is empty.
    const auto flagged = decode(flags, ReadStatus::ok);
    EXPECT_FALSE(flagged->sprites[1]);
    ASSERT_TRUE(flagged->sprites[2]);
    EXPECT_EQ(flagged->sprites[2]->pixels()[0], 9);
    EXPECT_FALSE(flagged->sprites[3]);
}

TEST(SpriteFileReader, RecordsNoSpriteCanHoldAreSkippedOrEndTheBank) {
    struct Case {
        const char* name;
        std::int16_t width;
        std::int16_t height;
        std::size_t pixel_bytes;
        bool next_slot_read;  // whether the one-pixel record after it still loads
    };
    // Zero or oversized sizes have their pixel bytes skipped, and reading carries on with slot 2.
    // A negative width or height stops the bank at that record. Both cases report partial.
    const Case cases[] = {
        {"zero width", 0, 5, 0, true},
        {"zero height", 5, 0, 0, true},
        {"wider than the screen", 400, 2, 800, true},
        {"taller than the screen", 1, 201, 201, true},
        {"negative width", -1, 1, 0, false},
        {"negative height", 2, -3, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteBuilder b = sprite_head(" Sprite File ", ramp_palette(), 2);
        // Pixel bytes are written only where width times height is positive, matching what the
        // reader has to step over.
        b.word(1).word(std::uint16_t(c.width)).word(std::uint16_t(c.height)).fill(c.pixel_bytes, 5);
        b.word(1).word(1).word(1).bytes({77});
        const auto bank = decode(b.done(), ReadStatus::partial);
        EXPECT_FALSE(bank->sprites[1]);
        ASSERT_EQ(bank->sprites[2] != nullptr, c.next_slot_read);
        if (c.next_slot_read) {
            EXPECT_EQ(bank->sprites[2]->pixels()[0], 77);
        }
    }
}

TEST(SpriteFileReader, FilesCutShort) {
    auto table = new_table();
    (*table)[1] = block_of(2, 2, {1, 2, 3, 4});
    (*table)[2] = block_of(3, 1, {5, 6, 7});
    // Slot 1 (2 x 2) takes bytes 785 to 794 and slot 2 (3 x 1) takes 795 to 803. The cut lengths
    // below are measured against these offsets.
    const Bytes whole = formats::encode_sprite_file(ramp_palette(), *table);

    struct Case {
        const char* name;
        std::size_t length;
        ReadStatus expected;
        int filled;
    };
    // 789 ends after the flag and width. 793 ends after the flag, width, height and two of slot
    // 1's four pixels, so that sprite is still delivered. 804 ends right after slot 2. Cuts inside
    // the signature report not_this_format, and cuts inside the palette or count report damaged.
    const Case cases[] = {
        {"empty", 0, ReadStatus::not_this_format, 0},
        {"inside the signature", 10, ReadStatus::not_this_format, 0},
        {"inside the palette", 400, ReadStatus::damaged, 0},
        {"inside the count", 784, ReadStatus::damaged, 0},
        {"before the first flag", 785, ReadStatus::partial, 0},
        {"inside the first size", 789, ReadStatus::partial, 0},
        {"inside the first pixels", 793, ReadStatus::partial, 1},
        {"after two sprites", 785 + 10 + 9, ReadStatus::partial, 2},
        {"before the last flag", whole.size() - 2, ReadStatus::partial, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bank = decode(Bytes(whole.begin(), whole.begin() + c.length), c.expected);
        // Filled slots are only checked for statuses where delivered() holds.
        if (formats::delivered(c.expected)) {
            EXPECT_EQ(filled_slots(bank->sprites), c.filled);
        }
    }
    // The bank reports which slot was cut short and how many of its pixels arrived: two of slot
    // 1's four.
    const auto cut = decode(Bytes(whole.begin(), whole.begin() + 793), ReadStatus::partial);
    EXPECT_EQ(cut->short_slot, 1);
    EXPECT_EQ(cut->short_slot_pixels, 2u);
}

class SpriteFileLoad : public ::testing::Test {
protected:
    // Routes palette and drawing calls to the test platform, so the hardware palette and surface
    // can be read back.
    void SetUp() override { testing_support::use_test_platform(); }

    static toolkit::Palette hardware_palette() {
        toolkit::Palette dac{};
        // Reads all 256 entries back from the hardware palette.
        toolkit::read_palette(0, 255, dac.data());
        return dac;
    }

    ScratchDir dir;
};

TEST_F(SpriteFileLoad, ReplacesBankPaletteAndHardwarePalette) {
    auto saved = new_table();
    (*saved)[3] = block_of(2, 1, {7, 8});
    const std::string name = dir.file("bank.spr");
    ASSERT_EQ(formats::save_sprite_file(ramp_palette(), name, *saved), 0);

    toolkit::Palette pal{};
    auto table = new_table();
    (*table)[1] = block_of(1, 1, {1});
    (*table)[0] = block_of(1, 1, {2});
    // A successful load replaces the caller's palette and the hardware palette, and empties slot
    // 1, which the file leaves empty.
    EXPECT_EQ(formats::load_sprite_file(pal, name, *table), ReadStatus::ok);
    EXPECT_EQ(pal, ramp_palette());
    EXPECT_EQ(hardware_palette(), ramp_palette());
    EXPECT_FALSE((*table)[1]);
    ASSERT_TRUE((*table)[3]);
    EXPECT_EQ(pixels_of(*(*table)[3]), (Bytes{7, 8}));
    // Slot 0 is not the file's.
    EXPECT_TRUE((*table)[0]);
}

TEST_F(SpriteFileLoad, AnythingButASpriteFileLeavesEverythingAsItWas) {
    toolkit::Palette file_palette = ramp_palette();
    // The file's palette differs from the editor's at entry 0, so any copy from a refused file
    // would show up there.
    file_palette[0] = 1;
    const Bytes shifted = sprite_head("Sprite File  ", file_palette, 1).word(1).word(1).word(1).bytes({5}).done();
    Bytes damaged = sprite_head(" Sprite File ", file_palette, 0).done();
    // Cutting the file to 500 bytes ends it inside the palette, which reports damaged.
    damaged.resize(500);
    write_bytes(dir.file("shifted.spr"), shifted);
    write_bytes(dir.file("damaged.spr"), damaged);

    struct Case {
        std::string name;
        ReadStatus expected;
    };
    const Case cases[] = {
        {dir.file("shifted.spr"), ReadStatus::not_this_format},
        {dir.file("damaged.spr"), ReadStatus::damaged},
        {dir.file("missing.spr"), ReadStatus::cannot_open},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        toolkit::Palette editor_palette{};
        editor_palette[5] = 33;
        // The hardware palette is set to match the editor palette first, so the check afterwards
        // shows the load left it unchanged.
        toolkit::set_palette(0, 255, editor_palette.data());
        auto table = new_table();
        (*table)[1] = block_of(2, 1, {3, 4});
        (*table)[999] = block_of(1, 1, {9});

        EXPECT_EQ(formats::load_sprite_file(editor_palette, c.name, *table), c.expected);
        EXPECT_EQ(editor_palette[5], 33);
        EXPECT_EQ(editor_palette[0], 0);
        EXPECT_EQ(hardware_palette(), editor_palette);
        ASSERT_TRUE((*table)[1]);
        EXPECT_EQ(pixels_of(*(*table)[1]), (Bytes{3, 4}));
        EXPECT_TRUE((*table)[999]);
    }
}

TEST_F(SpriteFileLoad, SpriteCutShortContinuesWithTheSurfacesCorner) {
    // Paints the surface's top-left 3 x 2 area with colour 11 before loading.
    toolkit::set_color(11);
    for (std::int16_t y = 0; y < 2; ++y)
        for (std::int16_t x = 0; x < 3; ++x) toolkit::put_pixel(x, y);
    // A 3 x 2 sprite whose file ends after its fourth pixel.
    const Bytes bytes =
        sprite_head(" Sprite File ", ramp_palette(), 1).word(1).word(3).word(2).bytes({1, 2, 3, 4}).done();
    write_bytes(dir.file("cut.spr"), bytes);

    toolkit::Palette pal{};
    auto table = new_table();
    EXPECT_EQ(formats::load_sprite_file(pal, dir.file("cut.spr"), *table), ReadStatus::partial);
    ASSERT_TRUE((*table)[1]);
    // The two pixels missing from the file come from the painted area of the surface, so they read
    // as 11.
    EXPECT_EQ(pixels_of(*(*table)[1]), (Bytes{1, 2, 3, 4, 11, 11}));
}

TEST_F(SpriteFileLoad, SaveWritesTheEncodedBytesOrReportsFailure) {
    auto table = new_table();
    (*table)[1] = block_of(2, 1, {7, 200});
    const std::string name = dir.file("bank.spr");
    ASSERT_EQ(formats::save_sprite_file(ramp_palette(), name, *table), 0);
    const Bytes written = read_bytes(name);
    EXPECT_EQ(written, formats::encode_sprite_file(ramp_palette(), *table));

    // save_sprite_file returns 0 on success and -1 when the file cannot be created.
    EXPECT_EQ(formats::save_sprite_file(ramp_palette(), dir.file("no such dir/bank.spr"), *table), -1);
}

TEST(SpriteTable, FreeSpritesEmptiesSlotsOneToThousand) {
    auto table = new_table();
    for (const int slot : {0, 1, 500, 1000}) (*table)[slot] = block_of(1, 1, {1});
    // free_sprites empties slots 1 to 1000 and keeps slot 0, so one filled slot remains.
    formats::free_sprites(*table);
    EXPECT_EQ(filled_slots(*table), 1);
    EXPECT_TRUE((*table)[0]);
}

}  // namespace
