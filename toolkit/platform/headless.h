#pragma once
// The platform of scripted runs and tests: an in-memory screen, input played from a
// script on a virtual clock, tones captured as text (docs: SCRIPTING.md).
//
// A run that makes no progress for 10,000 virtual ms while the editor reads input is
// ended from inside that read. Progress is a command applied, a key read to its end, a
// pointer change read, or a wait running. With commands left, "script stalled at line N"
// names the line of the command held back (status 4); with none left, "script ended at
// line N while the editor was still running" names the line of the last command, 0 for
// an empty script (status 3).
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/platform.h"
#include "toolkit/platform/mouse_driver.h"
#include "toolkit/platform/script.h"
#include "toolkit/platform/vga_dac.h"

namespace toolkit {

struct HeadlessOptions {
    std::vector<ScriptCommand> script;
    std::string script_name;
    // Every tone is appended to this file as "HZ MS"; none when empty.
    std::string tone_log_path;
    // What the mouse reset reports; 0 is no mouse.
    int mouse_buttons = 3;
};

class HeadlessPlatform final : public Platform {
public:
    explicit HeadlessPlatform(HeadlessOptions options);

    std::uint8_t* frame_buffer() override { return frame_.data(); }
    void set_graphics_mode() override;
    void set_text_mode() override {}
    void set_dac(int first, int count, const std::uint8_t* rgb) override;
    void read_dac(int first, int count, std::uint8_t* rgb) override;
    void set_border(std::uint8_t color) override { border_ = color; }

    int mouse_reset() override;
    void mouse_show() override { mouse_.show(); }
    void mouse_hide() override { mouse_.hide(); }
    MouseReading mouse_read() override;
    void mouse_set_horizontal_range(int min_units, int max_units) override;
    void mouse_set_vertical_range(int min_y, int max_y) override;

    bool key_waiting() override;
    std::uint8_t read_key() override;
    std::uint16_t read_key_code() override;

    void tone_on(unsigned frequency) override;
    void tone_off() override;
    void delay_ms(unsigned ms) override { clock_ += ms; }
    // Seconds of the virtual clock, so that a scripted run repeats exactly.
    std::uint32_t seconds_of_day() override;

    void console_out(std::string_view text) override;
    void console_error(std::string_view text) override;
    std::uint64_t free_memory_bytes() override;
    int run_shell() override;

    // For tests: the virtual clock, the pointer's visibility count, the tones so far.
    std::uint64_t now_ms() const { return clock_; }
    int pointer_visibility() const { return mouse_.visibility(); }
    const std::string& tone_log() const { return tone_text_; }
    std::uint8_t border() const { return border_; }

private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    // One input read: the clock moves on, the script is played as far as it may go, and a
    // run that no longer progresses is ended.
    void begin_input_read();
    bool held_back(const ScriptCommand& command, bool applied_this_read) const;
    void apply(const ScriptCommand& command);
    void note_progress();
    void end_run_if_stuck();
    void end_if_signalled();
    [[noreturn]] void end_run(int status, const std::string& message);
    // Moves the clock to just before a running wait ends when nothing else can happen
    // until then, so blocking reads do not count through long waits one by one.
    void skip_to_end_of_wait();
    void note_key_read(std::size_t keys_before);
    void write_snapshot(const std::string& file);
    void write_dac(const std::string& file);
    void log_tone(unsigned frequency, std::uint64_t ms);

    HeadlessOptions options_;
    std::array<std::uint8_t, screen_bytes> frame_{};
    DacTable dac_{};
    std::uint8_t border_ = 0;

    MouseDriver mouse_;
    int held_buttons_ = 0;
    bool pointer_change_unread_ = false;
    KeyQueue keys_{SIZE_MAX};

    std::uint64_t clock_ = 0;
    std::size_t next_command_ = 0;
    std::uint64_t wait_until_ = 0;
    // When the run last made progress (a command applied, a key or pointer change read,
    // a wait ended); a run that makes none for the limit is ended.
    std::uint64_t progress_at_ = 0;

    bool tone_sounding_ = false;
    unsigned tone_frequency_ = 0;
    std::uint64_t tone_started_ = 0;
    std::string tone_text_;
    std::unique_ptr<std::FILE, FileCloser> tone_file_;
};

std::unique_ptr<HeadlessPlatform> make_headless_platform(HeadlessOptions options);

}  // namespace toolkit
