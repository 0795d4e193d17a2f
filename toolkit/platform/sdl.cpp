#include "toolkit/platform/sdl.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/platform/ending.h"
#include "toolkit/platform/host.h"
#include "toolkit/platform/mouse_driver.h"
#include "toolkit/platform/pc_keyboard.h"
#include "toolkit/platform/vga_dac.h"
#include "toolkit/platform/x11_display.h"

namespace toolkit {

namespace {

constexpr const char* window_title = "Brimlo V3.5";

// The BIOS keeps 15 keys; what the editor does not read beyond that is lost, as there.
constexpr std::size_t keyboard_buffer_keys = 15;

// The speaker's timer cannot sound 18 Hz or less.
constexpr unsigned lowest_frequency = 19;

// Pacing. A program that polls without pause is taken to spend this long on each input
// read, and the time it owes is slept in batches, waking for events. Polling then costs
// a few wake-ups a second instead of a busy core, and loops that count polls (the
// blinking cursor) keep a steady speed. The batch is one display refresh while the user
// works and longer once nothing has happened for a while; input ends a batch early.
constexpr std::int64_t read_cost_us = 250;
constexpr std::int64_t quiet_batch_us = 100000;
constexpr std::uint64_t quiet_after_ms = 1000;
// Events are fetched from the window system at most this often outside waits.
constexpr std::int64_t event_poll_interval_us = 1000;
// The longest a wait with nothing to do sleeps before it looks again: an ending signal
// does not wake SDL's wait, so this bounds how long the editor takes to end on one.
constexpr int idle_wait_ms = 500;

// Sound: a square wave, and the audio device is closed after a quiet spell so that an
// idle editor does not keep a sound stream running.
constexpr int audio_rate = 44100;
constexpr std::int16_t tone_amplitude = 3000;
constexpr std::uint64_t audio_idle_close_ms = 5000;

// The pointer drawn over the picture: 'X' black, '.' white, hot spot top left.
constexpr int pointer_width = 11;
constexpr int pointer_height = 16;
constexpr std::array<std::string_view, pointer_height> pointer_art{{
    "X          ",
    "XX         ",
    "X.X        ",
    "X..X       ",
    "X...X      ",
    "X....X     ",
    "X.....X    ",
    "X......X   ",
    "X.......X  ",
    "X........X ",
    "X.....XXXXX",
    "X..X..X    ",
    "X.X X..X   ",
    "XX  X..X   ",
    "X    X..X  ",
    "      XX   ",
}};

std::int64_t now_us() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

std::uint8_t widen(std::uint8_t component) { return std::uint8_t((component << 2) | (component >> 4)); }

// An inclusive rectangle of screen pixels; empty when left > right.
struct Area {
    int left = 1;
    int top = 1;
    int right = 0;
    int bottom = 0;

    bool empty() const { return left > right || top > bottom; }
    void add(const Area& other) {
        if (other.empty()) return;
        if (empty()) {
            *this = other;
            return;
        }
        left = std::min(left, other.left);
        top = std::min(top, other.top);
        right = std::max(right, other.right);
        bottom = std::max(bottom, other.bottom);
    }
};

constexpr Area whole_screen{0, 0, screen_width - 1, screen_height - 1};

// Where the pointer was drawn, or is to be.
struct PointerLook {
    int x = 0;
    int y = 0;
    bool shown = false;

    bool operator==(const PointerLook&) const = default;

