#include "app/pending.h"

namespace app {

void picture_menu() {}
void grab_from_picture() {}
void stamp_on_picture() {}
void stretch_on_picture() {}
void clear_picture() {}

}  // namespace app
