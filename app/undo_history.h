#pragma once
// Undo and redo of many steps (Ctrl+Z, Ctrl+Y). The history keeps a copy of the user's work
// as it stood at the last mark: the bank's slots, the palette, the picture with the palette
// of the last picture file, and the work sprite with its frame. At each mark whatever
// differs from that copy becomes one step, which holds only the other version of the parts
// that changed; undo and redo swap those versions with the editor's and show the result.
// The one-step undo of the tool panel is the work sprite's own and is left alone.
#include <cstddef>

namespace app {

// The steps hold about this much memory at most; past it the oldest are dropped.
inline constexpr std::size_t undo_memory_limit = std::size_t{64} << 20;

// Takes the editor's present work as the state the history starts from, with no steps.
void start_undo_history();
// Ends a step: whatever changed since the last mark becomes one step, and the steps that
// could be redone are forgotten. A mark with nothing changed records nothing.
void mark_undo_step();
// Each first marks what is pending, then undoes or redoes one step and shows the restored
// work on the editor screen (which must be showing). False when there is no step to take.
bool undo_step();
bool redo_step();

// What the history holds now: the steps that can be undone and redone, and their memory.
std::size_t undo_steps_available();
std::size_t redo_steps_available();
std::size_t undo_memory_held();

}  // namespace app
