#pragma once
// The picture screen: one full-screen picture kept off screen. Pictures load into it from
// BLK, PAK, PCX, CEL and GIF files and save from it as BLK, PAK, PCX and CEL; sprites are
// grabbed out of it, the work sprite is stamped or stretched onto it, and it can be
// cleared. A PCX or GIF picture brings a palette that the user takes over or remaps to.
#include <cstdint>
#include <string>

#include "formats/byte_reader.h"
#include "toolkit/palette.h"

namespace app {

struct PictureScreenState {
    // The palette of the last PCX or GIF file loaded; only the palette dialog reads it.
    toolkit::Palette picture_palette{};
    // Shared by the picture menu, its load and save menus and the palette dialog: each
    // runs until it reads -2, so a submenu that ends with -2 closes its caller too.
    std::int16_t menu_result = 0;
};

PictureScreenState& picture_screen_state();
void reset_picture_screen_state();

// The five actions of the tool panel (tools 25..29). grab, stamp and stretch read the
// button that pressed their icon from the mouse state.
void picture_menu();
void grab_from_picture();
void stamp_on_picture();
void stretch_on_picture();
// Fills the picture with the pen colour.
void clear_picture();

// The menus behind picture_menu.
void load_picture_menu();
void save_picture_menu();
void picture_palette_dialog();

// The formats of the load menu, in the order of its rows.
enum class PictureFormat { blk, pak, pcx, cel, gif };

// A load menu row's load without the menus, for a file named on the command line: the
// picture as that row gives it, with the palette dialog where the row shows it, and the
// editor screen back afterwards; no beep. What the reader said; `cannot_open` without a
// picture screen.
formats::ReadStatus open_picture(PictureFormat format, const std::string& name);

// For screens that draw on the picture through the visible screen (the text menu). The
// caller hides the pointer. Without a picture screen these copy the screen onto itself,
// so what is drawn shows but is not kept.
void copy_picture_to_screen();
void copy_screen_to_picture();
// The box (x1, y1)-(x2, y2) of the picture back onto the visible screen: erases what was
// drawn there since the picture was shown.
void copy_picture_region_to_screen(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);

}  // namespace app
