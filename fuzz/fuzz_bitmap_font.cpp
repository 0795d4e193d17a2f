// Font files of any kind (BDF, PCF, OpenType bitmaps, anything FreeType opens) through the
// converter: it either refuses with a reason or makes a font file whose every glyph lies
// inside it, within the size the editor loads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "cli/font_convert.h"
#include "toolkit/font_file.h"

namespace {

std::size_t word_at(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    if (at + 2 > bytes.size()) std::abort();
    return bytes[at] | std::size_t(bytes[at + 1]) << 8;
}

// Every code's record and rows lie inside the file.
void check_layout(const std::vector<std::uint8_t>& bytes) {
    const std::size_t table = word_at(bytes, 15);
    for (std::size_t code = 0; code < toolkit::font_codes; ++code) {
        const std::size_t record = word_at(bytes, table + 2 * code);
        const std::size_t width = word_at(bytes, record);
        const std::size_t height = word_at(bytes, record + 2);
        if (width > std::size_t(toolkit::max_glyph_width) || record + 4 + height * toolkit::glyph_row_bytes(int(width)) > bytes.size())
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const cli::FontConversion c = cli::convert_bitmap_font(std::span(data, size), {});
    if (c.bytes.empty() == c.error.empty()) std::abort();
    if (c.bytes.empty()) return 0;
    if (c.bytes.size() > toolkit::max_font_file_bytes) std::abort();
    check_layout(c.bytes);
    return 0;
}
