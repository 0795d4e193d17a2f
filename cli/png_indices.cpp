/*
 * Turns a decoded PNG into an IndexedView and then into bank indices. index_pixels is the entry
 * point: indexed files keep their own indices and PLTE, and RGB(A) files go through index_rgb,
 * which builds a palette from their colours. map_entries then makes a 256-entry table from view
 * entries to bank indices. require_mapped checks that table over the regions to be cut, and
 * cut_sprite reads through it, so they run in that order; region_is_blank needs only the view.
 */
#include "cli/png_indices.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "cli/failure.h"
#include "toolkit/remap.h"

namespace cli {

namespace {

constexpr std::size_t rgba_bytes = 4;

// Packs a colour into 24 bits for hashing, so 0x12, 0x34, 0x56 becomes 0x123456; alpha is not part
// of the key.
std::uint32_t colour_key(const std::uint8_t* rgb) { return std::uint32_t(rgb[0]) << 16 | rgb[1] << 8 | rgb[2]; }

std::string colour_text(const RgbPalette& palette, int entry) {
    char text[8];
    const std::size_t at = std::size_t(entry) * 3;
    std::snprintf(text, sizeof text, "#%02x%02x%02x", palette[at], palette[at + 1], palette[at + 2]);
    return text;
}

IndexedView index_rgb(const std::string& path, const PngImage& image, const RgbPalette& known, int known_size) {
    IndexedView view;
    view.width = image.width;
    view.height = image.height;
    view.palette = known;
    view.palette_size = known_size;
    std::unordered_map<std::uint32_t, std::uint8_t> entry_of;
    // Walking from the last known entry down to 0 lets a lower entry overwrite a higher one, so a
    // colour listed twice in `known` maps to its lowest entry.
    for (int i = known_size - 1; i >= 0; --i) entry_of[colour_key(&known[std::size_t(i) * 3])] = std::uint8_t(i);

    const std::size_t pixels = std::size_t(image.width) * image.height;
    bool any_transparent = false;
    // Stops at the first pixel with alpha 0; only alpha 0 counts as transparent, and any other
    // alpha keeps its colour.
    for (std::size_t i = 0; i < pixels && !any_transparent; ++i) any_transparent = image.rgba[i * rgba_bytes + 3] == 0;
    // With no known palette, growing the palette to one entry reserves entry 0 for transparency,
    // so the first opaque colour becomes entry 1.
    if (any_transparent && known_size == 0) {
        view.transparent_entry = 0;
        view.palette_size = 1;
    } else if (any_transparent) {
        view.transparent_entry = 0;
    }

    view.blank[0] = true;
    view.entries.resize(pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* px = &image.rgba[i * rgba_bytes];
        if (px[3] == 0) {
            view.entries[i] = 0;
            continue;
        }
        const auto [it, added] = entry_of.try_emplace(colour_key(px), std::uint8_t(view.palette_size));
        if (added) {
            // Checked before the colour is stored, so the 257th distinct colour fails instead of
            // writing past the palette.
            if (view.palette_size == 256) fail(path, "holds more than 256 colours");
            std::copy_n(px, 3, &view.palette[std::size_t(view.palette_size) * 3]);
            ++view.palette_size;
        }
        view.entries[i] = it->second;
    }
    return view;
}

int lowest_index_of(const toolkit::Palette& bank, const std::uint8_t* six_bit) {
    for (int j = 0; j < 256; ++j) {
        const std::size_t at = std::size_t(j) * 3;
        if (bank[at] == six_bit[0] && bank[at + 1] == six_bit[1] && bank[at + 2] == six_bit[2]) return j;
    }
    return -1;
}

}  // namespace

IndexedView index_pixels(const std::string& path, PngImage image, const RgbPalette& known, int known_size) {
    if (!image.indexed) return index_rgb(path, image, known, known_size);
    IndexedView view;
    view.width = image.width;
    view.height = image.height;
    view.entries = std::move(image.indices);
    view.palette = image.palette;
    view.palette_size = image.palette_size;
    view.indexed = true;
    bool any_transparent = false;
    for (std::size_t k = 0; k < image.palette_alpha.size(); ++k) {
        view.blank[k] = image.palette_alpha[k] == 0;
        any_transparent = any_transparent || view.blank[k];
    }
    // Only entries that tRNS lists can be blank; when none is fully transparent, entry 0 is the
    // background, as in RGB files.
    if (!any_transparent) view.blank[0] = true;
    return view;
}

EntryMap map_entries(const IndexedView& view, PaletteMode mode, const toolkit::Palette& bank_palette) {
    EntryMap map{};
    // Colours are compared in the bank's 6-bit form, so two 8-bit colours that narrow alike match
    // the same bank entry.
    const toolkit::Palette six_bit = narrow_palette(view.palette);
    switch (mode) {
    case PaletteMode::take:
        for (int k = 0; k < 256; ++k) map[std::size_t(k)] = k;
        break;
    case PaletteMode::keep:
        for (std::size_t k = 0; k < 256; ++k) {
            const std::uint8_t* colour = &six_bit[k * 3];
            // Only an indexed file's entry numbers mean anything to the bank; an RGB file's
            // entries follow order of appearance, so they always take the lowest matching index.
            const bool same_place = view.indexed && std::equal(colour, colour + 3, &bank_palette[k * 3]);
            // Entries past palette_size map to -1, as does a colour the bank lacks, since
            // lowest_index_of then returns -1.
            map[k] = k < std::size_t(view.palette_size) ? (same_place ? int(k) : lowest_index_of(bank_palette, colour))
                                                         : -1;
        }
        break;
    case PaletteMode::remap: {
        // The toolkit's own rule, applied to one pixel of every entry.
        toolkit::BlockPtr all_entries = toolkit::make_block(256, 1);
        for (int k = 0; k < 256; ++k) all_entries->pixels()[k] = std::uint8_t(k);
        toolkit::remap_block(six_bit, all_entries.get(), bank_palette);
        for (std::size_t k = 0; k < 256; ++k) map[k] = all_entries->pixels()[k];
        break;
    }
    }
    // Done last, so it overrides whatever the mode gave the transparent entry.
    if (view.transparent_entry) map[*view.transparent_entry] = 0;
    return map;
}

void require_mapped(const std::string& path, const IndexedView& view, const EntryMap& map,
                    const std::vector<Region>& regions) {
    std::optional<std::pair<int, int>> first;  // row, column
    for (const Region& r : regions) {
        // A row below the earliest unmapped pixel found so far cannot come first in reading order,
        // so scanning stops there; regions may come in any order or overlap.
        for (int y = r.y; y < r.y + r.height && (!first || y <= first->first); ++y) {
            const std::uint8_t* row = view.entries.data() + std::size_t(y) * view.width;
            for (int x = r.x; x < r.x + r.width; ++x) {
                if (map[row[x]] >= 0) continue;
                if (!first || std::make_pair(y, x) < *first) first = std::make_pair(y, x);
                // Later pixels of this row lie further right, so only the first unmapped one can
                // be the earliest.
                break;
            }
        }
    }
    if (!first) return;
    const int entry = view.entries[std::size_t(first->first) * view.width + std::size_t(first->second)];
    const std::string colour = entry < view.palette_size ? colour_text(view.palette, entry) : "outside the palette";
    fail(path, "pixel (" + std::to_string(first->second) + ", " + std::to_string(first->first) + ") has colour " +
                   colour + ", which the bank's palette does not hold");
}

bool region_is_blank(const IndexedView& view, const Region& region) {
    for (int y = region.y; y < region.y + region.height; ++y) {
        const std::uint8_t* row = view.entries.data() + std::size_t(y) * view.width;
        for (int x = region.x; x < region.x + region.width; ++x) {
            if (!view.blank[row[x]]) return false;
        }
    }
    return true;
}

toolkit::BlockPtr cut_sprite(const IndexedView& view, const EntryMap& map, const Region& region, int scale) {
    // Takes the top-left pixel of each scale-by-scale block: a 32x16 region at scale 2 gives a
    // 16x8 sprite whose pixel (x, y) comes from (region.x + 2x, region.y + 2y).
    const int width = region.width / scale;
    const int height = region.height / scale;
    toolkit::BlockPtr sprite = toolkit::make_block(width, height);
    if (!sprite) return sprite;
    std::uint8_t* out = sprite->pixels();
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = view.entries.data() + std::size_t(region.y + y * scale) * view.width + region.x;
        // The cast relies on require_mapped having ruled out -1 for these pixels.
        for (int x = 0; x < width; ++x) *out++ = static_cast<std::uint8_t>(map[row[x * scale]]);
    }
    return sprite;
}

}  // namespace cli
