// Adobe Color Table: 256 entries of 8-bit red, green, blue, and in newer files a trailer
// of two big-endian 16-bit numbers: how many colours are used, and the transparent index
// (FFFFh for none), which a palette conversion has no use for.
#include <algorithm>

#include "cli/palette_format_list.h"
#include "cli/palette_text.h"

namespace cli {

namespace {

constexpr std::size_t table_bytes = palette_colors * 3;
constexpr std::size_t trailer_bytes = 4;

bool recognises_act(std::span<const std::uint8_t> bytes) {
    return bytes.size() == table_bytes || bytes.size() == table_bytes + trailer_bytes;
}

PaletteReadResult read_act(std::span<const std::uint8_t> bytes, InputDepth) {
    if (!recognises_act(bytes))
        return read_error("an Adobe color table is 768 or 772 bytes, this file has " + std::to_string(bytes.size()));
    PaletteFile file;
    file.count = palette_colors;
    if (bytes.size() == table_bytes + trailer_bytes) {
        file.count = bytes[table_bytes] << 8 | bytes[table_bytes + 1];
        if (file.count < 1 || file.count > palette_colors)
            return read_error("its trailer gives " + std::to_string(file.count) + " colours, not 1..256");
    }
    std::copy_n(bytes.begin(), std::size_t(file.count) * 3, file.colors.begin());
    return {file, {}};
}

std::vector<std::uint8_t> write_act(const RgbPalette& colors) { return {colors.begin(), colors.end()}; }

}  // namespace

const PaletteFormat act_palette_format{"act", "Adobe Color Table (Photoshop, Paint.NET)", ".act", recognises_act,
                                       read_act, write_act};

}  // namespace cli
