#pragma once
// The files brimlo-tool reads and writes, chosen by extension (in any case): sprite banks,
// the picture formats, PNG and palette files. Palettes travel at 8 bits so that PCX, GIF and
// PNG keep their bytes exactly; 6-bit formats widen and narrow as colour.h says.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cli/colour.h"
#include "formats/sprite_file.h"
#include "toolkit/block.h"

namespace cli {

// The largest sprite a bank slot holds.
inline constexpr int largest_sprite_width = 320;
inline constexpr int largest_sprite_height = 200;

enum class FileKind { bank, blk, pak, pcx, cel, gif, png, palette };

// By extension: .spr, .blk, .pak, .pcx, .cel, .gif, .png, .pal; none for any other.
std::optional<FileKind> kind_of(const std::string& path);
// The kind's name for messages and `info`: "sprite bank", "BLK", ...
std::string_view kind_name(FileKind kind);
// The kind of `path`, or a Failure naming the extensions that are known.
FileKind known_kind_of(const std::string& path);

struct Picture {
    toolkit::BlockPtr block;
    // None for formats that store no palette (BLK, PAK).
    std::optional<RgbPalette> palette;
};

// The picture in a BLK, PAK, PCX, CEL, GIF (its first image) or PNG file (an RGB one under its
// colours in order of first appearance); a Failure
// when the file cannot be read, is damaged, or is of another kind.
Picture read_picture(const std::string& path);
// Writes `picture` as a BLK, PAK, PCX, CEL or PNG file, chosen by the extension of `path`.
void write_picture(const std::string& path, const toolkit::Block& picture, const RgbPalette& palette);

// A sprite file's palette and slots; a Failure when it cannot be read or is not a whole bank.
std::unique_ptr<formats::SpriteBank> read_bank(const std::string& path);
void write_bank(const std::string& path, const formats::SpriteBank& bank);

// The palette of any file that has one: a .pal, a bank, PCX, CEL, GIF or indexed PNG.
RgbPalette read_palette_of(const std::string& path);

// The palette the editor starts with.
RgbPalette default_palette();

}  // namespace cli
