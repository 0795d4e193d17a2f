/*
 * Holds the editor's single EditorState and the poll that every interactive loop uses. A poll
 * reads the mouse, sleeps poll_delay milliseconds and writes any autosave that is due.
 * poll_until_press idles between polls until a button is down.
 */
#include "app/editor.h"

#include "app/unsaved_work.h"
#include "app/work_sprite.h"
#include "toolkit/input.h"
#include "toolkit/platform.h"
#include "toolkit/video.h"

namespace app {

namespace {
EditorState state;
}

EditorState& editor() { return state; }

void reset_editor() { state = EditorState{}; }

void poll() {
    toolkit::mouse_poll();
    toolkit::delay_ms(static_cast<std::uint16_t>(state.poll_delay));
    autosave_if_due();
}

void idle_until_input() { toolkit::platform().wait_for_input(ms_until_autosave()); }

void poll_until_press() {
    // The first poll runs before the first test, so a button already held returns after one poll.
    for (poll(); toolkit::mouse().mouse_buttons == 0; poll()) idle_until_input();
}

void beep_refusal() { toolkit::beep(200, 200); }

void save_screen() {
    toolkit::copy_region(0, 0, 319, 199, nullptr, 0, 0, state.back_screen.get());
    // The brush images cached in back_screen are gone.
    work_sprite().brush_rendered = false;
}

// Copies back_screen onto the visible screen; it shows what the last save_screen stored.
void restore_screen() { toolkit::copy_region(0, 0, 319, 199, state.back_screen.get(), 0, 0, nullptr); }

}  // namespace app