    Area area() const {
        if (!shown) return {};
        return {x, y, std::min(x + pointer_width - 1, screen_width - 1),
                std::min(y + pointer_height - 1, screen_height - 1)};
    }
};

// The picture's place in the window surface: a whole number of surface pixels per
// screen pixel, centred, the rest black.
struct Viewport {
    int scale = 1;
    int left = 0;
    int top = 0;
};

Viewport viewport_for(int width, int height) {
    Viewport v;
    v.scale = std::max(1, std::min(width / screen_width, height / screen_height));
    v.left = std::max(0, (width - screen_width * v.scale) / 2);
    v.top = std::max(0, (height - screen_height * v.scale) / 2);
    return v;
}

// The PC code of a key that SDL reports as a key press rather than as text.
std::optional<KeyStroke> key_for_press(const SDL_Keysym& key) {
    switch (key.sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return key_for_character('\r');
        case SDLK_ESCAPE: return key_for_character(27);
        case SDLK_BACKSPACE: return key_for_character(8);
        case SDLK_TAB: return key_for_character('\t');
        case SDLK_HOME: return KeyStroke{0, scan_code::home};
        case SDLK_UP: return KeyStroke{0, scan_code::up};
        case SDLK_PAGEUP: return KeyStroke{0, scan_code::page_up};
        case SDLK_LEFT: return KeyStroke{0, scan_code::left};
        case SDLK_RIGHT: return KeyStroke{0, scan_code::right};
        case SDLK_END: return KeyStroke{0, scan_code::end};
        case SDLK_DOWN: return KeyStroke{0, scan_code::down};
        case SDLK_PAGEDOWN: return KeyStroke{0, scan_code::page_down};
        case SDLK_INSERT: return KeyStroke{0, scan_code::insert};
        case SDLK_DELETE: return KeyStroke{0, scan_code::del};
        default: break;
    }
    if (key.sym >= SDLK_F1 && key.sym <= SDLK_F10)
        return KeyStroke{0, std::uint8_t(scan_code::f1 + (key.sym - SDLK_F1))};
    // The keypad's cursor keys when Num Lock is off (with it on they type digits).
    if ((key.mod & KMOD_NUM) == 0) {
        switch (key.sym) {
            case SDLK_KP_7: return KeyStroke{0, scan_code::home};
            case SDLK_KP_8: return KeyStroke{0, scan_code::up};
            case SDLK_KP_9: return KeyStroke{0, scan_code::page_up};
            case SDLK_KP_4: return KeyStroke{0, scan_code::left};
            case SDLK_KP_6: return KeyStroke{0, scan_code::right};
            case SDLK_KP_1: return KeyStroke{0, scan_code::end};
            case SDLK_KP_2: return KeyStroke{0, scan_code::down};
            case SDLK_KP_3: return KeyStroke{0, scan_code::page_down};
            case SDLK_KP_0: return KeyStroke{0, scan_code::insert};
            case SDLK_KP_PERIOD: return KeyStroke{0, scan_code::del};
            default: break;
        }
    }
    // Control with a letter gives the control characters 1..26, which SDL sends as no text.
    if ((key.mod & KMOD_CTRL) != 0 && key.sym >= SDLK_a && key.sym <= SDLK_z) return key_for_control_letter(char(key.sym));
    return std::nullopt;
}

// Standard error goes to /dev/null while it lives: the sound libraries describe a missing
// sound device at length, and the editor then simply runs silent.
class SilencedStandardError {
public:
    SilencedStandardError() : saved_(dup(STDERR_FILENO)) {
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ < 0 || null < 0 || dup2(null, STDERR_FILENO) < 0) restore();
        if (null >= 0) close(null);
    }
    ~SilencedStandardError() { restore(); }

    SilencedStandardError(const SilencedStandardError&) = delete;
    SilencedStandardError& operator=(const SilencedStandardError&) = delete;

private:
    void restore() {
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
    }

    int saved_;
};

// The square wave, written by the editor's thread and read by the audio thread.
struct ToneWave {
    std::atomic<unsigned> frequency{0};
    int rate = audio_rate;
    double phase = 0;  // audio thread only
};

void fill_tone(void* data, Uint8* stream, int length) {
    auto& wave = *static_cast<ToneWave*>(data);
    auto* samples = reinterpret_cast<std::int16_t*>(stream);
    const unsigned frequency = wave.frequency.load(std::memory_order_relaxed);
    const double step = double(frequency) / wave.rate;
    for (int i = 0; i < length / 2; ++i) {
        if (frequency == 0) {
            samples[i] = 0;
            continue;
        }
        wave.phase += step;
        wave.phase -= std::floor(wave.phase);
        samples[i] = wave.phase < 0.5 ? tone_amplitude : std::int16_t(-tone_amplitude);
    }
}

class SdlPlatform final : public Platform {
public:
    SdlPlatform(SDL_Window* window, int refresh_ms) : window_(window), refresh_ms_(refresh_ms) {
        SDL_ShowCursor(SDL_DISABLE);
        SDL_StartTextInput();
        last_paced_us_ = now_us();
    }
    ~SdlPlatform() override { shut_down(); }

    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    std::uint8_t* frame_buffer() override { return frame_.data(); }

