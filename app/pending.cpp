#include "app/pending.h"

namespace app {

void run_drawing_tool(std::int16_t) {}
void rotate_image() {}
void mirror_image() {}
void flip_image() {}
void clear_image() {}
void shift_image(int) {}
void store_slot() {}
void fetch_slot() {}
void step_slot(int) {}
void drag_slider_knob() {}
void draw_thumbnails() {}
void trim_sprites() {}
void delete_all_sprites() {}
void delete_slot() {}
void insert_slot() {}
void load_sprite_bank() {}
void save_sprite_bank() {}
void copy_sprites_dialog() {}
void animation_dialog() {}
void palette_editor() {}
void picture_menu() {}
void grab_from_picture() {}
void stamp_on_picture() {}
void stretch_on_picture() {}
void clear_picture() {}
void text_menu() {}

}  // namespace app
