#pragma once
// The mouse layer over the driver, and the keyboard, speaker and delay of the machine.
#include <cstdint>

namespace toolkit {

struct MouseState {
    std::int16_t mouse_x = 0;
    std::int16_t mouse_y = 0;
    std::int16_t mouse_buttons = 0;
};

MouseState& mouse();

std::int16_t mouse_init();
void mouse_show();
void mouse_hide();
void mouse_poll();
void mouse_wait_release();
void mouse_set_bounds(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);

std::uint8_t read_key();
bool key_pressed();
std::uint16_t read_key_code();
// A shift key is down now (to tell Ctrl+Shift+letter from Ctrl+letter, which type the
// same character).
bool shift_held();

void speaker_on(std::uint16_t frequency);
void speaker_off();
void delay_ms(std::uint16_t ms);
// speaker_on, delay_ms, speaker_off: every beep of the editor.
void beep(std::uint16_t frequency, std::uint16_t ms);

}  // namespace toolkit