    void set_graphics_mode() override {
        frame_.fill(0);
        dac_ = vga_default_palette();
        if (!shown_) {
            SDL_ShowWindow(window_);
            SDL_RaiseWindow(window_);
            shown_ = true;
        }
        redraw_all_ = true;
        present_pending_ = true;
        next_check_ms_ = 0;
        present_if_due();
    }

    void set_text_mode() override {
        if (!shown_) return;
        SDL_HideWindow(window_);
        SDL_PumpEvents();
        shown_ = false;
    }

    void set_dac(int first, int count, const std::uint8_t* rgb) override {
        store_dac_entries(dac_, first, count, rgb);
    }
    void read_dac(int first, int count, std::uint8_t* rgb) override { load_dac_entries(dac_, first, count, rgb); }
    // The letterbox stays black: a border colour would frame the picture in full screen
    // and change with every palette the editor loads.
    void set_border(std::uint8_t) override {}

    // The pointer stays under the system's pointer rather than jumping to the centre.
    int mouse_reset() override {
        mouse_.reset();
        place_pointer();
        return 3;
    }
    void mouse_show() override {
        mouse_.show();
        pointer_changed();
    }
    void mouse_hide() override {
        mouse_.hide();
        pointer_changed();
    }
    MouseReading mouse_read() override {
        before_input_read();
        // A press and release between two reads still gives one read with the button held.
        const int buttons = held_buttons_ | pressed_since_read_;
        pressed_since_read_ = 0;
        return mouse_.reading(buttons);
    }
    void mouse_set_horizontal_range(int min_units, int max_units) override {
        mouse_.set_horizontal_range(min_units, max_units);
        place_pointer();
    }
    void mouse_set_vertical_range(int min_y, int max_y) override {
        mouse_.set_vertical_range(min_y, max_y);
        place_pointer();
    }

    bool key_waiting() override {
        before_input_read();
        return !keys_.empty();
    }
    std::uint8_t read_key() override {
        wait_for_key();
        return keys_.take_character();
    }
    std::uint16_t read_key_code() override {
        wait_for_key();
        return keys_.take_code();
    }
    bool shift_held() override { return (SDL_GetModState() & KMOD_SHIFT) != 0; }

    void tone_on(unsigned frequency) override {
        if (frequency < lowest_frequency) return;
        tone_sounding_ = true;
        if (!open_audio()) return;
        wave_.frequency.store(frequency, std::memory_order_relaxed);
        SDL_PauseAudioDevice(audio_, 0);
    }
    void tone_off() override {
        tone_sounding_ = false;
        if (audio_ == 0) return;
        wave_.frequency.store(0, std::memory_order_relaxed);
        SDL_PauseAudioDevice(audio_, 1);
        audio_quiet_since_ms_ = SDL_GetTicks64();
    }

    void delay_ms(unsigned ms) override {
        // A beep lasts exactly its delay; other waits may be slept together with the next.
        pace(std::int64_t(ms) * 1000, tone_sounding_);
        poll_events(false);
        present_pending_ = true;
        present_if_due();
    }

    void wait_for_input(unsigned max_ms) override {
        input_arrived_ = false;
        poll_events(true);
        const std::uint64_t until = SDL_GetTicks64() + max_ms;
        while (!input_arrived_ && !input_waiting()) {
            end_if_signalled();
            present_if_due();
            close_idle_audio();
            const std::uint64_t now = SDL_GetTicks64();
            if (now >= until) break;
            wait_for_event(int(std::min<std::uint64_t>(until - now, idle_wait_ms)));
        }
        debt_us_ = 0;
        last_paced_us_ = now_us();
    }

