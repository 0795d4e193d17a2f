/*
 * Converts whole palettes entry by entry through the per-component functions, so a palette widened
 * here narrows back unchanged.
 */
#include "cli/colour.h"

namespace cli {

RgbPalette widen_palette(const toolkit::Palette& pal) {
    RgbPalette rgb{};
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = widen_component(pal[i]);
    return rgb;
}

toolkit::Palette narrow_palette(const RgbPalette& rgb) {
    toolkit::Palette pal{};
    for (std::size_t i = 0; i < pal.size(); ++i) pal[i] = narrow_component(rgb[i]);
    return pal;
}

}  // namespace cli
