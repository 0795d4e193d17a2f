#pragma once
// A PNG's pixels turned into bank indices. An indexed file's pixels are its own indices
// into its PLTE; an RGB(A) file's are entries of a palette made of its colours in order of
// first appearance, where a transparent pixel is entry 0 and stands for index 0. A table
// then carries each of those entries to a bank index under one of three rules.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/colour.h"
#include "cli/png_file.h"
#include "toolkit/block.h"

namespace cli {

enum class PaletteMode { keep, take, remap };

struct IndexedView {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> entries;
    RgbPalette palette{};
    int palette_size = 0;
    bool indexed = false;
    // RGB(A) files with transparent pixels: the entry they became.
    std::optional<std::uint8_t> transparent_entry;
    // Entries that count as background: the transparent ones, or in a file without
    // transparency entry 0 (an RGB file's first colour in reading order).
    std::array<bool, 256> blank{};
};

// The view of `image`. For RGB(A) files the palette starts as `known` (its first
// `known_size` entries) and grows by each new colour; more than 256 colours is a Failure
// naming `path`.
IndexedView index_pixels(const std::string& path, PngImage image, const RgbPalette& known = {}, int known_size = 0);

// Each entry of the view to a bank index; -1 where no bank colour fits.
using EntryMap = std::array<int, 256>;

// keep: an entry whose colour the bank holds at the same index stays; otherwise the lowest
// bank index with its colour (compared at the bank's 6 bits). take: every entry stays.
// remap: the nearest bank colour by the toolkit's rule. The transparent entry is index 0.
EntryMap map_entries(const IndexedView& view, PaletteMode mode, const toolkit::Palette& bank_palette);

struct Region {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A Failure naming `path` and the first pixel in reading order, over all `regions`, whose
// entry maps to no bank index.
void require_mapped(const std::string& path, const IndexedView& view, const EntryMap& map,
                    const std::vector<Region>& regions);

// Whether every pixel of `region` is background.
bool region_is_blank(const IndexedView& view, const Region& region);

// The sprite in `region`, every `scale`-th pixel of it, through `map` (already checked).
toolkit::BlockPtr cut_sprite(const IndexedView& view, const EntryMap& map, const Region& region, int scale);

}  // namespace cli
