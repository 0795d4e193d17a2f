#pragma once
// The text menu (key T): choose a bitmap font and type text onto the picture screen, from
// which sprites can then be grabbed.
#include <string>

#include "toolkit/text.h"

namespace app {

struct TextMenuState {
    // The font typing uses; none means the ROM font. Kept between openings of the menu.
    toolkit::FontPtr current_font;
};

TextMenuState& text_menu_state();
void reset_text_menu();

// Runs the dialog until Exit. The caller has hidden the pointer and saved the editor
// screen into back_screen; the menu hides the pointer again before it returns.
void text_menu();
void draw_text_menu();

// Makes the font in `file_name` the current font. A file that cannot be read, or that
// holds no drawable glyph for any printable character, is refused with the failure beep
// and the current font stays.
bool load_current_font(const std::string& file_name);

// Types on the visible screen from the pointer position until Escape, in the current font
// and the current text colours: letters as capitals, Backspace erases the last character
// of the line from picture_screen, Enter starts the next line.
void type_text();

}  // namespace app
