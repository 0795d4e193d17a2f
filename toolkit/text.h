#pragma once
// Text in the 8 x 8 ROM font or a loaded bitmap Font; the blinking cursor and the
// one-line entry field.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace toolkit {

// A font file loaded whole; glyphs are found through the offset table at byte 15.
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

std::int16_t text_char(char c, std::int16_t x, std::int16_t y, const Font* font);
void text_out(std::int16_t x, std::int16_t y, const char* s, const Font* font);
void text_printf(std::int16_t x, std::int16_t y, const Font* font, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
std::uint16_t text_height(const char* s, const Font* font);

void set_cursor_shape(std::int16_t top, std::int16_t bottom);
void blink_cursor();
// The buffer holds the text; it is kept to at most max_length characters.
std::int16_t text_input(std::int16_t x, std::int16_t y, std::string& buffer, const char* allowed,
                        std::int16_t max_length);

FontPtr load_font(const std::string& file_name);

}  // namespace toolkit
