// Sprites as C and NASM source: a C program built from the header sees the bank's sizes,
// pixels and palette; an unused header draws no warning; NASM assembles the same bytes.
#include "cli/source_export.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/interop/peer_tools.h"

namespace {

using peer_tools::Bytes;
using peer_tools::TempDir;

// `blocks` owns the Blocks. `source.sprites` holds raw pointers to them taken with get(), so a
// Fixture must outlive any use of its `source`. Moving a BlockPtr into the vector keeps the Block
// at the same address.
struct Fixture {
    std::vector<toolkit::BlockPtr> blocks;
    cli::SourceExport source;
};

// Slots 3, 7 and 1000 with pixels that name their sprite and place; a 6-bit palette.
Fixture fixture() {
    Fixture f;
    f.source.prefix = "hero";
    f.source.source_name = "hero.spr";
    // Slot 1000 needs both bytes of a 16-bit slot field. The 1 x 1 sprite is the smallest record.
    const int slots[] = {3, 7, 1000};
    const int sizes[][2] = {{17, 2}, {1, 1}, {3, 4}};
    for (int i = 0; i < 3; ++i) {
        toolkit::BlockPtr b = toolkit::make_block(sizes[i][0], sizes[i][1]);
        // Values wrap at 256. For sprite 0, pixel 0 is 250 and pixel 2 is 256, which wraps to 0.
        // The bytes thus cover the whole range and name their sprite through the i * 80 term.
        for (std::size_t p = 0; p < b->pixel_count(); ++p) b->pixels()[p] = std::uint8_t(i * 80 + p * 3 + 250);
        f.source.sprites.push_back({slots[i], b.get()});
        f.blocks.push_back(std::move(b));
    }
    // Components run 0..63 repeatedly, as in a 6-bit palette.
    for (int i = 0; i < 768; ++i) f.source.palette[i] = std::uint8_t(i % 64);
    return f;
}

// Written in binary so the text is stored exactly as built.
void write_text(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string read_text(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What the C program prints: per sprite its slot, size and pixel bytes, then the palette.
std::string expected_listing(const cli::SourceExport& source) {
    std::ostringstream out;
    out << source.sprites.size() << "\n";
    for (const cli::SourceSprite& s : source.sprites) {
        out << s.slot << " " << s.block->width() << " " << s.block->height();
        for (std::uint8_t p : s.block->pixel_span()) out << " " << int(p);
        out << "\n";
    }
    for (std::uint8_t c : source.palette) out << int(c) << " ";
    out << "\n";
    return out.str();
}

// The program reads each record's first four bytes as little-endian width and height, then w * h
// pixel bytes from offset 4. The names HERO_SPRITE_COUNT, hero_slots, hero_sprites and
// hero_palette follow the "hero" prefix.
const char* listing_program =
    "#include <stdio.h>\n"
    "#include \"hero.h\"\n"
    "int main(void) {\n"
    "    int i, p;\n"
    "    printf(\"%d\\n\", HERO_SPRITE_COUNT);\n"
    "    for (i = 0; i < HERO_SPRITE_COUNT; ++i) {\n"
    "        const unsigned char *s = hero_sprites[i];\n"
    "        int w = s[0] | s[1] << 8, h = s[2] | s[3] << 8;\n"
    "        printf(\"%d %d %d\", hero_slots[i], w, h);\n"
    "        for (p = 0; p < w * h; ++p) printf(\" %d\", s[4 + p]);\n"
    "        printf(\"\\n\");\n"
    "    }\n"
    "    for (p = 0; p < 768; ++p) printf(\"%d \", hero_palette[p]);\n"
    "    printf(\"\\n\");\n"
    "    return 0;\n"
    "}\n";

TEST(CHeader, ProgramBuiltFromItPrintsTheBanksSizesPixelsAndPalette) {
    const Fixture f = fixture();
    TempDir dir;
    write_text(dir.file("hero.h"), cli::c_header(f.source));
    write_text(dir.file("main.c"), listing_program);
    // With -Werror, any warning the header causes fails the build. The cd places the listing
    // binary beside the sources.
    ASSERT_TRUE(peer_tools::run("cd " + dir.file("") + " && gcc -std=c99 -Wall -Wextra -Werror -o listing main.c"));
    ASSERT_TRUE(peer_tools::run(dir.file("listing") + " > " + dir.file("out.txt")));
    EXPECT_EQ(read_text(dir.file("out.txt")), expected_listing(f.source));
}

TEST(CHeader, IncludedButUnusedDrawsNoWarning) {
    const Fixture f = fixture();
    TempDir dir;
    write_text(dir.file("hero.h"), cli::c_header(f.source));
    // Twice, as a program that includes it from two headers would.
    write_text(dir.file("unused.c"), "#include \"hero.h\"\n#include \"hero.h\"\nint unused_marker;\n");
    // A compiler that `command -v` does not find is skipped, not failed.
    for (const char* compiler : {"gcc", "clang"}) {
        if (!peer_tools::run(std::string("command -v ") + compiler)) continue;
        EXPECT_TRUE(peer_tools::run("cd " + dir.file("") + " && " + compiler +
                                    " -c -Wall -Wextra -Werror -o unused.o unused.c"))
            << compiler;
    }
}

TEST(NasmSource, AssemblesForElf32) {
    const Fixture f = fixture();
    TempDir dir;
    write_text(dir.file("hero.asm"), cli::nasm_source(f.source));
    // Only assembly into an elf32 object is checked here. The bytes are checked in the flat-binary
    // test below.
    EXPECT_TRUE(peer_tools::run("nasm -f elf32 -o " + dir.file("hero.o") + " " + dir.file("hero.asm")));
}

// Appends the low 16 bits little-endian. For example, 1000 gives E8 03.
void append_word(Bytes& out, std::size_t value) {
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

// As a flat binary: the records, the table of 16-bit offsets, the slots, the palette.
TEST(NasmSource, AssemblesToTheRecordsTableAndPalette) {
    const Fixture f = fixture();
    TempDir dir;
    write_text(dir.file("hero.asm"), cli::nasm_source(f.source));
    ASSERT_TRUE(peer_tools::run("nasm -f bin -o " + dir.file("hero.bin") + " " + dir.file("hero.asm")));
    Bytes expected;
    std::vector<std::size_t> offsets;
    // Offsets count from the start of the binary, so the first record is at 0 and each later one
    // starts where the previous record's bytes() end.
    for (const cli::SourceSprite& s : f.source.sprites) {
        offsets.push_back(expected.size());
        expected.insert(expected.end(), s.block->bytes().begin(), s.block->bytes().end());
    }
    for (std::size_t offset : offsets) append_word(expected, offset);
    for (const cli::SourceSprite& s : f.source.sprites) append_word(expected, std::size_t(s.slot));
    expected.insert(expected.end(), f.source.palette.begin(), f.source.palette.end());
    EXPECT_EQ(peer_tools::read_bytes(dir.file("hero.bin")), expected);
    // The count is also defined as an assembler constant.
    EXPECT_NE(cli::nasm_source(f.source).find("HERO_SPRITE_COUNT equ 3\n"), std::string::npos);
}

struct NameCase {
    const char* path;
    const char* identifier;
};

// Makes gtest print a failing case by its path.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.path; }

class Identifier : public ::testing::TestWithParam<NameCase> {};

TEST_P(Identifier, FromTheFileName) {
    const std::string name = cli::identifier_from_file_name(GetParam().path);
    EXPECT_EQ(name, GetParam().identifier);
    EXPECT_TRUE(cli::is_c_identifier(name));
}

// The directory and the extension (of either case) are dropped, and '-' and ' ' become '_'. A
// leading digit gets the "sprites_" prefix, and an empty name gives "sprites_" alone. Each byte of
// the two-byte UTF-8 letters becomes '_', so "ünï" gives "__n__". Cases are named by index, since
// paths are not valid test names.
INSTANTIATE_TEST_SUITE_P(Names, Identifier,
                         ::testing::Values(NameCase{"hero.spr", "hero"}, NameCase{"dir.d/My-Bank 2.SPR", "My_Bank_2"},
                                           NameCase{"2fast.spr", "sprites_2fast"}, NameCase{"ünï.spr", "__n__"},
                                           NameCase{"", "sprites_"}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST(Identifier, OnlyCIdentifiersPass) {
    for (const char* good : {"a", "_x1", "Hero_2"}) EXPECT_TRUE(cli::is_c_identifier(good)) << good;
    // Rejected: the empty string, a leading digit, '-', a space and a non-ASCII letter.
    for (const char* bad : {"", "1a", "a-b", "a b", "ä"}) EXPECT_FALSE(cli::is_c_identifier(bad)) << bad;
}

}  // namespace
