#include "app/text_menu.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "app/editor.h"
#include "app/picture_screen.h"
#include "app/undo_history.h"
#include "toolkit/file_selector.h"
#include "toolkit/input.h"
#include "toolkit/shapes.h"
#include "toolkit/video.h"

namespace app {

namespace {

TextMenuState state;

// A line remembers this many characters for Backspace and Enter; further characters on the
// line are not typed, so Backspace can always take back what the screen shows.
constexpr std::size_t max_line_characters = 160;
// Enter on a line with nothing typed moves down by one line of the ROM font.
constexpr std::int16_t empty_line_height = 8;

constexpr std::uint8_t key_backspace = 8;
constexpr std::uint8_t key_enter = 13;
constexpr std::uint8_t key_escape = 27;
constexpr std::uint8_t first_printable = 32;

struct Button {
    std::int16_t x1, y1, x2, y2;

    // Presses count strictly inside the box.
    bool holds(int x, int y) const { return x > x1 && x < x2 && y > y1 && y < y2; }
};

constexpr Button load_button{90, 90, 230, 100};
constexpr Button default_button{90, 105, 230, 115};
constexpr Button type_button{90, 120, 230, 130};
constexpr Button exit_button{90, 135, 230, 145};

struct Label {
    std::int16_t x;
    std::int16_t y;
    const char* text;
};

constexpr std::array<Label, 5> labels{{{110, 76, "  Text Menu"},
                                       {110, 92, "  Load Font"},
                                       {115, 107, "Default Font"},
                                       {119, 122, " Type Text"},
                                       {119, 137, "   Exit"}}};

void confine_to_menu() { toolkit::mouse_set_bounds(75, 50, 245, 150); }

void confine_to_screen() { toolkit::mouse_set_bounds(0, 0, 319, 199); }

// Every printable character: a font with a glyph for none of them would type nothing.
std::string printable_characters() {
    std::string s;
    for (int c = first_printable; c < 127; ++c) s.push_back(static_cast<char>(c));
    return s;
}

void choose_font() {
    confine_to_screen();
    toolkit::mouse_hide();
    const auto name = toolkit::file_select("Load font file", "*.zft");
    toolkit::mouse_show();
    if (name) load_current_font(*name);
    draw_text_menu();
}

// The picture shows until the next press, which says where typing starts; only the left
// button types. The press that chose Type Text is let go first so it does not count.
void type_on_picture() {
    toolkit::mouse_hide();
    copy_picture_to_screen();
    toolkit::mouse_show();
    toolkit::mouse_wait_release();
    confine_to_screen();
    poll_until_press();
    if (toolkit::mouse().mouse_buttons == left_button) {
        toolkit::mouse_hide();
        toolkit::set_text_fg(editor().left_color);
        toolkit::set_text_style(0);
        type_text();
        copy_screen_to_picture();
        mark_undo_step();
        toolkit::mouse_show();
    }
    toolkit::mouse_hide();
    restore_screen();
    draw_text_menu();
    toolkit::mouse_show();
}

// An extended key arrives as 0 and then its scan code; the scan code is typed as a
// character of that code.
std::uint8_t read_typed_key() {
    std::uint8_t key = toolkit::read_key();
    if (key == 0) key = toolkit::read_key();
    if (key >= 'a' && key <= 'z') key = static_cast<std::uint8_t>(key - 'a' + 'A');
    return key;
}

struct TypedCharacter {
    std::int16_t advance;
    std::int16_t height;
};

// The pen and what has been typed on its line.
struct Pen {
    std::int16_t x;
    std::int16_t y;
    std::int16_t line_start;
    std::vector<TypedCharacter> line;
};

void type_character(Pen& pen, std::uint8_t code) {
    if (pen.line.size() >= max_line_characters) return;
    const toolkit::Font* font = state.current_font.get();
    const char one[2] = {static_cast<char>(code), '\0'};
    const auto height = static_cast<std::int16_t>(toolkit::text_height(one, font));
    const std::int16_t advance = toolkit::text_char(one[0], pen.x, pen.y, font);
    pen.line.push_back({advance, height});
    pen.x = static_cast<std::int16_t>(pen.x + advance);
}

// Puts the picture back under the last character of the line.
void erase_character(Pen& pen) {
    if (pen.line.empty()) return;
    const TypedCharacter last = pen.line.back();
    pen.line.pop_back();
    pen.x = static_cast<std::int16_t>(pen.x - last.advance);
    copy_picture_region_to_screen(pen.x, pen.y, static_cast<std::int16_t>(pen.x + last.advance),
                                  static_cast<std::int16_t>(pen.y + last.height));
}

// The line's height is its first character's.
void start_next_line(Pen& pen) {
    const std::int16_t height = pen.line.empty() ? empty_line_height : pen.line.front().height;
    pen.y = static_cast<std::int16_t>(pen.y + height);
    pen.x = pen.line_start;
    pen.line.clear();
}

}  // namespace

TextMenuState& text_menu_state() { return state; }

void reset_text_menu() { state = TextMenuState{}; }

void draw_text_menu() {
    toolkit::mouse_hide();
    restore_screen();
    toolkit::bevel_box(75, 70, 245, 150);
    for (const Button& b : {load_button, default_button, type_button, exit_button})
        toolkit::bevel_box(b.x1, b.y1, b.x2, b.y2);
    toolkit::set_color(253);
    toolkit::set_text_bg(254);
    toolkit::set_text_fg(253);
    for (const Label& l : labels) toolkit::text_printf(l.x, l.y, nullptr, "%s", l.text);
    confine_to_menu();
    toolkit::mouse_show();
}

bool load_current_font(const std::string& file_name) {
    toolkit::FontPtr font = toolkit::load_font(file_name);
    if (!font || toolkit::text_height(printable_characters().c_str(), font.get()) == 0) {
        beep_refusal();
        return false;
    }
    state.current_font = std::move(font);
    return true;
}

void type_text() {
    const toolkit::MouseState& m = toolkit::mouse();
    Pen pen{m.mouse_x, m.mouse_y, m.mouse_x, {}};
    for (;;) {
        toolkit::text().text_cursor_x = pen.x;
        toolkit::text().text_cursor_y = pen.y;
        while (!toolkit::key_pressed()) toolkit::blink_cursor();
        const std::uint8_t key = read_typed_key();
        if (key == key_escape) return;
        if (key == key_backspace)
            erase_character(pen);
        else if (key == key_enter)
            start_next_line(pen);
        else if (key >= first_printable)
            type_character(pen, key);
    }
}

void text_menu() {
    draw_text_menu();
    confine_to_menu();
    toolkit::mouse_show();
    for (bool open = true; open;) {
        poll();
        const toolkit::MouseState& m = toolkit::mouse();
        if (m.mouse_buttons != left_button) continue;
        const int x = m.mouse_x;
        const int y = m.mouse_y;
        if (load_button.holds(x, y)) {
            choose_font();
        } else if (default_button.holds(x, y)) {
            state.current_font.reset();
        } else if (type_button.holds(x, y)) {
            type_on_picture();
        } else if (exit_button.holds(x, y)) {
            open = false;
        }
        // One press acts once: a press still held after a file was chosen or typing ended
        // must not reach the button that the menu has drawn under it.
        toolkit::mouse_wait_release();
    }
    toolkit::mouse_hide();
    confine_to_screen();
}

}  // namespace app
