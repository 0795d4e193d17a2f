#include "app/main_loop.h"

#include <cstdint>

#include "app/animation.h"
#include "app/bank.h"
#include "app/colors.h"
#include "app/copy_sprites.h"
#include "app/dialogs.h"
#include "app/drawing_tools.h"
#include "app/editor.h"
#include "app/image_commands.h"
#include "app/layout.h"
#include "app/palette_editor.h"
#include "app/picture_screen.h"
#include "app/sprite_bank.h"
#include "app/text_menu.h"
#include "app/undo_history.h"
#include "app/unsaved_work.h"
#include "app/work_sprite.h"
#include "toolkit/input.h"
#include "toolkit/shapes.h"
#include "toolkit/video.h"

namespace app {

namespace {

using toolkit::mouse;

bool inside(int x, int y, int x1, int y1, int x2, int y2) { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }

bool picture_tools_enabled() { return editor().no_picture_screen == 0; }

// Canvas tools act on presses over the canvas; the press area reaches two pixels left of
// and above the canvas because there is no lower bound.
bool over_canvas() {
    const WorkSprite& w = work_sprite();
    return mouse().mouse_x - 2 < w.canvas_w && mouse().mouse_y - 2 < w.canvas_h;
}

void run_canvas_tool() {
    const std::int16_t tool = editor().current_tool;
    if (tool == tool_pencil) {
        paint_cell_under_pointer();
        return;
    }
    erase_frame_outline();
    run_drawing_tool(tool);
    draw_frame_outline();
}

// The shift column holds four arrow buttons; presses between them do nothing.
int shift_direction(int x, int y) {
    if (inside(x, y, 302, 3, 316, 18)) return 1;
    if (inside(x, y, 302, 49, 316, 63)) return 2;
    if (inside(x, y, 301, 21, 309, 46)) return 3;
    if (inside(x, y, 310, 21, 316, 46)) return 4;
    return 0;
}

void press_shift_button(int x, int y) {
    const int direction = shift_direction(x, y);
    if (direction == 0) return;
    toolkit::mouse_hide();
    erase_frame_outline();
    shift_image(direction);
    draw_frame_outline();
    toolkit::mouse_show();
}

// The screen regions outside the canvas, in the order they are tested; the first whose
// rectangle holds the pointer acts.
void press_screen_region(int x, int y) {
    const int slider_x = bank().slider_x;
    if (inside(x, y, 236, 2, 299, 65))
        drag_frame_corner();
    else if (inside(x, y, 53, 174, 63, 187))
        press_swap();
    else if (inside(x, y, 48, 191, 68, 196))
        palette_editor();
    else if (inside(x, y, 2, 133, 113, 168))
        press_palette_grid();
    else if (inside(x, y, 160, 119, 183, 129))
        store_slot();
    else if (inside(x, y, 305, 118, 316, 129))
        step_slot(+1);
    else if (inside(x, y, 187, 118, 198, 129))
        step_slot(-1);
    else if (inside(x, y, 133, 119, 156, 129))
        fetch_slot();
    else if (inside(x, y, slider_x + 1, 119, slider_x + 2, 127))
        drag_slider_knob();
    else if (inside(x, y, 302, 3, 316, 63))
        press_shift_button(x, y);
    else if (inside(x, y, 236, 69, 265, 77))
        set_frame_drag(1);
    else if (inside(x, y, 270, 69, 299, 77))
        set_frame_drag(2);
}

// Neighbouring swatches share two columns; a press there reaches both, left one first.
// Each swatch tests the pointer as it is now: the picker of a right press leaves it on
// the palette grid, so the right-hand neighbour is not reached.
void press_swatches() {
    for (int i = 0; i < 7; ++i) {
        const auto& m = mouse();
        if (m.mouse_buttons != 0 && m.mouse_y >= 104 && m.mouse_y <= 115 && m.mouse_x >= 134 + 12 * i &&
            m.mouse_x <= 147 + 12 * i)
            press_swatch(i);
    }
}

// The row of the tool panel under y; -1 in the gaps between rows.
int tool_row(int y) {
    if (y < 20) return 0;
    for (int row = 1; row < 5; ++row)
        if (y > 4 + 20 * row && y < 20 + 20 * row) return row;
    return -1;
}

int tool_column(int x) {
    for (int column = 0; column < 6; ++column)
        if (x > 134 + 15 * column && x < 146 + 15 * column) return column;
    return -1;
}

void run_picture_command(std::int16_t tool) {
    switch (tool) {
    case tool_picture_menu:
        picture_menu();
        break;
    case tool_grab_from_picture:
        erase_frame_outline();
        grab_from_picture();
        sync_from_preview();
        draw_frame_outline();
        redraw_canvas();
        toolkit::mouse_hide();
        draw_frame_size();
        toolkit::mouse_show();
        return;
    case tool_stamp_on_picture:
        stamp_on_picture();
        break;
    case tool_stretch_on_picture:
        stretch_on_picture();
        break;
    default:
        clear_picture();
        break;
    }
    draw_frame_outline();
}

// The image transforms draw into the preview; the work image follows it.
void run_image_command(void (*transform)()) {
    transform();
    sync_from_preview();
    draw_frame_outline();
}

// Runs a command after the selection has gone back to the previous tool.
void run_panel_command(std::int16_t tool) {
    switch (tool) {
    case tool_rotate:
        run_image_command(rotate_image);
        break;
    case tool_mirror:
        run_image_command(mirror_image);
        break;
    case tool_flip:
        run_image_command(flip_image);
        break;
    case tool_trim:
        trim_sprites();
        break;
    case tool_animation:
        animation_dialog();
        break;
    case tool_delete_all:
        delete_all_sprites();
        break;
    case tool_delete_slot:
        delete_slot();
        draw_thumbnails();
        break;
    case tool_insert_slot:
        insert_slot();
        draw_thumbnails();
        break;
    case tool_load_sprites:
        load_sprite_bank();
        break;
    case tool_save_sprites:
        save_sprite_bank();
        break;
    case tool_undo:
        restore_undo();
        break;
    default:
        run_picture_command(tool);
        break;
    }
}

// Commands give the selection back to the tool chosen before them; clear runs first.
void run_command(std::int16_t previous) {
    EditorState& e = editor();
    const std::int16_t tool = e.current_tool;
    const bool picture_tool = tool >= tool_picture_menu && tool <= tool_clear_picture;
    if (tool < tool_rotate || tool == tool_quit || (picture_tool && !picture_tools_enabled())) return;
    if (tool == tool_clear) {
        clear_image();
        e.current_tool = previous;
        draw_frame_outline();
        return;
    }
    e.current_tool = previous;
    run_panel_command(tool);
}

void select_tool(int x, int y) {
    EditorState& e = editor();
    toolkit::mouse_hide();
    draw_tool_highlight(e.current_tool, 0);
    const std::int16_t previous = e.current_tool;
    const int column = tool_column(x);
    const int row = tool_row(y);
    if (column >= 0 && row >= 0) {
        e.current_tool = static_cast<std::int16_t>(column + 6 * row);
        if (e.current_tool != tool_undo) save_undo();
    }
    if (e.current_tool != previous) toolkit::beep(550, 5);
    if (e.current_tool != previous) run_command(previous);
    draw_tool_highlight(e.current_tool, 253);
    toolkit::mouse_show();
    toolkit::mouse_wait_release();
}

// The dialogs show the pointer while they run and hide it before they return.
void run_covering_dialog(void (*dialog)()) {
    toolkit::mouse_hide();
    save_screen();
    dialog();
    restore_screen();
    draw_thumbnails();
    toolkit::mouse_show();
    toolkit::mouse_wait_release();
}

// Control letters as the keyboard types them: the letter's number in the alphabet.
constexpr std::uint8_t ctrl_y = 25;
constexpr std::uint8_t ctrl_z = 26;

void keyboard_command() {
    std::uint8_t key = toolkit::read_key();
    if (key >= 'a' && key <= 'z') key = static_cast<std::uint8_t>(key - 'a' + 'A');
    switch (key) {
    case ctrl_z:
        if (toolkit::shift_held())
            redo_step();
        else
            undo_step();
        break;
    case ctrl_y:
        redo_step();
        break;
    case 'C':
        run_covering_dialog(copy_sprites_dialog);
        break;
    case 'T':
        run_covering_dialog(text_menu);
        break;
    case 'D':
        run_shell();
        break;
    case 'M':
        free_memory_screen();
        break;
    case 0:
        if (toolkit::read_key() == 59) {
            title_screen();
            help_screen();
        }
        break;
    default:
        break;
    }
}

}  // namespace

void dispatch_click() {
    EditorState& e = editor();
    const int x = mouse().mouse_x;
    const int y = mouse().mouse_y;
    if (mouse().mouse_buttons == left_button) e.pen_color = e.left_color;
    if (mouse().mouse_buttons == right_button) e.pen_color = e.right_color;

    if (over_canvas())
        run_canvas_tool();
    else
        press_screen_region(x, y);
    // A one-shot action above has waited for the release; then nothing below acts.
    press_swatches();
    if (mouse().mouse_buttons != 0 && y > 5 && y < 100 && x > 134 && x < 230) select_tool(x, y);
}

void main_loop() {
    EditorState& e = editor();
    // The press that closed the title box is not a command.
    do poll();
    while (mouse().mouse_buttons != 0);
    start_undo_history();
    // A press, and everything it changed, ends as one step when the buttons are let go:
    // a whole stroke or a held shift is one step to undo.
    bool pressed = false;
    do {
        poll();
        if (mouse().mouse_buttons != 0) {
            dispatch_click();
            pressed = true;
        }
        if (pressed && mouse().mouse_buttons == 0) {
            mark_undo_step();
            pressed = false;
        }
        if (toolkit::key_pressed()) {
            keyboard_command();
            mark_undo_step();
        }
        if (e.current_tool != tool_quit && mouse().mouse_buttons == 0) idle_until_input();
    } while (e.current_tool != tool_quit);
    keep_unsaved_work();
    formats::free_sprites(bank().sprites);
}

}  // namespace app
