#include "app/animation.h"

#include <algorithm>

#include "app/bank.h"
#include "app/editor.h"
#include "app/icons.h"
#include "app/work_sprite.h"
#include "toolkit/input.h"
#include "toolkit/shapes.h"
#include "toolkit/text.h"
#include "toolkit/video.h"

namespace app {

namespace {

AnimationState state;

// The dialog's three rows: the edited entry, then its sprite and its delay.
enum Row { entry_row = 1, sprite_row = 2, delay_row = 3 };
constexpr int row_count = 3;

// The frame is shown at actual size with its top-left here; only this area of the screen
// changes while the animation plays.
constexpr std::int16_t frame_left = 35;
constexpr std::int16_t frame_top = 60;
constexpr std::int16_t frame_right = 98;
constexpr std::int16_t frame_bottom = 124;

struct Dialog {
    std::int16_t values[row_count + 1]{};  // indexed by Row
};

using toolkit::i16;

// Top of row j's label and value; its step buttons are drawn one pixel higher.
std::int16_t row_y(int j) { return i16(10 * j + 7); }

bool inside(int x, int y, int x1, int y1, int x2, int y2) { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }

void use_dialog_text() {
    toolkit::set_text_fg(1);
    toolkit::set_text_bg(0);
    toolkit::set_text_style(0);
}

void load_entry(Dialog& d, int e) {
    d.values[entry_row] = i16(e);
    d.values[sprite_row] = state.anim_sprite[std::size_t(e)];
    d.values[delay_row] = state.anim_delay[std::size_t(e)];
}

void draw_bottom_bar() {
    toolkit::bevel_box(2, 110, 129, 124);
    use_dialog_text();
    toolkit::text_out(24, 114, "Animate", nullptr);
    toolkit::put_block(106, 110, ui_icon(7), 0);
}

void draw_dialog(const Dialog& d) {
    toolkit::bevel_box(2, 2, 129, 10);
    draw_bottom_bar();
    for (int j = 1; j <= row_count; ++j) {
        toolkit::put_block(70, i16(row_y(j) - 1), ui_icon(4), 0);
        toolkit::put_block(105, i16(row_y(j) - 1), ui_icon(5), 0);
    }
    use_dialog_text();
    toolkit::text_out(10, row_y(1), "  Slot:", nullptr);
    toolkit::text_out(10, row_y(2), "Sprite:", nullptr);
    toolkit::text_out(10, row_y(3), " Delay:", nullptr);
    toolkit::text_out(30, 3, "Clear All", nullptr);
    for (int j = 1; j <= row_count; ++j) toolkit::text_printf(80, row_y(j), nullptr, "%d", d.values[j]);
}

// After the edited entry changes, all three rows show the new entry.
void redraw_values(const Dialog& d) {
    use_dialog_text();
    for (int j = 1; j <= row_count; ++j) {
        toolkit::set_color(0);
        toolkit::fill_bar(80, row_y(j), 104, i16(row_y(j) + 8));
        toolkit::text_printf(80, row_y(j), nullptr, "%d", d.values[j]);
    }
}

void step_row(Dialog& d, int j, int step) {
    toolkit::mouse_hide();
    toolkit::set_color(0);
    toolkit::fill_bar(79, i16(row_y(j) - 1), 104, i16(row_y(j) + 8));
    const int highest = j == entry_row ? anim_entry_count : 255;
    const int value = std::clamp(d.values[j] + step, 0, highest);
    if (j == entry_row) {
        load_entry(d, std::max(value, 1));
        redraw_values(d);
    } else {
        d.values[j] = i16(value);
        const auto e = std::size_t(d.values[entry_row]);
        (j == sprite_row ? state.anim_sprite : state.anim_delay)[e] = i16(value);
        use_dialog_text();
        toolkit::text_printf(80, row_y(j), nullptr, "%d%s%s", value, value < 100 ? " " : "", value < 10 ? " " : "");
    }
    toolkit::mouse_show();
    toolkit::mouse_wait_release();
}

const toolkit::Block* sprite_in(int slot) {
    if (slot < 1 || slot > formats::sprite_slot_count) return nullptr;
    return bank().sprites[std::size_t(slot)].get();
}

// Composes entry k's frame off-screen and shows it in one copy, so it never flickers
// through black, then holds it for the entry's delay.
void show_frame(int k) {
    toolkit::set_color(0);
    toolkit::fill_bar(frame_left, frame_top, frame_right, frame_bottom);
    toolkit::put_block(frame_left, frame_top, sprite_in(state.anim_sprite[std::size_t(k)]), 0);
    toolkit::copy_region(frame_left, frame_top, frame_right, frame_bottom, editor().back_screen.get(), frame_left,
                         frame_top, nullptr);
    toolkit::delay_ms(static_cast<std::uint16_t>(10 * std::clamp<int>(state.anim_delay[std::size_t(k)], 0, 255)));
}

// Loops over the entries up to the first without a sprite while any button is held; the
// first pass and the pass after the last entry show nothing.
void play() {
    toolkit::mouse_hide();
    toolkit::set_color(0);
    toolkit::fill_bar(2, 64, 128, 128);
    toolkit::set_surface(editor().back_screen.get());
    // The frames overwrite the brush images cached in back_screen.
    work_sprite().brush_rendered = false;
    toolkit::fill_bar(3, 64, 128, 128);
    int k = -1;
    while (toolkit::mouse().mouse_buttons != 0) {
        poll();
        ++k;
        if (k == 0 || k > anim_entry_count || state.anim_sprite[std::size_t(k)] == 0) {
            k = 0;
            continue;
        }
        show_frame(k);
    }
    toolkit::use_screen();
    toolkit::set_color(0);
    toolkit::fill_bar(frame_left, frame_top, frame_right, i16(frame_bottom + 1));
    draw_bottom_bar();
    toolkit::mouse_show();
}

void clear_all(Dialog& d) {
    state = AnimationState{};
    load_entry(d, 1);
    toolkit::mouse_hide();
    redraw_values(d);
    toolkit::mouse_show();
}

void close_dialog() {
    toolkit::mouse_hide();
    toolkit::set_color(0);
    toolkit::fill_bar(1, 1, 130, 130);
    redraw_canvas();
    toolkit::mouse_set_bounds(0, 0, 319, 199);
    toolkit::mouse_show();
}

// One press: a step button, the "Animate" bar, "Clear All" or the close button (true).
bool press(Dialog& d, int x, int y, int buttons) {
    const int step = buttons == left_button ? 1 : 10;
    for (int j = 1; j <= row_count; ++j) {
        if (inside(x, y, 71, row_y(j), 78, row_y(j) + 7)) {
            step_row(d, j, -step);
            return false;
        }
        if (inside(x, y, 106, row_y(j), 113, row_y(j) + 7)) {
            step_row(d, j, step);
            return false;
        }
    }
    if (inside(x, y, 3, 111, 105, 124))
        play();
    else if (inside(x, y, 3, 3, 128, 10))
        clear_all(d);
    else
        return inside(x, y, 107, 111, 125, 124);
    return false;
}

}  // namespace

AnimationState& animation() { return state; }

void reset_animation() { state = AnimationState{}; }

void animation_dialog() {
    Dialog d;
    load_entry(d, 1);
    // The press that chose the tool is not a press in the dialog.
    toolkit::mouse_wait_release();
    toolkit::set_color(0);
    toolkit::fill_bar(1, 1, 130, 130);
    toolkit::mouse_set_bounds(1, 1, 130, 130);
    draw_dialog(d);
    toolkit::mouse_show();
    bool closed = false;
    while (!closed) {
        poll();
        const toolkit::MouseState& m = toolkit::mouse();
        if (m.mouse_buttons != 0) closed = press(d, m.mouse_x, m.mouse_y, m.mouse_buttons);
    }
    close_dialog();
}

}  // namespace app
