/*
 * Chooses the left and right colours and the swatches' colours. A press on the grid, the swap icon
 * or a swatch changes the colours in editor() and redraws the matching colour box. A right press
 * on a swatch runs pick_color instead, which previews each hovered colour until a press ends it
 * and then sets the swatch.
 */
#include "app/colors.h"

#include "app/editor.h"
#include "toolkit/input.h"
#include "toolkit/shapes.h"
#include "toolkit/text.h"
#include "toolkit/video.h"

namespace app {

namespace {

using toolkit::mouse;

// Swatch i fills columns 135 + 12i to 145 + 12i; swatch 2, say, covers 159 to 169.
void fill_swatch_field(int index, std::uint8_t color) {
    toolkit::set_color(color);
    toolkit::fill_bar(static_cast<std::int16_t>(135 + 12 * index), 105, static_cast<std::int16_t>(145 + 12 * index),
                      114);
}

// While picking for a swatch, the right colour box and the swatch show the hovered colour.
void preview_for_swatch(int index, std::uint8_t color) {
    EditorState& e = editor();
    // right_color is swapped only for the redraw, so the hover shows without changing the chosen
    // colour.
    const std::uint8_t kept = e.right_color;
    e.right_color = color;
    show_color_box(2);
    e.right_color = kept;
    toolkit::mouse_hide();
    fill_swatch_field(index, color);
    toolkit::mouse_show();
}

void preview_for_palette_editor(std::int16_t x, std::int16_t y, int color) {
    toolkit::mouse_hide();
    toolkit::text_printf(x, y, nullptr, "%-3i", color);
    toolkit::set_color(static_cast<std::uint8_t>(color));
    toolkit::fill_bar(20, 2, 108, 14);
    toolkit::mouse_show();
}

}  // namespace

// Cells are 4 pixels square, 28 to a row, starting at (2, 133): (10, 141) is row 2, column 2,
// colour 58.
int grid_color_at(int x, int y) { return 28 * ((y - 133) / 4) + (x - 2) / 4; }

void show_color_box(std::int16_t which) {
    const EditorState& e = editor();
    const bool left = which == 1;
    toolkit::mouse_hide();
    toolkit::set_color(left ? e.left_color : e.right_color);
    if (left)
        toolkit::fill_bar(3, 173, 31, 191);
    else
        toolkit::fill_bar(84, 173, 112, 191);
    toolkit::set_text_fg(1);
    toolkit::set_text_bg(0);
    toolkit::set_text_style(2);
    toolkit::text_printf(left ? 5 : 86, 178, nullptr, "%i", left ? e.left_color : e.right_color);
    toolkit::mouse_show();
}

std::int16_t pick_color(std::int16_t x, std::int16_t y) {
    // With the pointer held to the grid, the result runs from 0 to 28 * 8 + 27 = 251.
    toolkit::mouse_set_bounds(2, 133, 113, 168);
    int color = 0;
    for (;;) {
        const int last_x = mouse().mouse_x;
        const int last_y = mouse().mouse_y;
        poll();
        // Nothing is redrawn until the pointer moves or a button goes down.
        if (mouse().mouse_x == last_x && mouse().mouse_y == last_y && mouse().mouse_buttons == 0) continue;
        color = grid_color_at(mouse().mouse_x, mouse().mouse_y);
        if (x >= 0)
            preview_for_palette_editor(x, y, color);
        else
            preview_for_swatch(-x - 1, static_cast<std::uint8_t>(color));
        if (mouse().mouse_buttons != 0) break;
    }
    toolkit::mouse_set_bounds(0, 0, 319, 199);
    return static_cast<std::int16_t>(mouse().mouse_buttons == left_button ? color : -1);
}

void press_palette_grid() {
    EditorState& e = editor();
    const auto color = static_cast<std::uint8_t>(grid_color_at(mouse().mouse_x, mouse().mouse_y));
    if (mouse().mouse_buttons == left_button)
        e.left_color = color;
    else
        e.right_color = color;
    // The button state serves as which, so the left box is redrawn only when it equals 1.
    show_color_box(mouse().mouse_buttons);
}

void press_swap() {
    EditorState& e = editor();
    std::swap(e.left_color, e.right_color);
    show_color_box(1);
    show_color_box(2);
    toolkit::mouse_wait_release();
}

void draw_swatch_field(int index) {
    toolkit::mouse_hide();
    fill_swatch_field(index, static_cast<std::uint8_t>(editor().swatches[std::size_t(index)]));
    toolkit::mouse_show();
}

void press_swatch(int index) {
    EditorState& e = editor();
    if (mouse().mouse_buttons == right_button) {
        // Without waiting, the press that opened the picker would end it at once.
        toolkit::mouse_wait_release();
        const std::int16_t picked = pick_color(static_cast<std::int16_t>(-(index + 1)), 80);
        if (picked >= 0) e.swatches[std::size_t(index)] = picked;
        draw_swatch_field(index);
        // The picker left the right box showing the last hovered colour.
        show_color_box(2);
    } else if (mouse().mouse_buttons == left_button) {
        e.left_color = static_cast<std::uint8_t>(e.swatches[std::size_t(index)]);
        show_color_box(1);
    }
}

}  // namespace app
