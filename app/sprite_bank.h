#pragma once
// The bank on screen and its commands: the three thumbnails and the slot number, the slot
// row (arrows, slider knob, store, fetch), trim, delete all, delete and insert slot, and
// loading and saving the bank as a sprite file.
#include <cstdint>
#include <string>

#include "formats/byte_reader.h"

namespace app {

// The three thumbnails around the current slot and the slot number.
void draw_thumbnails();
// Puts the slider knob where the current slot says; redrawn only when it moves.
void move_knob();

// The slot arrows: +1 next, -1 previous. The left button steps once per click; any other
// button steps again on every poll while it is held.
void step_slot(int step);
// Follows the knob while a button is held; reaches slots 1, 10, 20, ..., 1000.
void drag_slider_knob();
// Stores the framed part of the work sprite in the current slot, again on every poll.
void store_slot();
// Makes the current slot's sprite the work sprite; an empty slot does nothing.
void fetch_slot();

// Cuts the empty rows and columns below and right of slot s's sprite, keeping the part from
// the frame's top-left corner, which it leaves where it is even when the trimmed edges lie
// before it (order_frame_corners then puts the frame in order); the work sprite and the
// frame are left holding the result. An empty slot, a sprite without a non-zero pixel and one larger than the 64 x 64 work
// sprite are left unchanged.
void trim_slot(std::int16_t slot);
// Tool 15, after a question: the left button trims the current slot, the right all slots.
void trim_sprites();
// Tool 17, after a question: empties the bank.
void delete_all_sprites();
// Tool 19: every later sprite moves down one slot.
void delete_slot();
// Tool 20: every sprite from the current slot moves up one slot, unless the last slot is
// occupied.
void insert_slot();
// Tool 21: the bank and the palette from a sprite file; a file that is not one (or cannot
// be read) changes nothing and beeps.
void load_sprite_bank();
// Tool 22: the bank and the palette to a sprite file; a write that fails beeps and leaves
// an existing file whole.
void save_sprite_bank();
// Tool 21's load without the file selector, for a file named on the command line: the
// same rules, no beep; what the reader said.
formats::ReadStatus open_sprite_bank(const std::string& name);

}  // namespace app
