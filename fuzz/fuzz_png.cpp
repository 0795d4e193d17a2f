// brimlo-tool's PNG reader on any bytes: it gives a picture or a reason, never both; a
// picture's buffers match its size; an indexed picture written back reads the same, and its
// pixels index within the palette view that import builds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "cli/failure.h"
#include "cli/png_file.h"
#include "cli/png_indices.h"

namespace {

// Small enough that a header claiming a huge picture is turned away before it allocates.
constexpr std::size_t max_pixels = std::size_t{1} << 20;

void check_round_trip(const cli::PngImage& image) {
    cli::IndexedPng png;
    png.width = image.width;
    png.height = image.height;
    png.indices = image.indices;
    png.palette = image.palette;
    const auto bytes = cli::encode_indexed_png(png);
    const auto again = cli::decode_png(bytes, max_pixels);
    if (!again.image || again.image->indices != image.indices || again.image->palette != image.palette) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const cli::PngDecodeResult r = cli::decode_png(std::span(data, size), max_pixels);
    if (r.image.has_value() == !r.error.empty()) std::abort();
    if (!r.image) return 0;
    const cli::PngImage& image = *r.image;
    const std::size_t pixels = std::size_t(image.width) * image.height;
    if (pixels == 0 || pixels > max_pixels) std::abort();
    if (image.indexed ? image.indices.size() != pixels : image.rgba.size() != pixels * 4) std::abort();
    if (image.palette_size < 0 || image.palette_size > 256) std::abort();
    if (image.indexed) check_round_trip(image);
    try {
        const cli::IndexedView view = cli::index_pixels("fuzz.png", image);
        if (view.entries.size() != pixels) std::abort();
        const cli::EntryMap map = cli::map_entries(view, cli::PaletteMode::remap, toolkit::Palette{});
        const cli::Region all{0, 0, int(image.width), int(image.height)};
        cli::require_mapped("fuzz.png", view, map, {all});
    } catch (const cli::Failure&) {
        // More than 256 colours: reported, not a fault.
    }
    return 0;
}
