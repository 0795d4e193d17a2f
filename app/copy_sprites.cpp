/*
 * Copies a run of bank slots to another place in the bank, either through a modal dialog or
 * directly. The dialog's arrow buttons step copy_from, copy_to and copy_dest, and each step
 * redraws the lines that show them, until Copy or Abort ends it. Copy hands the settings to
 * copy_sprite_range, which refuses overlapping or out-of-range requests and replaces each
 * destination slot with a copy of its source. The settings live in one CopySettings that is kept
 * between openings.
 */
#include "app/copy_sprites.h"

#include <algorithm>

#include "app/bank.h"
#include "app/editor.h"
#include "toolkit/input.h"
#include "toolkit/shapes.h"
#include "toolkit/text.h"
#include "toolkit/video.h"

namespace app {

namespace {

CopySettings state;

// Palette entries 253 and 254 are among those that reset_ui_greys turns into interface greys.
constexpr std::uint8_t face_color = 254;
constexpr std::uint8_t text_color = 253;

struct Rect {
    std::int16_t left;
    std::int16_t top;
    std::int16_t right;
    std::int16_t bottom;

    bool holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// A button is pressed one pixel inside its box.
struct Button {
    Rect box;
    Rect press;
};

enum ButtonId { from_down, from_up, to_down, to_up, dest_down, dest_up, copy_button, abort_button, button_count };

// Listed in ButtonId's order, since press looks up this table by id.
constexpr Button buttons[button_count] = {
    {{110, 64, 125, 71}, {111, 65, 124, 70}},   {{110, 82, 125, 89}, {111, 83, 124, 88}},
    {{195, 64, 210, 71}, {196, 65, 209, 70}},   {{195, 82, 210, 89}, {196, 83, 209, 88}},
    {{147, 97, 172, 103}, {148, 98, 171, 102}}, {{147, 114, 172, 120}, {148, 115, 171, 119}},
    {{80, 130, 155, 145}, {81, 131, 154, 144}}, {{165, 130, 240, 145}, {166, 131, 239, 144}},
};

constexpr Rect dialog_box{75, 50, 245, 150};
constexpr Rect range_line{102, 73, 240, 81};
constexpr Rect dest_line{100, 105, 240, 113};

using toolkit::i16;

// The last destination slot: from 10, to 20 and dest 50 give 60.
std::int16_t dest_end(const CopySettings& s) { return i16(s.copy_dest + s.copy_to - s.copy_from); }

// True when the destination run overlaps the source: from 10, to 20, dest 15 meets (15 <= 20 and
// 25 >= 10); dest 21 does not.
bool ranges_meet(int from, int to, int dest) { return dest <= to && dest + to - from >= from; }

void fill(const Rect& r, std::uint8_t color) {
    toolkit::set_color(color);
    toolkit::fill_bar(r.left, r.top, r.right, r.bottom);
}

// The face shows through the letters' background, so the lines can be drawn again in place.
void use_dialog_text() {
    toolkit::set_text_fg(text_color);
    toolkit::set_text_bg(face_color);
    toolkit::set_text_style(2);
}

void draw_range_line() {
    use_dialog_text();
    toolkit::text_printf(range_line.left, range_line.top, nullptr, "%3i   to   %3i", state.copy_from, state.copy_to);
}

void draw_dest_line() {
    use_dialog_text();
    toolkit::text_printf(dest_line.left, dest_line.top, nullptr, "Dest: %i-%i", state.copy_dest, dest_end(state));
}

void draw_dialog() {
    toolkit::bevel_box(dialog_box.left, dialog_box.top, dialog_box.right, dialog_box.bottom);
    toolkit::mouse_set_bounds(dialog_box.left, dialog_box.top, dialog_box.right, dialog_box.bottom);
    for (const Button& b : buttons) toolkit::bevel_box(b.box.left, b.box.top, b.box.right, b.box.bottom);
    toolkit::set_color(text_color);
    use_dialog_text();
    toolkit::text_out(120, 53, "Copy sprites", nullptr);
    draw_range_line();
    draw_dest_line();
    toolkit::text_out(105, 134, "Copy", nullptr);
    toolkit::text_out(185, 134, "Abort", nullptr);
}

// Both lines show copy_from or copy_to; the destination line also shows the range's end.
void redraw_both_lines() {
    fill(range_line, face_color);
    fill(dest_line, face_color);
    draw_range_line();
    draw_dest_line();
}

void redraw_dest_line() {
    fill(dest_line, face_color);
    draw_dest_line();
}

// Refused ranges and copies that could not all be made sound alike.
void copy_with_settings() {
    if (!copy_sprite_range(state.copy_from, state.copy_to, state.copy_dest))
        beep_refusal();
}

// One press: steps a setting or ends the dialog (true).
bool press(int x, int y, int step) {
    CopySettings& s = state;
    const auto pressed = [x, y](ButtonId id) { return buttons[id].press.holds(x, y); };
    if (pressed(copy_button)) {
        copy_with_settings();
        return true;
    }
    if (pressed(abort_button)) return true;
    if (pressed(dest_down) || pressed(dest_up)) {
        const int dest = s.copy_dest + (pressed(dest_up) ? step : -step);
        // Only dest is clamped, so dest_end can still pass copy_last_slot.
        s.copy_dest = i16(std::clamp<int>(dest, 1, copy_last_slot));
        redraw_dest_line();
        return false;
    }
    // from_up stops at copy_to and to_down stops at copy_from, so from never passes to.
    if (pressed(from_down))
        s.copy_from = i16(std::max(s.copy_from - step, 1));
    else if (pressed(from_up))
        s.copy_from = i16(std::min<int>({s.copy_from + step, copy_last_slot, s.copy_to}));
    else if (pressed(to_down))
        s.copy_to = i16(std::max<int>({s.copy_to - step, 1, s.copy_from}));
    else if (pressed(to_up))
        s.copy_to = i16(std::min<int>(s.copy_to + step, copy_last_slot));
    else
        return false;
    // The destination line shows dest_end, which depends on from and to, so both lines change.
    redraw_both_lines();
    return false;
}

}  // namespace

CopySettings& copy_settings() { return state; }

void reset_copy_settings() { state = CopySettings{}; }

bool copy_sprite_range(std::int16_t from, std::int16_t to, std::int16_t dest) {
    // Out-of-range or reversed bounds are refused before anything changes.
    if (from < 1 || to > copy_last_slot || from > to || dest < 1 || dest > copy_last_slot) return false;
    // Overlap is refused, so no source slot is overwritten before it is read.
    if (ranges_meet(from, to, dest)) return false;
    formats::SpriteTable& sprites = bank().sprites;
    bool whole = true;
    for (int s = from; s <= to; ++s) {
        const int d = s - from + dest;
        // Slots past the dialog's range were never offered, so they keep their sprites.
        if (d > copy_last_slot) break;
        toolkit::BlockPtr& target = sprites[std::size_t(d)];
        // The target is emptied first, so an empty source leaves an empty destination.
        target.reset();
        const toolkit::Block* source = sprites[std::size_t(s)].get();
        if (!source) continue;
        target = toolkit::copy_block(*source);
        // A failed copy leaves the slot empty and makes the result false, but the loop goes on.
        whole = whole && target;
    }
    return whole;
}

void copy_sprites_dialog() {
    draw_dialog();
    toolkit::mouse_show();
    bool done = false;
    while (!done) {
        poll();
        const toolkit::MouseState& m = toolkit::mouse();
        if (m.mouse_buttons == 0) continue;
        toolkit::mouse_hide();
        // The left button steps a setting by 1, any other button by 10.
        done = press(m.mouse_x, m.mouse_y, m.mouse_buttons == left_button ? 1 : 10);
        toolkit::mouse_show();
        // Waiting for the release makes each press count as one step.
        toolkit::mouse_wait_release();
    }
    toolkit::mouse_set_bounds(0, 0, 319, 199);
    // The pointer is left hidden for the caller to show.
    toolkit::mouse_hide();
}

}  // namespace app
