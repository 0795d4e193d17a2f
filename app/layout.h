#pragma once
// The editor screen: composed once on back_screen at start-up, then redrawn piecemeal by
// the regions' owners.
#include <cstdint>

namespace app {

// Draws the whole editor screen on the current Surface (back_screen at start-up); needs the
// icons of "sprite.bin" loaded into the bank and leaves the bank empty.
void compose_screen();

// The rectangle of tool cell t: its black background and its highlight outline.
void draw_tool_highlight(std::int16_t tool, std::uint8_t color);

}  // namespace app
