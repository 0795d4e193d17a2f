#include "toolkit/text.h"

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <utility>

#include "toolkit/file_io.h"
#include "toolkit/input.h"
#include "toolkit/rom_font.h"
#include "toolkit/shapes.h"
#include "toolkit/video.h"

namespace toolkit {

namespace {

TextState state;

constexpr int cell_size = 8;
constexpr std::size_t printf_buffer_bytes = 140;
constexpr std::size_t max_font_bytes = 65532;

// Font layout: the glyph table's offset sits at byte 15; the table has one 16-bit record
// offset per code 0..127; a record is width, height, then the bitmap.
constexpr std::size_t glyph_table_field = 15;
constexpr int font_characters = 128;
constexpr std::size_t glyph_header_bytes = 4;
constexpr int max_bytes_per_row = 9;

// Editing keys as text_input sees them: the character code, or 256 + the scan code.
constexpr int key_backspace = 8;
constexpr int key_enter = 13;
constexpr int key_escape = 27;
constexpr int extended_key = 256;
constexpr int key_home = extended_key + 71;
constexpr int key_left = extended_key + 75;
constexpr int key_right = extended_key + 77;
constexpr int key_end = extended_key + 79;
constexpr int key_insert = extended_key + 82;
constexpr int key_delete = extended_key + 83;

enum class Paint { set_only, clear_only, both };

Paint paint_rule() {
    if (state.text_style == 0) return Paint::set_only;
    if (state.text_style == 1) return Paint::clear_only;
    return Paint::both;
}

// The colour a pixel of a glyph is drawn in under the current style; none when the style
// leaves it alone.
std::optional<std::uint8_t> color_for(bool set) {
    const Paint rule = paint_rule();
    if (set) return rule == Paint::clear_only ? std::nullopt : std::optional(state.text_fg);
    return rule == Paint::set_only ? std::nullopt : std::optional(state.text_bg);
}

// One glyph pixel. set_color comes first, so current_color ends at the colour of the last
// pixel a character drew; callers that draw shapes after text set their colour again.
void paint_pixel(bool set, int x, int y, bool unclipped) {
    const auto color = color_for(set);
    if (!color) return;
    set_color(*color);
    if (unclipped)
        plot_fast(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
    else
        put_pixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
}

void draw_rom_glyph(unsigned char code, int x, int y) {
    const RomGlyph& glyph = rom_font()[code];
    for (int row = 0; row < cell_size; ++row)
        for (int bit = 0; bit < cell_size; ++bit) paint_pixel(glyph[row] & (0x80 >> bit), x + bit, y + row, false);
}

// A glyph of a Font, proved to lie wholly inside the file.
struct FontGlyph {
    std::uint16_t width;
    std::uint16_t height;
    int bytes_per_row;
    const std::uint8_t* bitmap;

    std::size_t bitmap_bytes() const { return std::size_t(height) * std::size_t(bytes_per_row); }
};

std::optional<std::uint16_t> read_u16(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    if (offset > bytes.size() || bytes.size() - offset < 2) return std::nullopt;
    return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

// Fonts are not checked when they are loaded, so every offset is checked here: a character
// whose table entry, record or bitmap does not lie inside the file has no glyph. Codes of
// 128 and above (negative chars) lie outside the table and have none either.
std::optional<FontGlyph> find_glyph(const Font& font, char c) {
    const auto code = static_cast<unsigned char>(c);
    if (code >= font_characters) return std::nullopt;
    const auto table = read_u16(font.bytes, glyph_table_field);
    if (!table) return std::nullopt;
    const auto record = read_u16(font.bytes, std::size_t(*table) + 2 * std::size_t(code));
    if (!record) return std::nullopt;
    const auto width = read_u16(font.bytes, *record);
    const auto height = read_u16(font.bytes, std::size_t(*record) + 2);
    if (!width || !height) return std::nullopt;
    const int bytes_per_row = std::clamp((*width + 7) / 8, 1, max_bytes_per_row);
    const std::size_t bitmap_offset = std::size_t(*record) + glyph_header_bytes;
    if (bitmap_offset + std::size_t(*height) * std::size_t(bytes_per_row) > font.bytes.size()) return std::nullopt;
    return FontGlyph{*width, *height, bytes_per_row, font.bytes.data() + bitmap_offset};
}

bool bitmap_bit(const FontGlyph& glyph, std::size_t index) { return glyph.bitmap[index / 8] & (0x80 >> index % 8); }

// The colour of the last pixel the glyph paints in the current style, wherever it falls:
// rows outside the clip window are skipped, yet current_color must end as if drawn.
std::optional<std::uint8_t> last_painted_color(const FontGlyph& glyph) {
    const std::span<const std::uint8_t> bitmap(glyph.bitmap, glyph.bitmap_bytes());
    if (bitmap.empty()) return std::nullopt;
    switch (paint_rule()) {
    case Paint::set_only:
        if (std::ranges::any_of(bitmap, [](std::uint8_t bits) { return bits != 0x00; })) return state.text_fg;
        return std::nullopt;
    case Paint::clear_only:
        if (std::ranges::any_of(bitmap, [](std::uint8_t bits) { return bits != 0xFF; })) return state.text_bg;
        return std::nullopt;
    case Paint::both:
        break;
    }
    return color_for(bitmap.back() & 0x01);
}

void draw_font_glyph(const FontGlyph& glyph, int x, int y) {
    const VideoState& v = video();
    const int drawn_width = cell_size * glyph.bytes_per_row;
    const bool unclipped = x > v.clip_left && y > v.clip_top && x + drawn_width < v.clip_right &&
                           y + glyph.height < v.clip_bottom;
    // A tall glyph of a damaged file may have thousands of rows below the screen.
    const int first_row = std::max(0, v.clip_top - y);
    const int last_row = std::min(int(glyph.height) - 1, v.clip_bottom - y);
    for (int row = first_row; row <= last_row; ++row)
        for (int column = 0; column < drawn_width; ++column)
            paint_pixel(bitmap_bit(glyph, std::size_t(row) * drawn_width + column), x + column, y + row, unclipped);
    if (const auto color = last_painted_color(glyph)) set_color(*color);
}

// The pixels under the cursor bar, taken before the bar is drawn and put back after.
struct SavedCell {
    BlockPtr pixels;
    std::int16_t x;
    std::int16_t y;
};

// grab_block keeps to the screen; the pixels go back where the grab actually began.
SavedCell save_cell(std::int16_t x, std::int16_t y) {
    const auto on_screen = [](int v, int size) { return static_cast<std::int16_t>(std::clamp(v, 0, size - 1)); };
    const auto right = static_cast<std::int16_t>(x + cell_size);
    const auto bottom = static_cast<std::int16_t>(y + cell_size - 1);
    return SavedCell{grab_block(x, y, right, bottom),
                     std::min(on_screen(x, screen_width), on_screen(right, screen_width)),
                     std::min(on_screen(y, screen_height), on_screen(bottom, screen_height))};
}

// One key_pressed test per count, at least one; a waiting key ends the wait at once.
void wait_blink_half() {
    for (int count = 1; !key_pressed() && count < state.blink_count; ++count) {
    }
}

int key_from_code(std::uint16_t code) {
    const int character = code & 0xFF;
    return character != 0 ? character : extended_key + (code >> 8);
}

bool is_allowed(int key, const char* allowed) {
    if (key < 32 || key > 126) return false;
    return !allowed || *allowed == '\0' || std::strchr(allowed, key) != nullptr;
}

// The cell of the character that editing just dropped from the end of the field; the
// field is drawn without clearing, so its old glyph would otherwise stay on screen.
void erase_last_cell(std::int16_t x, std::int16_t y, int old_length) {
    set_color(state.text_bg);
    const int right = x + cell_size * old_length;
    fill_bar(static_cast<std::int16_t>(right - cell_size), y, static_cast<std::int16_t>(right),
             static_cast<std::int16_t>(y + cell_size - 1));
}

// The entry field's editing state: the text, the cursor index, the typing mode.
struct Field {
    std::string& text;
    std::size_t max_length;
    std::size_t position = 0;
    bool insert_mode = false;
};

void type_character(Field& field, char c) {
    if (field.insert_mode) {
        if (field.text.size() >= field.max_length) return;
        field.text.insert(field.position++, 1, c);
        return;
    }
    if (field.text.size() > field.max_length || field.position >= field.max_length) return;
    if (field.position < field.text.size())
        field.text[field.position] = c;
    else
        field.text.push_back(c);
    ++field.position;
}

// Acts on one key; false once the entry ends.
bool edit_field(Field& field, int key, std::int16_t x, std::int16_t y, const char* allowed) {
    const int length = static_cast<int>(field.text.size());
    switch (key) {
    case key_enter:
    case key_escape:
        return false;
    case key_backspace:
        if (field.position == 0) break;
        field.text.erase(--field.position, 1);
        erase_last_cell(x, y, length);
        break;
    case key_delete:
        if (field.position >= field.text.size()) break;
        field.text.erase(field.position, 1);
        erase_last_cell(x, y, length);
        break;
    case key_left:
        if (field.position > 0) --field.position;
        break;
    case key_right:
        if (field.position < field.text.size()) ++field.position;
        break;
    case key_home:
        field.position = 0;
        break;
    case key_end:
        field.position = field.text.size();
        break;
    case key_insert:
        field.insert_mode = !field.insert_mode;
        if (field.insert_mode)
            set_cursor_shape(6, 7);
        else
            set_cursor_shape(0, 7);
        break;
    default:
        if (is_allowed(key, allowed)) type_character(field, static_cast<char>(key));
        break;
    }
    return true;
}

}  // namespace

TextState& text() { return state; }

void reset_text() { state = TextState{}; }

void set_text_fg(std::uint8_t color) { state.text_fg = color; }

void set_text_bg(std::uint8_t color) { state.text_bg = color; }

void set_text_style(std::int16_t style) { state.text_style = style; }

std::int16_t text_char(char c, std::int16_t x, std::int16_t y, const Font* font) {
    if (!font) {
        const auto code = static_cast<unsigned char>(c);
        if (code < rom_font_characters) draw_rom_glyph(code, x, y);
        return cell_size;
    }
    const auto glyph = find_glyph(*font, c);
    if (!glyph) return 0;
    draw_font_glyph(*glyph, x, y);
    return static_cast<std::int16_t>(glyph->width);
}

void text_out(std::int16_t x, std::int16_t y, const char* s, const Font* font) {
    state.text_cursor_x = x;
    if (!s) return;
    for (; *s != '\0'; ++s)
        state.text_cursor_x = static_cast<std::int16_t>(state.text_cursor_x + text_char(*s, state.text_cursor_x, y, font));
}

void text_printf(std::int16_t x, std::int16_t y, const Font* font, const char* format, ...) {
    char buffer[printf_buffer_bytes];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    text_out(x, y, buffer, font);
}

std::uint16_t text_height(const char* s, const Font* font) {
    if (!font) return cell_size;
    std::uint16_t height = 0;
    for (; s && *s != '\0'; ++s)
        if (const auto glyph = find_glyph(*font, *s)) height = std::max(height, glyph->height);
    return height;
}

void set_cursor_shape(std::int16_t top, std::int16_t bottom) {
    state.cursor_top = top;
    state.cursor_bottom = bottom;
}

void blink_cursor() {
    const std::int16_t x = state.text_cursor_x;
    const std::int16_t y = state.text_cursor_y;
    const SavedCell saved = save_cell(x, y);
    fill_bar(x, static_cast<std::int16_t>(y + state.cursor_top), static_cast<std::int16_t>(x + cell_size - 1),
             static_cast<std::int16_t>(y + state.cursor_bottom));
    wait_blink_half();
    put_block(saved.x, saved.y, saved.pixels.get(), 0);
    wait_blink_half();
}

std::int16_t text_input(std::int16_t x, std::int16_t y, std::string& buffer, const char* allowed,
                        std::int16_t max_length) {
    const std::string initial = buffer;
    Field field{buffer, static_cast<std::size_t>(std::max<std::int16_t>(max_length, 0))};
    // The text ends at its first zero byte, as a C string would, and never runs past the
    // room the caller gave it.
    buffer.resize(std::min(std::strlen(buffer.c_str()), field.max_length));
    mouse_hide();
    for (bool editing = true; editing;) {
        text_out(x, y, buffer.c_str(), nullptr);
        state.text_cursor_x = static_cast<std::int16_t>(x + cell_size * static_cast<int>(field.position));
        state.text_cursor_y = y;
        set_color(state.text_fg);
        while (!key_pressed()) blink_cursor();
        const int key = key_from_code(read_key_code());
        editing = edit_field(field, key, x, y, allowed);
        if (key == key_escape) buffer = initial;
    }
    mouse_show();
    return 1;
}

FontPtr load_font(const std::string& file_name) {
    auto bytes = read_file(file_name, max_font_bytes);
    if (!bytes) return nullptr;
    return std::make_unique<Font>(Font{std::move(*bytes)});
}

}  // namespace toolkit
