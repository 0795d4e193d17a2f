/*
 * Shows the editor's modal boxes over the saved screen. A box hides the pointer, copies the screen
 * into back_screen, draws a bevelled frame with shadowed labels and beeps. It then polls until a
 * button is down, copies the screen back, shows the pointer and waits for the release. The yes/no
 * box also confines the pointer to its two buttons while it waits. The shell leaves graphics mode
 * for text mode, then rebuilds the graphics mode, the screen and the palette on return.
 */
#include "app/dialogs.h"

#include <cinttypes>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

#include "app/editor.h"
#include "app/bank.h"
#include "toolkit/input.h"
#include "toolkit/palette.h"
#include "toolkit/platform.h"
#include "toolkit/shapes.h"
#include "toolkit/text.h"
#include "toolkit/video.h"

namespace app {

namespace {

struct Label {
    std::int16_t x;
    std::int16_t y;
    const char* text;
};

// Every text of a box in the shadow colour first, then every text in the light colour one
// pixel up and left.
void draw_shadowed(std::initializer_list<Label> labels) {
    toolkit::set_text_style(0);
    toolkit::set_text_fg(255);
    for (const Label& l : labels) toolkit::text_out(l.x, l.y, l.text, nullptr);
    // Two separate passes keep one label's shadow from covering another label's light text where
    // labels overlap.
    toolkit::set_text_fg(253);
    for (const Label& l : labels)
        toolkit::text_out(static_cast<std::int16_t>(l.x - 1), static_cast<std::int16_t>(l.y - 1), l.text, nullptr);
}

void beep_box_open() { toolkit::beep(1300, 100); }

// A box that waits for a press with either button while the pointer stays hidden.
void show_box_until_press(std::int16_t bottom, std::initializer_list<Label> labels) {
    toolkit::mouse_hide();
    save_screen();
    // Every box spans x 40..279; only its bottom edge varies with the number of labels.
    toolkit::bevel_box(40, 40, 279, bottom);
    draw_shadowed(labels);
    beep_box_open();
    poll_until_press();
    restore_screen();
    toolkit::mouse_show();
    toolkit::mouse_wait_release();
}

}  // namespace

void title_screen() {
    show_box_until_press(169, {{50, 45, "Brimlo V3.5"}, {50, 150, "F1 lists keyboard commands"},
                               {88, 160, "Press mouse button"}});
}

void help_screen() {
    show_box_until_press(159, {{90, 45, "Keyboard Choices"},
                               {90, 55, "----------------"},
                               {84, 65, "F1 Help Screen"},
                               {84, 75, "D  Dos Shell"},
                               {84, 85, "M  Memory Free"},
                               {84, 95, "T  Text Menu"},
                               {84, 105, "C  Copy Sprites"},
                               {88, 150, "Press mouse button"}});
}

int ask_yes_no(const char* question) {
    // The pointer can reach only the strip holding the two buttons, so any press lands on OK or
    // CANCEL.
    toolkit::mouse_set_bounds(45, 94, 275, 114);
    toolkit::mouse_hide();
    save_screen();
    toolkit::bevel_box(40, 80, 279, 120);
    toolkit::bevel_box(45, 94, 160, 114);
    toolkit::bevel_box(160, 94, 275, 114);
    draw_shadowed({{50, 85, question}, {95, 101, "OK"}, {193, 101, "CANCEL"}});
    beep_box_open();
    // The caller has hidden the pointer once already.
    toolkit::mouse_show();
    toolkit::mouse_show();
    poll_until_press();
    const int x = toolkit::mouse().mouse_x;
    // From here one hide and one show leave the pointer visible on return, able to reach the whole
    // 320 x 200 screen again.
    toolkit::mouse_hide();
    restore_screen();
    toolkit::mouse_set_bounds(0, 0, 319, 199);
    toolkit::mouse_show();
    toolkit::mouse_wait_release();
    // The split is at the buttons' shared edge: a press at x 159 gives 1, at x 160 gives 0.
    return x < 160 ? 1 : 0;
}

void free_memory_screen() {
    toolkit::mouse_hide();
    save_screen();
    toolkit::bevel_box(1, 1, 318, 19);
    toolkit::set_text_style(0);
    toolkit::set_text_fg(255);
    toolkit::text_out(10, 4, "Free memory:", nullptr);
    // The byte count is printed at x 170 on the same row as its label.
    toolkit::text_printf(170, 4, nullptr, "%" PRIu64, toolkit::platform().free_memory_bytes());
    beep_box_open();
    poll_until_press();
    restore_screen();
    toolkit::mouse_show();
    toolkit::mouse_wait_release();
}

void run_shell() {
    toolkit::mouse_hide();
    save_screen();
    toolkit::set_text_mode();
    toolkit::platform().console_out("Type 'EXIT' to return to the Brimlo\n\n");
    // run_shell reports failure as a nonzero error number, which strerror turns into text on the
    // console; 0 prints nothing.
    if (const int error = toolkit::platform().run_shell(); error != 0)
        toolkit::platform().console_error("Error from spawnl: " + std::string(std::strerror(error)) + "\n");
    // The graphics mode comes back before the restore, because back_screen is copied onto the
    // graphics screen. The palette is then set again from the bank's 256 entries.
    toolkit::vga_init();
    restore_screen();
    toolkit::set_palette(0, 255, bank().palette.data());
    toolkit::mouse_show();
}

}  // namespace app
