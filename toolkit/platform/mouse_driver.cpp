/*
 * Keeps a mouse driver's pointer state: the visibility count, the clamping range and the position
 * in driver units. Each setter ends in hold_inside_range, so the pointer is held inside the
 * current range.
 */
#include "toolkit/platform/mouse_driver.h"

#include <algorithm>
#include <utility>

namespace toolkit {

void MouseDriver::reset() { *this = MouseDriver{}; }

void MouseDriver::show() {
    // Show only counts back up to 0, so extra shows after the pointer is visible change nothing.
    if (visibility_ < 0) ++visibility_;
}

void MouseDriver::hide() {
    // Far below anything a program nests to; keeps the count from wrapping.
    if (visibility_ > -32768) --visibility_;
}

void MouseDriver::set_horizontal_range(int min_units, int max_units) {
    if (min_units > max_units) std::swap(min_units, max_units);
    min_x_units_ = std::clamp(min_units, 0, max_x_units);
    max_x_units_ = std::clamp(max_units, 0, max_x_units);
    hold_inside_range();
}

void MouseDriver::set_vertical_range(int min_y, int max_y) {
    if (min_y > max_y) std::swap(min_y, max_y);
    min_y_ = std::clamp(min_y, 0, screen_height - 1);
    max_y_ = std::clamp(max_y, 0, screen_height - 1);
    hold_inside_range();
}

void MouseDriver::move_to_pixel(int x, int y) {
    // Pixels become units by doubling: on the 320-pixel screen, x 400 is clamped to 319 and stored
    // as 638.
    x_units_ = std::clamp(x, 0, screen_width - 1) * 2;
    y_ = y;
    hold_inside_range();
}

void MouseDriver::hold_inside_range() {
    x_units_ = std::clamp(x_units_, min_x_units_, max_x_units_);
    y_ = std::clamp(y_, min_y_, max_y_);
}

}  // namespace toolkit