    std::uint32_t seconds_of_day() override {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return std::uint32_t(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
    }

    void console_out(std::string_view text) override { write_standard_output(text); }
    void console_error(std::string_view text) override { write_standard_error(text); }
    std::uint64_t free_memory_bytes() override { return available_memory_bytes(); }
    // Started from the desktop there is no terminal to take over: the shell gets a window.
    int run_shell() override {
        return isatty(STDIN_FILENO) ? run_command_interpreter(false) : run_shell_in_terminal_emulator();
    }

private:
    void before_input_read() {
        end_if_signalled();
        pace(read_cost_us, false);
        poll_events(false);
        present_pending_ = true;
        present_if_due();
    }

    // Charges `cost_us` of time to the program and sleeps what it owes once that is a
    // batch (or at once when `now` is set). Time the program spent working since the
    // last charge counts as paid.
    void pace(std::int64_t cost_us, bool now) {
        const std::int64_t start = now_us();
        debt_us_ = std::max<std::int64_t>(0, debt_us_ - (start - last_paced_us_)) + cost_us;
        last_paced_us_ = start;
        if (debt_us_ < batch_us() && !(now && debt_us_ > 0)) return;
        sleep_until(start + debt_us_, start + cost_us);
        debt_us_ = 0;
        last_paced_us_ = now_us();
    }

    std::int64_t batch_us() const {
        const bool quiet = held_buttons_ == 0 && SDL_GetTicks64() - last_activity_ms_ >= quiet_after_ms;
        return quiet ? quiet_batch_us : std::int64_t(refresh_ms_) * 1000;
    }

    // Sleeps until `deadline_us`, handling events and presenting as they come. Input
    // after `earliest_end_us` ends the sleep: what remains was owed for earlier polls.
    void sleep_until(std::int64_t deadline_us, std::int64_t earliest_end_us) {
        input_arrived_ = false;
        for (;;) {
            end_if_signalled();
            poll_events(false);
            present_if_due();
            close_idle_audio();
            const std::int64_t now = now_us();
            if (now >= deadline_us || (input_arrived_ && now >= earliest_end_us)) return;
            const std::int64_t until = input_arrived_ ? earliest_end_us : deadline_us;
            wait_for_event(int((until - now + 999) / 1000));
        }
    }

    void wait_for_key() {
        poll_events(true);
        present_pending_ = true;
        while (keys_.empty()) {
            end_if_signalled();
            present_if_due();
            close_idle_audio();
            wait_for_event(idle_wait_ms);
            poll_events(true);
        }
        debt_us_ = 0;
        last_paced_us_ = now_us();
    }

    // Waits at most `timeout_ms` for an event, and no longer than the next present when
    // the picture changed.
    void wait_for_event(int timeout_ms) {
        if (present_pending_ && !picture_changed()) present_pending_ = false;
        if (present_pending_ && shown_) {
            const std::uint64_t now = SDL_GetTicks64();
            const int until_check = next_check_ms_ > now ? int(next_check_ms_ - now) : 0;
            timeout_ms = std::min(timeout_ms, until_check);
        }
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, std::max(timeout_ms, 1)) != 0) handle_event(event);
        // The wait fetched from the window system already.
        last_event_poll_us_ = now_us();
    }

    // Handles the events SDL holds, fetching new ones from the window system first when
    // `always` is set or it was not asked for a while: each fetch costs a dozen calls
    // into the X library.
    void poll_events(bool always) {
        const std::int64_t now = now_us();
        if (always || now - last_event_poll_us_ >= event_poll_interval_us) {
            last_event_poll_us_ = now;
            SDL_PumpEvents();
        }
        SDL_Event event;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handle_event(event);
    }

    void handle_event(const SDL_Event& event) {
        if (event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP ||
            event.type == SDL_KEYDOWN || event.type == SDL_TEXTINPUT) {
            input_arrived_ = true;
            last_activity_ms_ = SDL_GetTicks64();
        }
        switch (event.type) {
            case SDL_QUIT: quit();
            case SDL_WINDOWEVENT: handle_window_event(event.window); break;
            case SDL_MOUSEMOTION: point_at(event.motion.x, event.motion.y); break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: handle_button(event.button); break;
            case SDL_KEYDOWN: handle_key_press(event.key); break;
            case SDL_TEXTINPUT: handle_text(event.text.text); break;
            default: break;
        }
    }

    void handle_window_event(const SDL_WindowEvent& window) {
        switch (window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESTORED:
                redraw_all_ = true;
                present_pending_ = true;
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                // A release outside the window may never be reported.
                held_buttons_ = 0;
                break;
            default: break;
        }
    }

    void handle_button(const SDL_MouseButtonEvent& button) {
        point_at(button.x, button.y);
        int bit = 0;
        if (button.button == SDL_BUTTON_LEFT) bit = 1;
        if (button.button == SDL_BUTTON_RIGHT) bit = 2;
        if (button.button == SDL_BUTTON_MIDDLE) bit = 4;
        if (button.state == SDL_PRESSED) {
            held_buttons_ |= bit;
            pressed_since_read_ |= bit;
        } else {
            held_buttons_ &= ~bit;
        }
    }

