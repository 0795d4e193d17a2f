#include "app/palette_editor.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>

#include "app/bank.h"
#include "app/colors.h"
#include "app/editor.h"
#include "app/icons.h"
#include "app/undo_history.h"
#include "app/unsaved_work.h"
#include "app/work_sprite.h"
#include "toolkit/file_selector.h"
#include "toolkit/input.h"
#include "toolkit/palette.h"
#include "toolkit/shapes.h"
#include "toolkit/text.h"
#include "toolkit/video.h"

namespace app {

namespace {

using toolkit::mouse;

// What the wait for input ended with.
enum Status : std::int16_t { status_close = -2, status_redraw = -1, status_waiting = -3 };

enum Icon : int {
    icon_set = 1,
    icon_copy = 2,
    icon_blend = 3,
    icon_decrease = 4,
    icon_increase = 5,
    icon_knob = 6,
    icon_done = 7,
    icon_load = 8,
    icon_save = 9,
};

constexpr int max_component = 63;
constexpr int last_entry = 255;
// A held arrow button pauses this long after its first step and one millisecond less after
// every further step, so a long adjustment speeds up.
constexpr std::int16_t initial_repeat_delay = 40;
// The knob's left edge sits at the value plus this; its track runs from here to 99.
constexpr int knob_origin = 30;

struct PaletteEditorState {
    std::int16_t edit_entry = 0;
    std::int16_t edit_red = 0;
    std::int16_t edit_green = 0;
    std::int16_t edit_blue = 0;
    std::int16_t repeat_delay = initial_repeat_delay;
    std::int16_t status = status_waiting;
};

PaletteEditorState state;

using toolkit::i16;

bool inside(int x, int y, int x1, int y1, int x2, int y2) { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }

bool is_entry(int index) { return index >= 0 && index <= last_entry; }

toolkit::Palette& palette() { return bank().palette; }

std::size_t component_at(int entry, int k) { return static_cast<std::size_t>(entry) * 3 + static_cast<std::size_t>(k); }

void load_hardware_palette() { toolkit::set_palette(0, last_entry, palette().data()); }

void confine_to_editor() { toolkit::mouse_set_bounds(1, 1, 130, 130); }

void use_editor_text() {
    toolkit::set_text_fg(1);
    toolkit::set_text_bg(0);
    toolkit::set_text_style(2);
}

void draw_icon(int x, int y, Icon icon) { toolkit::put_block(i16(x), i16(y), ui_icon(icon), 0); }

// Slider s: 1 red, 2 green, 3 blue.
std::int16_t& slider_value(int s) {
    if (s == 1) return state.edit_red;
    if (s == 2) return state.edit_green;
    return state.edit_blue;
}

// The row where slider s's icons start; its press areas are the eight rows below it.
int slider_top(int s) { return 10 * s + 6; }
int track_y(int s) { return 10 * s + 10; }

void draw_knob(int s) { draw_icon(slider_value(s) + knob_origin, slider_top(s), icon_knob); }

void remove_knob(int s) {
    const int left = slider_value(s) + knob_origin;
    toolkit::set_color(0);
    toolkit::fill_bar(i16(left), i16(slider_top(s)), i16(left + 5), i16(slider_top(s) + 9));
    toolkit::set_color(1);
    toolkit::draw_line(i16(left), i16(track_y(s)), i16(left + 5), i16(track_y(s)));
}

// The space after a one-digit value wipes the second digit of the value shown before.
void show_slider_value(int s) {
    use_editor_text();
    toolkit::text_printf(110, i16(10 * s + 7), nullptr, "%-2i", slider_value(s));
}

void store_edited_entry() {
    toolkit::set_rgb(state.edit_entry, state.edit_red, state.edit_green, state.edit_blue, palette());
}

// A short palette file leaves components above the sliders' range; the sliders show them
// at their end.
void read_edited_entry() {
    for (int s = 1; s <= 3; ++s)
        slider_value(s) = i16(std::min<int>(palette()[component_at(state.edit_entry, s - 1)], max_component));
}

void draw_slider(int s) {
    toolkit::set_color(1);
    toolkit::draw_line(knob_origin, i16(track_y(s)), 99, i16(track_y(s)));
    draw_icon(21, slider_top(s), icon_decrease);
    draw_icon(99, slider_top(s), icon_increase);
    draw_knob(s);
}

void draw_editor() {
    state.status = status_waiting;
    read_edited_entry();
    toolkit::mouse_hide();
    toolkit::set_color(0);
    toolkit::fill_bar(1, 1, 130, 130);
    confine_to_editor();
    toolkit::set_color(static_cast<std::uint8_t>(state.edit_entry));
    toolkit::fill_bar(20, 2, 108, 14);
    // Blend is drawn after Copy: Copy's blank right-hand column lies under Blend's left edge.
    draw_icon(25, 60, icon_set);
    draw_icon(40, 60, icon_copy);
    draw_icon(55, 60, icon_blend);
    draw_icon(79, 60, icon_load);
    draw_icon(94, 60, icon_save);
    for (int s = 1; s <= 3; ++s) draw_slider(s);
    use_editor_text();
    toolkit::text_out(10, 17, "R", nullptr);
    toolkit::text_out(10, 27, "G", nullptr);
    toolkit::text_out(10, 37, "B", nullptr);
    toolkit::text_out(10, 80, "Set", nullptr);
    for (int s = 1; s <= 3; ++s) toolkit::text_printf(110, i16(10 * s + 7), nullptr, "%i", slider_value(s));
    toolkit::text_printf(42, 80, nullptr, "%i", state.edit_entry);
    draw_icon(50, 110, icon_done);
    toolkit::mouse_show();
}

// One step of an arrow button; held down, it steps again at every poll.
void step_slider(int s, int delta) {
    toolkit::mouse_hide();
    remove_knob(s);
    std::int16_t& value = slider_value(s);
    value = i16(std::clamp(value + delta, 0, max_component));
    draw_knob(s);
    store_edited_entry();
    show_slider_value(s);
    load_hardware_palette();
    toolkit::delay_ms(static_cast<std::uint16_t>(state.repeat_delay));
    state.repeat_delay = i16(std::max(state.repeat_delay - 1, 0));
    toolkit::mouse_show();
}

// Only the palette array follows the drag; the hardware palette is written once, at the
// release, so the screen changes colour then.
void drag_knob(int s) {
    const int row = 10 * s + 8;
    toolkit::mouse_set_bounds(knob_origin, i16(row), knob_origin + max_component, i16(row));
    toolkit::mouse_hide();
    do {
        poll();
        remove_knob(s);
        slider_value(s) = i16(std::clamp(mouse().mouse_x - knob_origin, 0, max_component));
        draw_knob(s);
        store_edited_entry();
        show_slider_value(s);
    } while (mouse().mouse_buttons != 0);
    load_hardware_palette();
    confine_to_editor();
    toolkit::mouse_show();
}

void clear_message_area() {
    toolkit::set_color(0);
    toolkit::fill_bar(1, 80, 130, 109);
}

void show_message(int y, const char* label, int number_x) {
    use_editor_text();
    toolkit::text_out(10, i16(y), label, nullptr);
    toolkit::text_printf(i16(number_x), i16(y), nullptr, "%i", state.edit_entry);
}

void press_set() {
    toolkit::mouse_hide();
    clear_message_area();
    show_message(80, "Set", 42);
    toolkit::mouse_show();
    toolkit::mouse_wait_release();
    const std::int16_t picked = pick_color(42, 80);
    if (picked >= 0) state.edit_entry = picked;
    state.status = status_redraw;
}

// Blend and Copy: two picks; the second is the entry that changes last and the one the
// editor goes on with.
void press_pair(const char* label, void (*apply)(std::int16_t, std::int16_t)) {
    state.status = status_redraw;
    toolkit::mouse_hide();
    clear_message_area();
    show_message(80, label, 58);
    toolkit::mouse_wait_release();
    toolkit::mouse_show();
    const std::int16_t first = pick_color(58, 80);
    if (first < 0) return;
    toolkit::mouse_wait_release();
    toolkit::mouse_hide();
    show_message(89, "to", 58);
    toolkit::mouse_show();
    const std::int16_t last = pick_color(58, 89);
    if (last < 0) return;
    apply(first, last);
    state.edit_entry = last;
}

// The file selector covers the whole screen; the screen under it is kept in back_screen.
std::optional<std::string> choose_palette_file(const char* title) {
    toolkit::set_clip(0, 0, 319, 199);
    save_screen();
    toolkit::mouse_hide();
    toolkit::mouse_set_bounds(0, 0, 319, 199);
    auto name = toolkit::file_select(title, "*.pal");
    confine_to_editor();
    toolkit::mouse_show();
    state.status = status_redraw;
    return name;
}

// The press that chose a file in the selector's list would otherwise land on the editor's
// buttons under it (a slider's increase button, Load or Save) at the next poll.
void put_screen_back() {
    toolkit::mouse_hide();
    restore_screen();
    toolkit::mouse_show();
    toolkit::mouse_wait_release();
}

// A file that cannot be read leaves the palette as it was.
void press_load() {
    const auto name = choose_palette_file("Load palette");
    const bool loaded = name && toolkit::load_palette_file(*name, palette());
    if (loaded) {
        reset_ui_greys(palette());
        load_hardware_palette();
        note_palette_kept();
    }
    put_screen_back();
    if (name && !loaded) beep_refusal();
}

void press_save() {
    const auto name = choose_palette_file("Save palette");
    const bool failed = name && !toolkit::save_palette_file(*name, palette());
    if (name && !failed) note_palette_kept();
    put_screen_back();
    if (failed) beep_refusal();
}

// The areas do not overlap, so at most one acts on a press. They are tested at the
// position of the poll: a pick or the file selector moves the pointer, and the place it
// leaves it must not count as a second press.
void press_at(int x, int y) {
    for (int s = 1; s <= 3; ++s) {
        const int top = 10 * s + 7;
        const int bottom = 10 * s + 14;
        const int knob = slider_value(s) + knob_origin;
        if (inside(x, y, 22, top, 29, bottom))
            step_slider(s, -1);
        else if (inside(x, y, 100, top, 108, bottom))
            step_slider(s, +1);
        else if (inside(x, y, knob + 1, top, knob + 4, bottom))
            drag_knob(s);
    }
    if (inside(x, y, 26, 61, 39, 74))
        press_set();
    else if (inside(x, y, 56, 61, 77, 74))
        press_pair("Blend", blend_colors);
    else if (inside(x, y, 41, 61, 55, 74))
        press_pair("Copy", copy_color);
    else if (inside(x, y, 80, 61, 93, 74))
        press_load();
    else if (inside(x, y, 95, 61, 108, 74))
        press_save();
    else if (inside(x, y, 51, 111, 69, 124))
        state.status = status_close;
}

// Each press that changes the palette (a held arrow, a knob drag, a set, blend, copy or
// load) is its own step to undo, ended at its release or when it asks for a redraw.
void wait_for_input() {
    bool pressed = false;
    while (state.status == status_waiting) {
        poll();
        if (mouse().mouse_buttons == 0) {
            state.repeat_delay = initial_repeat_delay;
            if (pressed) mark_undo_step();
            pressed = false;
        }
        if (mouse().mouse_buttons == left_button) {
            press_at(mouse().mouse_x, mouse().mouse_y);
            pressed = true;
        }
    }
    mark_undo_step();
}

}  // namespace

void blend_colors(std::int16_t first, std::int16_t last) {
    if (!is_entry(first) || !is_entry(last)) return;
    if (first > last) std::swap(first, last);
    toolkit::Palette& p = palette();
    // The divisor counts both ends, and the steps add up in 32-bit floats: the ramp stops
    // short of `last`, and its values are those of the float arithmetic, not of exact ones.
    const auto entries = static_cast<float>(last - first + 1);
    std::array<float, 3> step{};
    for (int k = 0; k < 3; ++k)
        step[std::size_t(k)] = static_cast<float>(p[component_at(last, k)] - p[component_at(first, k)]) / entries;
    std::array<float, 3> accumulated = step;
    for (int i = first + 1; i < last; ++i) {
        std::array<std::int16_t, 3> rgb{};
        // The sum itself is exact (a double holds it); the cast truncates toward zero.
        for (int k = 0; k < 3; ++k)
            rgb[std::size_t(k)] =
                i16(static_cast<int>(static_cast<double>(p[component_at(first, k)]) + accumulated[std::size_t(k)]));
        toolkit::set_rgb(i16(i), rgb[0], rgb[1], rgb[2], p);
        for (int k = 0; k < 3; ++k) accumulated[std::size_t(k)] += step[std::size_t(k)];
    }
    load_hardware_palette();
}

void copy_color(std::int16_t from, std::int16_t to) {
    if (!is_entry(from) || !is_entry(to)) return;
    toolkit::Palette& p = palette();
    std::copy_n(p.begin() + std::ptrdiff_t(component_at(from, 0)), 3, p.begin() + std::ptrdiff_t(component_at(to, 0)));
    load_hardware_palette();
}

void palette_editor() {
    state = PaletteEditorState{};
    state.edit_entry = editor().pen_color;
    toolkit::mouse_wait_release();
    do {
        draw_editor();
        wait_for_input();
    } while (state.status == status_redraw);
    toolkit::mouse_hide();
    redraw_canvas();
    toolkit::mouse_set_bounds(0, 0, 319, 199);
    toolkit::mouse_show();
    // A one-shot action: the press on Done must not reach the canvas under it.
    toolkit::mouse_wait_release();
}

}  // namespace app
