/*
 * Composes the editor screen in a fixed order. Frame, canvas, frame-size buttons, slot row, shift
 * arrows, palette grid, tool icons and colour panel go onto the current surface first. Then the
 * icon slots are freed, and the tool highlight, swatches and size labels go onto back_screen.
 * Icons must be blitted before free_icon_slots runs. The tool cells use one grid formula in both
 * the panel and draw_tool_highlight.
 */
#include "app/layout.h"

#include <array>

#include "app/bank.h"
#include "app/colors.h"
#include "app/editor.h"
#include "app/icons.h"
#include "app/work_sprite.h"
#include "toolkit/shapes.h"
#include "toolkit/text.h"
#include "toolkit/video.h"

namespace app {

namespace {

using toolkit::bevel_box;
using toolkit::draw_arrow;
using toolkit::draw_line;
using toolkit::draw_rect;
using toolkit::fill_bar;
using toolkit::set_color;

// Which slot of "sprite.bin" holds the icon of each tool.
constexpr std::array<int, 30> tool_icon_slots{2,  3,  4,  5,  6,  7,  16, 18, 14, 15, 11, 39, 17, 37, 38,
                                              36, 34, 35, 1,  12, 13, 8,  9,  10, 33, 28, 29, 30, 31, 32};
constexpr int swap_icon_slot = 19;

using toolkit::i16;

// main_loop maps presses on rows 69..77 at x 236..265 and 270..299 to frame drag 1 and 2.
void draw_corner_buttons() {
    bevel_box(235, 69, 266, 79);
    bevel_box(269, 69, 300, 79);
    draw_line(245, 70, 257, 70);
    draw_line(245, 70, 245, 76);
    draw_line(278, 76, 290, 76);
    draw_line(290, 76, 290, 70);
}

void draw_thumbnail_outlines() {
    set_color(253);
    draw_rect(119, 132, 185, 198);
    draw_rect(185, 132, 251, 198);
    draw_rect(251, 132, 317, 198);
}

void draw_slot_row() {
    bevel_box(133, 119, 156, 129);
    bevel_box(160, 119, 183, 129);
    bevel_box(187, 118, 198, 129);
    set_color(0);
    fill_bar(199, 119, 303, 127);
    bevel_box(305, 118, 316, 129);
    set_color(255);
    draw_arrow(144, 121, 144, 128, 0, 4);
    draw_arrow(171, 127, 171, 120, 1, 4);
    draw_arrow(189, 124, 198, 124, 2, 4);
    draw_arrow(314, 124, 305, 124, 3, 4);
}

void draw_slider_knob_at_start() {
    // main_loop finds the knob from slider_x, at columns slider_x+1 and +2, so this value must
    // match the drawn knob. The clip trims the icon to 4 x 9 pixels and is then reset to the whole
    // screen.
    bank().slider_x = 200;
    toolkit::set_clip(200, 119, 203, 127);
    toolkit::put_block(200, 119, ui_icon(6), 0);
    toolkit::set_clip(0, 0, 319, 199);
}

void draw_shift_buttons() {
    bevel_box(302, 3, 317, 19);
    bevel_box(302, 21, 309, 46);
    bevel_box(311, 21, 317, 46);
    bevel_box(302, 48, 317, 63);
    draw_arrow(309, 4, 309, 17, 0, 3);
    draw_arrow(309, 62, 309, 50, 1, 3);
    draw_arrow(303, 34, 307, 34, 2, 3);
    draw_arrow(315, 34, 311, 34, 3, 3);
}

void draw_thumbnail_insides() {
    set_color(0);
    fill_bar(120, 133, 184, 197);
    fill_bar(186, 133, 250, 197);
    fill_bar(252, 133, 316, 197);
}

void draw_palette_grid() {
    // Colour 28j+i outlines and fills the cell at column i, row j. Cells step by 4 but are 5 wide,
    // so neighbours share an edge. For example, i=2, j=1 is colour 30, outlined at
    // (10,137)-(14,141).
    for (int j = 0; j < 9; ++j)
        for (int i = 0; i < 28; ++i) {
            set_color(static_cast<std::uint8_t>(28 * j + i));
            draw_rect(i16(2 + 4 * i), i16(133 + 4 * j), i16(6 + 4 * i), i16(137 + 4 * j));
            fill_bar(i16(3 + 4 * i), i16(134 + 4 * j), i16(5 + 4 * i), i16(136 + 4 * j));
        }
}

void draw_tool_panel() {
    set_color(0);
    // Tool t sits in cell t%6, t/6, with its icon one pixel inside, from slot tool_icon_slots[t].
    // For example, tool 7's icon goes to (149,25) from slot 18.
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 5; ++r) fill_bar(i16(133 + 15 * c), i16(4 + 20 * r), i16(148 + 15 * c), i16(20 + 20 * r));
    for (int tool = 0; tool < 30; ++tool)
        toolkit::put_block(i16(134 + 15 * (tool % 6)), i16(5 + 20 * (tool / 6)), icon_slot(tool_icon_slots[std::size_t(tool)]), 0);
}

void draw_color_panel() {
    toolkit::put_block(47, 171, icon_slot(swap_icon_slot), 1);
    set_color(255);
    draw_arrow(80, 175, 68, 175, 3, 4);
    draw_arrow(35, 175, 48, 175, 2, 4);
    bevel_box(2, 172, 32, 192);
    bevel_box(83, 172, 113, 192);
    show_color_box(1);
    show_color_box(2);
}

void draw_swatch_row() {
    EditorState& e = editor();
    set_color(0);
    fill_bar(133, 103, 220, 116);
    for (int i = 0; i < 7; ++i) {
        // This also resets the editor's seven swatches to colours 0..6. Swatch i is 14 columns
        // wide on a 12-column step, so neighbours overlap by two, as press_swatches expects.
        e.swatches[std::size_t(i)] = static_cast<std::int16_t>(i);
        set_color(253);
        draw_rect(i16(134 + 12 * i), 104, i16(147 + 12 * i), 115);
        set_color(static_cast<std::uint8_t>(i));
        fill_bar(i16(135 + 12 * i), 105, i16(146 + 12 * i), 114);
    }
}

void draw_size_display() {
    toolkit::set_text_fg(1);
    toolkit::set_text_bg(0);
    toolkit::set_text_style(0);
    toolkit::text_out(230, 85, "Width :", nullptr);
    toolkit::text_out(230, 93, "Height:", nullptr);
    toolkit::text_out(230, 101, "Slot #", nullptr);
    toolkit::set_text_style(2);
    toolkit::text_out(290, 85, "64", nullptr);
    toolkit::text_out(290, 93, "64", nullptr);
    toolkit::text_out(282, 101, "1 ", nullptr);
}

}  // namespace