    void handle_key_press(const SDL_KeyboardEvent& key) {
        const bool enter = key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER;
        if (enter && (key.keysym.mod & KMOD_ALT) != 0) {
            if (key.repeat == 0) toggle_full_screen();
            return;
        }
        if (const auto stroke = key_for_press(key.keysym)) keys_.push(*stroke);
    }

    // Characters come as text, so that shift and the keyboard layout are the system's.
    void handle_text(const char* text) {
        for (; *text != '\0'; ++text) {
            const char c = *text;
            if (c < ' ' || c > '~') continue;
            if (const auto stroke = key_for_character(c)) keys_.push(*stroke);
        }
    }

    void toggle_full_screen() {
        const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        redraw_all_ = true;
        present_pending_ = true;
    }

    // Window coordinates to the screen pixel under them, held inside the driver's range.
    void point_at(int window_x, int window_y) {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        int window_width = 0;
        int window_height = 0;
        SDL_GetWindowSize(window_, &window_width, &window_height);
        if (surface == nullptr || window_width <= 0 || window_height <= 0) return;
        // Surface pixels may be finer than window coordinates on dense displays.
        const int x = int(std::int64_t(window_x) * surface->w / window_width);
        const int y = int(std::int64_t(window_y) * surface->h / window_height);
        const Viewport v = viewport_for(surface->w, surface->h);
        const auto pixel = [&](int at, int origin) {
            const int offset = at - origin;
            return offset < 0 ? -1 : offset / v.scale;
        };
        window_pixel_x_ = pixel(x, v.left);
        window_pixel_y_ = pixel(y, v.top);
        place_pointer();
    }

    void place_pointer() {
        mouse_.move_to_pixel(window_pixel_x_, window_pixel_y_);
        pointer_changed();
    }

    void pointer_changed() { present_pending_ = true; }

    // Presents at most once per display refresh, and only what changed since the last
    // presented picture.
    void present_if_due() {
        if (!shown_ || !present_pending_) return;
        const std::uint64_t now = SDL_GetTicks64();
        if (now < next_check_ms_) return;
        next_check_ms_ = now + std::uint64_t(refresh_ms_);
        present_pending_ = false;
        present();
    }

    void present() {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (surface == nullptr) return;
        const Viewport v = viewport_for(surface->w, surface->h);
        const bool fits = surface->w >= screen_width * v.scale && surface->h >= screen_height * v.scale;
        const PointerLook pointer{mouse_.pointer_x(), mouse_.pointer_y(), mouse_.pointer_shown()};
        const bool recolor = redraw_all_ || dac_ != presented_dac_ || surface->format->format != mapped_format_;
        Area area = recolor ? whole_screen : changed_area(pointer);
        if (area.empty() || !fits) {
            if (redraw_all_) clear_window(surface);
            return;
        }
        if (recolor) map_colors(surface->format);
        if (redraw_all_) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        draw(surface, v, area, pointer);

        SDL_Rect changed{v.left + area.left * v.scale, v.top + area.top * v.scale,
                         (area.right - area.left + 1) * v.scale, (area.bottom - area.top + 1) * v.scale};
        if (redraw_all_) changed = {0, 0, surface->w, surface->h};
        SDL_UpdateWindowSurfaceRects(window_, &changed, 1);
        last_activity_ms_ = SDL_GetTicks64();
        presented_frame_ = frame_;
        presented_dac_ = dac_;
        presented_pointer_ = pointer;
        redraw_all_ = false;
    }

    bool picture_changed() const {
        const PointerLook pointer{mouse_.pointer_x(), mouse_.pointer_y(), mouse_.pointer_shown()};
        return redraw_all_ || dac_ != presented_dac_ || !changed_area(pointer).empty();
    }

