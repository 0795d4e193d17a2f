/*
 * Brings the editor up in a fixed order, runs main_loop, and takes it down again. The command-line
 * settings are copied into the editor state first. Then the toolkit, video and mouse start, and
 * the screens are grabbed as full-screen blocks. The screen is composed on the back screen and
 * dissolved onto the display only after the start palette is set. The memory and palette failures
 * switch to text mode before printing their message; every start-up failure returns 1.
 */
#include "app/startup.h"

#include "app/bank.h"
#include "app/data_files.h"
#include "app/dialogs.h"
#include "app/editor.h"
#include "app/icons.h"
#include "app/layout.h"
#include "app/main_loop.h"
#include "app/open_file.h"
#include "app/unsaved_work.h"
#include "toolkit/input.h"
#include "toolkit/palette.h"
#include "toolkit/platform.h"
#include "toolkit/shapes.h"
#include "toolkit/video.h"

namespace app {

namespace {

// It waits for a key so the message can be read, then gives exit status 1.
int refuse_without_mouse() {
    toolkit::Platform& p = toolkit::platform();
    p.console_out("2 button mouse not detected.  You need a mouse to use this program.\n");
    p.console_out("It must have at least two buttons!\n");
    p.console_out("Press any key\n");
    toolkit::read_key();
    return 1;
}

bool allocate_screens() {
    EditorState& e = editor();
    // Each screen is a 320 x 200 block grabbed from the display; a failed grab stops start-up.
    e.back_screen = toolkit::grab_block(0, 0, 319, 199);
    if (!e.back_screen) return false;
    // A non-zero no_picture_screen skips the picture screen, leaving it empty.
    if (e.no_picture_screen == 0) {
        e.picture_screen = toolkit::grab_block(0, 0, 319, 199);
        if (!e.picture_screen) return false;
        // This leaves the picture screen as the drawing surface; run_editor switches back to
        // back_screen.
        toolkit::set_surface(e.picture_screen.get());
        toolkit::clear_surface(0);
    }
    return true;
}

bool load_start_palette() {
    BankState& b = bank();
    if (!toolkit::load_palette_file(find_data_file("default.pal"), b.palette)) {
        toolkit::set_text_mode();
        toolkit::platform().console_out("\nCould not find palette file.\n");
        return false;
    }
    toolkit::set_palette(0, 255, b.palette.data());
    return true;
}

void shut_down() {
    EditorState& e = editor();
    toolkit::mouse_hide();
    toolkit::set_surface(e.back_screen.get());
    toolkit::clear_surface(0);
    toolkit::use_screen();
    // back_screen was just cleared to 0, so the dissolve takes the display to colour 0 before the
    // blocks are freed.
    toolkit::dissolve_copy(e.back_screen.get(), toolkit::dissolve_pattern(), 0);
    toolkit::free_block(e.back_screen);
    toolkit::free_block(e.picture_screen);
    free_icons();
    toolkit::set_text_mode();
}

}  // namespace

int run_editor(const CommandLine& line) {
    EditorState& e = editor();
    e.poll_delay = line.poll_delay;
    e.keep_loaded_ui_colors = line.keep_loaded_ui_colors;
    e.no_picture_screen = line.no_picture_screen;

    toolkit::toolkit_startup();
    toolkit::vga_init();
    // A mouse with fewer than two buttons stops start-up.
    if (toolkit::mouse_init() < 2) return refuse_without_mouse();
    toolkit::mouse_show();
    toolkit::mouse_set_bounds(0, 0, 319, 199);
    toolkit::mouse_hide();
    if (!allocate_screens()) {
        toolkit::set_text_mode();
        toolkit::platform().console_error("brimlo: not enough memory for the screens\n");
        return 1;
    }
    toolkit::set_surface(e.back_screen.get());
    load_icons();
    compose_screen();
    toolkit::use_screen();
    // The palette is set before the dissolve, so the composed screen appears in its colours.
    if (!load_start_palette()) return 1;
    toolkit::dissolve_copy(e.back_screen.get(), toolkit::dissolve_pattern(), 0);
    start_keeping_work(line.recover);
    title_screen();
    if (!line.open_file.empty()) open_file_at_start(line.open_file);
    toolkit::mouse_show();
    main_loop();
    shut_down();
    return 0;
}

}  // namespace app