// Colour 0 erases an outline, as select_tool does before moving it. For example, tool 13 is column
// 1, row 2, giving (148,44)-(163,60).
void draw_tool_highlight(std::int16_t tool, std::uint8_t color) {
    const int column = tool % 6;
    const int row = tool / 6;
    set_color(color);
    draw_rect(i16(133 + 15 * column), i16(4 + 20 * row), i16(148 + 15 * column), i16(20 + 20 * row));
}

void compose_screen() {
    EditorState& e = editor();
    toolkit::clear_surface(0);
    bevel_box(0, 0, 319, 199);
    redraw_canvas();
    set_color(1);
    draw_rect(235, 1, 300, 66);
    draw_corner_buttons();
    draw_thumbnail_outlines();
    draw_slot_row();
    draw_slider_knob_at_start();
    set_color(0);
    fill_bar(2, 2, 129, 129);
    fill_bar(236, 2, 299, 65);
    draw_shift_buttons();
    draw_thumbnail_insides();
    draw_palette_grid();

    // Slot 1 matches the "1" that draw_size_display prints. The canvas is drawn again once the
    // slot is set and the black fills are done.
    bank().current_slot = 1;
    redraw_canvas();
    draw_tool_panel();
    draw_color_panel();
    // The panels' icons are already drawn, so the slots can be freed; nothing below uses an icon.
    toolkit::use_screen();
    free_icon_slots();

    toolkit::set_surface(e.back_screen.get());
    draw_tool_highlight(e.current_tool, 253);
    set_color(253);
    draw_rect(268, 68, 301, 80);
    draw_swatch_row();
    draw_size_display();
    toolkit::use_screen();
}

}  // namespace app