    void clear_window(SDL_Surface* surface) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        SDL_UpdateWindowSurface(window_);
        redraw_all_ = false;
    }

    Area changed_area(const PointerLook& pointer) const {
        Area area;
        const bool frame_changed = std::memcmp(frame_.data(), presented_frame_.data(), frame_.size()) != 0;
        for (int y = 0; frame_changed && y < screen_height; ++y) {
            const std::uint8_t* now = frame_.data() + y * screen_width;
            const std::uint8_t* before = presented_frame_.data() + y * screen_width;
            if (std::memcmp(now, before, screen_width) == 0) continue;
            int left = 0;
            while (now[left] == before[left]) ++left;
            int right = screen_width - 1;
            while (now[right] == before[right]) --right;
            area.add({left, y, right, y});
        }
        if (pointer != presented_pointer_) {
            area.add(presented_pointer_.area());
            area.add(pointer.area());
        }
        return area;
    }

    void map_colors(const SDL_PixelFormat* format) {
        for (int entry = 0; entry < 256; ++entry)
            colors_[std::size_t(entry)] = SDL_MapRGB(format, widen(dac_[entry * 3]), widen(dac_[entry * 3 + 1]),
                                                     widen(dac_[entry * 3 + 2]));
        pointer_black_ = SDL_MapRGB(format, 0, 0, 0);
        pointer_white_ = SDL_MapRGB(format, 255, 255, 255);
        mapped_format_ = format->format;
    }

    // The colour of one screen pixel with the pointer over it.
    std::uint32_t color_at(int x, int y, const PointerLook& pointer) const {
        if (pointer.shown && x >= pointer.x && y >= pointer.y && x - pointer.x < pointer_width &&
            y - pointer.y < pointer_height) {
            const char art = pointer_art[std::size_t(y - pointer.y)][std::size_t(x - pointer.x)];
            if (art == 'X') return pointer_black_;
            if (art == '.') return pointer_white_;
        }
        return colors_[frame_[std::size_t(y) * screen_width + std::size_t(x)]];
    }

    // Writes `area` scaled into the surface, row by row: one scaled row is built and then
    // copied `scale` times.
    void draw(SDL_Surface* surface, const Viewport& v, const Area& area, const PointerLook& pointer) {
        const int bytes_per_pixel = surface->format->BytesPerPixel;
        const int width = (area.right - area.left + 1) * v.scale;
        row_.resize(std::size_t(width));
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
        auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
        for (int y = area.top; y <= area.bottom; ++y) {
            for (int x = area.left; x <= area.right; ++x)
                std::fill_n(row_.begin() + (x - area.left) * v.scale, v.scale, color_at(x, y, pointer));
            for (int copy = 0; copy < v.scale; ++copy) {
                std::uint8_t* dest = pixels + std::size_t(v.top + y * v.scale + copy) * std::size_t(surface->pitch) +
                                     std::size_t(v.left + area.left * v.scale) * std::size_t(bytes_per_pixel);
                write_row(dest, bytes_per_pixel);
            }
        }
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    }

    // One scaled row in the surface's own pixel size.
    void write_row(std::uint8_t* dest, int bytes_per_pixel) const {
        if (bytes_per_pixel == 4) {
            std::memcpy(dest, row_.data(), row_.size() * 4);
            return;
        }
        for (std::uint32_t color : row_) {
            switch (bytes_per_pixel) {
                case 1: *dest = std::uint8_t(color); break;
                case 2: {
                    const auto value = std::uint16_t(color);
                    std::memcpy(dest, &value, 2);
                    break;
                }
                default: {
                    const std::uint8_t bytes[4] = {std::uint8_t(color), std::uint8_t(color >> 8),
                                                   std::uint8_t(color >> 16), std::uint8_t(color >> 24)};
                    const bool big_endian = SDL_BYTEORDER == SDL_BIG_ENDIAN;
                    for (int i = 0; i < 3; ++i) dest[i] = bytes[big_endian ? 2 - i : i];
                    break;
                }
            }
            dest += bytes_per_pixel;
        }
    }

    bool open_audio() {
        if (audio_ != 0) return true;
        if (audio_failed_) return false;
        std::fflush(stderr);
        const SilencedStandardError quiet;
        if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            audio_failed_ = true;
            return false;
        }
        SDL_AudioSpec wanted{};
        wanted.freq = audio_rate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 1;
        wanted.samples = 512;
        wanted.callback = fill_tone;
        wanted.userdata = &wave_;
        SDL_AudioSpec got{};
        audio_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
        // No sound device: the editor runs silent.
        audio_failed_ = audio_ == 0;
        if (audio_failed_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return !audio_failed_;
    }

    void close_idle_audio() {
        if (audio_ == 0 || tone_sounding_) return;
        if (SDL_GetTicks64() - audio_quiet_since_ms_ < audio_idle_close_ms) return;
        SDL_CloseAudioDevice(audio_);
        audio_ = 0;
    }

    bool input_waiting() const { return !keys_.empty() || held_buttons_ != 0 || pressed_since_read_ != 0; }

    // Closing the window ends the program as the quit tool does, with status 0 and the
    // unsaved work kept.
    [[noreturn]] void quit() {
        keep_work();
        shut_down();
        std::exit(0);
    }

    // An ending signal ends the program at the next input read or within a wait: the
    // work is kept first, then the window closes.
    void end_if_signalled() {
        const int signal_number = ending_signal();
        if (signal_number == 0) return;
        keep_work();
        shut_down();
        end_by_signal(signal_number);
    }

    void shut_down() {
        if (audio_ != 0) SDL_CloseAudioDevice(audio_);
        audio_ = 0;
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        window_ = nullptr;
        if (SDL_WasInit(0) != 0) SDL_Quit();
    }

    SDL_Window* window_;
    int refresh_ms_;
    bool shown_ = false;

    std::array<std::uint8_t, screen_bytes> frame_{};
    DacTable dac_ = vga_default_palette();

    // The picture last presented, to present only what changed.
    std::array<std::uint8_t, screen_bytes> presented_frame_{};
    DacTable presented_dac_{};
    PointerLook presented_pointer_;
    bool redraw_all_ = true;
    bool present_pending_ = true;
    std::uint64_t next_check_ms_ = 0;
    std::array<std::uint32_t, 256> colors_{};
    std::uint32_t pointer_black_ = 0;
    std::uint32_t pointer_white_ = 0;
    std::uint32_t mapped_format_ = SDL_PIXELFORMAT_UNKNOWN;
    std::vector<std::uint32_t> row_;

    MouseDriver mouse_;
    int window_pixel_x_ = screen_width / 2;
    int window_pixel_y_ = screen_height / 2;
    int held_buttons_ = 0;
    int pressed_since_read_ = 0;
    KeyQueue keys_{keyboard_buffer_keys};

    std::int64_t debt_us_ = 0;
    bool input_arrived_ = false;
    std::uint64_t last_activity_ms_ = 0;
    std::int64_t last_paced_us_ = 0;
    std::int64_t last_event_poll_us_ = 0;

    ToneWave wave_;
    SDL_AudioDeviceID audio_ = 0;
    bool audio_failed_ = false;
    bool tone_sounding_ = false;
    std::uint64_t audio_quiet_since_ms_ = 0;
};

}  // namespace

