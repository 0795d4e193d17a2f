#pragma once
// PNG in and out through libpng. Reading keeps what an indexed file holds exactly (its
// indices and its palette entries in order) and turns every other kind into 8-bit RGBA;
// writing makes 8-bit indexed files only, with the palette given and at most one
// transparent index.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "formats/rgb_palette.h"
#include "toolkit/block.h"

namespace cli {

struct PngImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Indexed files (1, 2, 4 or 8 bits): one index per pixel, the PLTE entries in order
    // (palette_size of them; the rest of `palette` is 0) and each entry's alpha from tRNS.
    bool indexed = false;
    std::vector<std::uint8_t> indices;
    formats::RgbPalette palette{};
    int palette_size = 0;
    std::vector<std::uint8_t> palette_alpha;
    // Any other file: red, green, blue, alpha per pixel.
    std::vector<std::uint8_t> rgba;
    // The tEXt chunks before the pixels: keyword, text.
    std::vector<std::pair<std::string, std::string>> texts;
};

// The largest picture decoded by default: a sheet of a thousand full-screen sprites fits.
inline constexpr std::size_t default_max_png_pixels = std::size_t{1} << 27;

struct PngDecodeResult {
    std::optional<PngImage> image;
    // Why there is no image: libpng's message or the limit that was exceeded.
    std::string error;
};

PngDecodeResult decode_png(std::span<const std::uint8_t> bytes, std::size_t max_pixels = default_max_png_pixels);

// An 8-bit indexed PNG of width x height `indices` whose PLTE holds `palette_entries`
// entries of `palette` (1..256), with a tRNS chunk making `transparent_index` fully
// transparent when given, and the tEXt chunks of `texts`. Empty when an index lies beyond
// the palette or libpng refuses the arguments.
struct IndexedPng {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::span<const std::uint8_t> indices;
    formats::RgbPalette palette{};
    int palette_entries = 256;
    std::optional<std::uint8_t> transparent_index;
    std::vector<std::pair<std::string, std::string>> texts;
};
std::vector<std::uint8_t> encode_indexed_png(const IndexedPng& picture);

// A whole Block under all 256 entries of `palette`; the Block must outlive the result.
IndexedPng indexed_png_of(const toolkit::Block& picture, const formats::RgbPalette& palette);

}  // namespace cli
