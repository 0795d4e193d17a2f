#pragma once
// The one interface to the machine. Everything the toolkit and the editor need from the
// outside world goes through the Platform attached at start: the frame buffer and the DAC,
// the mouse driver, the keyboard, the speaker, time, the console and the shell.
// Two backends implement it: SDL (a real window) and headless (scripted runs, tests).
#include <cstdint>
#include <memory>
#include <string_view>

namespace toolkit {

inline constexpr int screen_width = 320;
inline constexpr int screen_height = 200;
inline constexpr int screen_bytes = screen_width * screen_height;

// What the mouse driver reports: horizontal positions in driver units, two per pixel;
// vertical positions in pixels. Buttons: 1 left, 2 right, 4 middle.
struct MouseReading {
    int x_units = 0;
    int y = 0;
    int buttons = 0;
};

class Platform {
public:
    virtual ~Platform() = default;

    // Video. The frame buffer holds 64,000 palette indices, 320 per row, shown as written.
    virtual std::uint8_t* frame_buffer() = 0;
    // Graphics mode: the picture is shown, the frame buffer cleared, the default DAC loaded.
    virtual void set_graphics_mode() = 0;
    // Text mode: the picture is hidden and the console is the user's.
    virtual void set_text_mode() = 0;
    // DAC entries first .. first + count - 1 from/to 6-bit red, green, blue triples.
    virtual void set_dac(int first, int count, const std::uint8_t* rgb) = 0;
    virtual void read_dac(int first, int count, std::uint8_t* rgb) = 0;
    virtual void set_border(std::uint8_t color) = 0;

    // Mouse driver. reset returns the number of buttons (0: no mouse) and hides the pointer.
    virtual int mouse_reset() = 0;
    // The visibility count nests as the driver's: hide lowers it, show raises it to at most
    // 0, and the pointer is drawn only at 0.
    virtual void mouse_show() = 0;
    virtual void mouse_hide() = 0;
    virtual MouseReading mouse_read() = 0;
    virtual void mouse_set_horizontal_range(int min_units, int max_units) = 0;
    virtual void mouse_set_vertical_range(int min_y, int max_y) = 0;

    // Keyboard. read_key waits and gives a character code, or 0 and then the scan code of
    // an extended key; read_key_code waits and gives scan code << 8 | character code.
    virtual bool key_waiting() = 0;
    virtual std::uint8_t read_key() = 0;
    virtual std::uint16_t read_key_code() = 0;
    // Whether a shift key is down now, as the keyboard's shift flags tell; a backend
    // without a keyboard has none down.
    virtual bool shift_held() { return false; }

    // Speaker and time.
    virtual void tone_on(unsigned frequency) = 0;
    virtual void tone_off() = 0;
    virtual void delay_ms(unsigned ms) = 0;
    // The program has nothing to do until the next input or until `max_ms` have passed: a
    // backend in real time may sleep until then. It returns at once while a key is waiting
    // or a button is held. The headless backend keeps its exact clock and returns at once.
    virtual void wait_for_input(unsigned max_ms) { (void)max_ms; }
    virtual std::uint32_t seconds_of_day() = 0;

    // Console, memory, processes.
    virtual void console_out(std::string_view text) = 0;
    virtual void console_error(std::string_view text) = 0;
    virtual std::uint64_t free_memory_bytes() = 0;
    // Runs the user's command interpreter and waits for it: 0, or the system's error number
    // (errno) of why it could not start.
    virtual int run_shell() = 0;
};

// The platform attached at start; the toolkit reaches the machine only through it.
Platform& platform();
void attach_platform(std::unique_ptr<Platform> p);
// Hands the platform back (tests swap backends between cases).
std::unique_ptr<Platform> detach_platform();

}  // namespace toolkit
