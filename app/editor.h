#pragma once
// The editor's own state: the command-line settings, the selected tool, the colours of the
// press being handled, the two full-screen Blocks and the swatches.
#include <array>
#include <cstdint>

#include "toolkit/block.h"

namespace app {

// Tool numbers: the icon in column c and row r of the tool panel is tool c + 6 r.
enum Tool : std::int16_t {
    tool_pencil = 0,
    tool_line = 1,
    tool_rectangle = 2,
    tool_filled_rectangle = 3,
    tool_circle = 4,
    tool_filled_circle = 5,
    tool_spray = 6,
    tool_fill = 7,
    tool_grab_brush = 8,
    tool_stamp_brush = 9,
    tool_replace_color = 10,
    tool_pick_color = 11,
    tool_rotate = 12,
    tool_mirror = 13,
    tool_flip = 14,
    tool_trim = 15,
    tool_animation = 16,
    tool_delete_all = 17,
    tool_clear = 18,
    tool_delete_slot = 19,
    tool_insert_slot = 20,
    tool_load_sprites = 21,
    tool_save_sprites = 22,
    tool_quit = 23,
    tool_undo = 24,
    tool_picture_menu = 25,
    tool_grab_from_picture = 26,
    tool_stamp_on_picture = 27,
    tool_stretch_on_picture = 28,
    tool_clear_picture = 29,
};

struct EditorState {
    std::int16_t poll_delay = 1;
    std::int16_t keep_loaded_ui_colors = 0;
    std::int16_t no_picture_screen = 0;
    std::int16_t current_tool = tool_pencil;
    std::uint8_t left_color = 1;
    std::uint8_t right_color = 0;
    std::uint8_t pen_color = 1;
    toolkit::BlockPtr back_screen;
    toolkit::BlockPtr picture_screen;
    std::array<std::int16_t, 7> swatches{0, 1, 2, 3, 4, 5, 6};
};

EditorState& editor();
void reset_editor();

// Mouse buttons as the editor tests them: whole values.
inline constexpr std::int16_t left_button = 1;
inline constexpr std::int16_t right_button = 2;

// One poll of every interactive loop: read the mouse, then sleep the poll delay; an
// autosave that is due is written then.
void poll();
// Polls until a button is held.
void poll_until_press();
// For a loop with nothing to do until the next input: a platform in real time may sleep
// until then, or until the next autosave is due. Nothing on the screen changes meanwhile.
void idle_until_input();

// The low, long beep of a refusal: a copy whose ranges meet, a file that could not be read
// or written (200 Hz for 200 ms), unlike the short high beeps of the tool panel and boxes.
void beep_refusal();

// Copy the whole visible screen into back_screen and back. The caller has hidden the
// pointer and has the full-screen clip window.
void save_screen();
void restore_screen();

}  // namespace app
