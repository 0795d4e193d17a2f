#pragma once
// Text in the 8 x 8 ROM font or a loaded bitmap Font; the blinking cursor and the
// one-line entry field.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace toolkit {

// A font file loaded whole; glyphs are found through the offset table at byte 15. The
// bytes are not checked at load: drawing checks every offset, and a character whose
// record or bitmap does not lie inside the file has no glyph (draws nothing, advance 0,
// height 0).
struct Font {
    std::vector<std::uint8_t> bytes;
};
using FontPtr = std::unique_ptr<Font>;

struct TextState {
    std::uint8_t text_fg = 1;
    std::uint8_t text_bg = 0;
    std::int16_t text_style = 2;
    std::int16_t text_cursor_x = 0;
    std::int16_t text_cursor_y = 0;
    std::int16_t cursor_top = 0;
    std::int16_t cursor_bottom = 0;
    std::int16_t blink_count = 0;
};

TextState& text();
void reset_text();

void set_text_fg(std::uint8_t color);
void set_text_bg(std::uint8_t color);
void set_text_style(std::int16_t style);

// Draws one character with its top-left at (x, y) and returns its advance: 8 in the ROM
// font, the glyph's width in a Font. Codes 128..255 lie outside both: the ROM font draws
// nothing for them and advances 8, a Font draws nothing and advances 0. current_color is
// left at the colour of the last pixel drawn.
std::int16_t text_char(char c, std::int16_t x, std::int16_t y, const Font* font);
void text_out(std::int16_t x, std::int16_t y, const char* s, const Font* font);
void text_printf(std::int16_t x, std::int16_t y, const Font* font, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
std::uint16_t text_height(const char* s, const Font* font);

void set_cursor_shape(std::int16_t top, std::int16_t bottom);
void blink_cursor();
// The one-line entry field in the ROM font; returns 1. Editing keeps the buffer to at most
// max_length characters (longer contents are cut when editing starts); Escape gives back
// the contents it came with. An empty or null allowed set allows every printable character.
std::int16_t text_input(std::int16_t x, std::int16_t y, std::string& buffer, const char* allowed,
                        std::int16_t max_length);

// None when the file is missing, cannot be read or holds more than 65,532 bytes.
FontPtr load_font(const std::string& file_name);

}  // namespace toolkit
