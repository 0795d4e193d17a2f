#pragma once
// Unsaved work is kept. The bank, the palette, the picture and the work sprite are compared
// with what they were when last loaded, saved or present at start. At every ending but a
// fatal start-up failure the parts that differ go into a new recovery folder; while any
// differ, an autosave folder is refreshed at most once a minute, so that a power cut loses
// at most a minute. `brimlo --recover` starts with the newest of those folders loaded.
//
// A folder holds, of what changed: bank.spr (the bank with its palette), picture.pcx (the
// picture with the palette) and work.spr (slot 1 holds the whole 64 x 64 work sprite).
#include <cstdint>

namespace app {

// At start-up, once the editor screen is shown: what the editor holds counts as kept, and
// endings from outside the loop (toolkit/platform/ending.h) keep the work too. With
// `recover`, the newest recovery or autosave folder is loaded first (recover_newest_work).
void start_keeping_work(bool recover);

// What was just loaded from or saved to a file, or fetched from or stored into a slot,
// counts as kept.
void note_bank_kept();         // the bank and its palette: a sprite file
void note_palette_kept();      // a palette file, or the palette a picture file brought
void note_picture_kept();      // a picture file
void note_work_sprite_kept();  // the current slot

// The ending: the parts that changed go into a new recovery folder, named in one line on
// standard error, and this run's autosave folder is removed. Runs once; later calls (an
// ending signal during the shutdown after the quit tool) do nothing.
void keep_unsaved_work();

// At every poll: refreshes the autosave folder when a minute has passed since the last
// look. The milliseconds until the next look, for loops that sleep until input.
void autosave_if_due();
std::uint32_t ms_until_autosave();

// --recover: loads the newest recovery or autosave folder, and says which on standard
// error. What it brings counts as unsaved until it is saved, except a palette that only a
// picture or the work sprite brought (the user's own files hold that one).
void recover_newest_work();

}  // namespace app
