#include "toolkit/input.h"

#include "toolkit/platform.h"

namespace toolkit {

namespace {

MouseState state;

// The speaker cannot sound tones this low: the timer's divisor would not fit 16 bits.
constexpr std::uint16_t lowest_silent_frequency = 18;

}  // namespace

MouseState& mouse() { return state; }

std::int16_t mouse_init() { return static_cast<std::int16_t>(platform().mouse_reset()); }

void mouse_show() { platform().mouse_show(); }

void mouse_hide() { platform().mouse_hide(); }

// The driver counts two horizontal units per pixel in the 320-pixel mode.
void mouse_poll() {
    const MouseReading reading = platform().mouse_read();
    state.mouse_buttons = static_cast<std::int16_t>(reading.buttons);
    state.mouse_x = static_cast<std::int16_t>(reading.x_units >> 1);
    state.mouse_y = static_cast<std::int16_t>(reading.y);
}

// Only the buttons are read again: callers act on the position of the press.
void mouse_wait_release() {
    do {
        state.mouse_buttons = static_cast<std::int16_t>(platform().mouse_read().buttons);
    } while (state.mouse_buttons != 0);
}

void mouse_set_bounds(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    platform().mouse_set_horizontal_range(x1 * 2, x2 * 2);
    platform().mouse_set_vertical_range(y1, y2);
}

std::uint8_t read_key() { return platform().read_key(); }

bool key_pressed() { return platform().key_waiting(); }

std::uint16_t read_key_code() { return platform().read_key_code(); }

bool shift_held() { return platform().shift_held(); }

void speaker_on(std::uint16_t frequency) {
    if (frequency <= lowest_silent_frequency) return;
    platform().tone_on(frequency);
}

void speaker_off() { platform().tone_off(); }

void delay_ms(std::uint16_t ms) { platform().delay_ms(ms); }

void beep(std::uint16_t frequency, std::uint16_t ms) {
    speaker_on(frequency);
    delay_ms(ms);
    speaker_off();
}

}  // namespace toolkit
