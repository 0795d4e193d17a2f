// Font files are not checked when loaded, so drawing must survive any bytes: every
// character in every style, inside the screen, across the clip window's edges and at
// coordinates that wrap, on a 320 x 200 Block (no platform needed).
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/block.h"
#include "toolkit/text.h"
#include "toolkit/video.h"

namespace {

constexpr std::pair<std::int16_t, std::int16_t> positions[] = {
    {100, 80}, {0, 0}, {-5, -7}, {315, 195}, {9, 9}, {290, 185}, {32760, 32760}, {-32768, 100},
};

std::string every_character() {
    std::string s;
    for (int code = 1; code < 256; ++code) s.push_back(static_cast<char>(code));
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const toolkit::BlockPtr surface = toolkit::make_block(toolkit::screen_width, toolkit::screen_height);
    static const std::string text = every_character();
    toolkit::set_surface(surface.get());
    toolkit::set_clip(10, 10, 300, 190);

    // load_font hands back the file's bytes as they are.
    const toolkit::Font font{std::vector<std::uint8_t>(data, data + size)};
    constexpr int position_count = sizeof positions / sizeof positions[0];
    for (std::int16_t style = 0; style <= 3; ++style) {
        toolkit::set_text_style(style);
        for (int code = 0; code < 256; ++code) {
            const auto [x, y] = positions[(code + style) % position_count];
            toolkit::text_char(static_cast<char>(code), x, y, &font);
        }
    }
    toolkit::text_out(-20, 100, text.c_str(), &font);
    toolkit::text_height(text.c_str(), &font);
    toolkit::text_height("", &font);
    return 0;
}
