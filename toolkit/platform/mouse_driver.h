#pragma once
// The state a mouse driver keeps, as interrupt 33h defines it for the 320 x 200 mode:
// the pointer in driver units (two per pixel horizontally), the range it is held in, and
// the visibility count. Both backends feed it the position the user (or the script) gives.
#include "toolkit/platform.h"

namespace toolkit {

class MouseDriver {
public:
    // Centres the pointer, hides it (count -1) and frees the whole screen.
    void reset();
    void show();
    void hide();
    bool pointer_shown() const { return visibility_ == 0; }
    int visibility() const { return visibility_; }

    // The driver swaps a minimum above its maximum, and so do these; the range never
    // leaves the screen.
    void set_horizontal_range(int min_units, int max_units);
    void set_vertical_range(int min_y, int max_y);

    // The pointer goes to screen pixel (x, y), held inside the range.
    void move_to_pixel(int x, int y);

    int x_units() const { return x_units_; }
    int pointer_x() const { return x_units_ / 2; }
    int pointer_y() const { return y_; }
    MouseReading reading(int buttons) const { return {x_units_, y_, buttons}; }

private:
    void hold_inside_range();

    static constexpr int max_x_units = screen_width * 2 - 1;

    int visibility_ = -1;
    int min_x_units_ = 0;
    int max_x_units_ = max_x_units;
    int min_y_ = 0;
    int max_y_ = screen_height - 1;
    int x_units_ = screen_width;
    int y_ = screen_height / 2;
};

}  // namespace toolkit