std::unique_ptr<Platform> make_sdl_platform(SdlOptions options) {
    // Must be set before the window surface is first taken: the accelerated path pulls in
    // a whole OpenGL stack to show a 320 x 200 picture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // An editor lets the screen saver run as any desktop program does; keeping it off
    // would also cost a session-bus connection at start.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // SIGINT and SIGTERM are the editor's own (toolkit/platform/ending.h), not SDL's quit event.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        write_standard_error(std::string("brimlo: cannot open a window: ") + SDL_GetError() + "\n");
        return nullptr;
    }
    SDL_DisplayMode desktop{};
    const bool known = SDL_GetDesktopDisplayMode(0, &desktop) == 0;
    int scale = options.scale;
    if (scale <= 0)
        scale = known ? std::max(1, std::min(desktop.w * 4 / 5 / screen_width, desktop.h * 4 / 5 / screen_height)) : 2;
    const int refresh_rate = known && desktop.refresh_rate > 0 ? desktop.refresh_rate : 60;

    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window = SDL_CreateWindow(window_title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          screen_width * scale, screen_height * scale, flags);
    if (window == nullptr) {
        write_standard_error(std::string("brimlo: cannot open a window: ") + SDL_GetError() + "\n");
        SDL_Quit();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(window, screen_width, screen_height);
    if (std::string_view(SDL_GetCurrentVideoDriver()) == "x11") end_when_display_lost();
    return std::make_unique<SdlPlatform>(window, std::max(1, 1000 / refresh_rate));
}

}  // namespace toolkit
