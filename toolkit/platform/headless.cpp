#include "toolkit/platform/headless.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <utility>

#include "toolkit/platform/ending.h"
#include "toolkit/platform/host.h"
#include "toolkit/platform/png_writer.h"

namespace toolkit {

namespace {

// Virtual milliseconds a run may go on reading input without making progress.
constexpr std::uint64_t progress_limit_ms = 10000;

// The speaker's timer divides 1,193,181 Hz by the frequency in 16 bits; it cannot sound
// 18 Hz or less, and the toolkit ignores such tones.
constexpr unsigned lowest_frequency = 19;

// A 6-bit DAC component as an 8-bit one, with the top bits repeated below.
std::uint8_t widen(std::uint8_t component) { return std::uint8_t((component << 2) | (component >> 4)); }

}  // namespace

HeadlessPlatform::HeadlessPlatform(HeadlessOptions options)
    : options_(std::move(options)), dac_(vga_default_palette()) {
    if (options_.tone_log_path.empty()) return;
    tone_file_.reset(std::fopen(options_.tone_log_path.c_str(), "a"));
    if (!tone_file_) console_error("brimlo: cannot write the tone log " + options_.tone_log_path + "\n");
}

void HeadlessPlatform::set_graphics_mode() {
    frame_.fill(0);
    dac_ = vga_default_palette();
}

void HeadlessPlatform::set_dac(int first, int count, const std::uint8_t* rgb) {
    store_dac_entries(dac_, first, count, rgb);
}

void HeadlessPlatform::read_dac(int first, int count, std::uint8_t* rgb) { load_dac_entries(dac_, first, count, rgb); }

int HeadlessPlatform::mouse_reset() {
    mouse_.reset();
    return std::max(options_.mouse_buttons, 0);
}

MouseReading HeadlessPlatform::mouse_read() {
    begin_input_read();
    if (pointer_change_unread_) {
        pointer_change_unread_ = false;
        note_progress();
    }
    return mouse_.reading(held_buttons_);
}

void HeadlessPlatform::mouse_set_horizontal_range(int min_units, int max_units) {
    mouse_.set_horizontal_range(min_units, max_units);
}

void HeadlessPlatform::mouse_set_vertical_range(int min_y, int max_y) { mouse_.set_vertical_range(min_y, max_y); }

bool HeadlessPlatform::key_waiting() {
    begin_input_read();
    return !keys_.empty();
}

std::uint8_t HeadlessPlatform::read_key() {
    for (begin_input_read(); keys_.empty(); begin_input_read()) skip_to_end_of_wait();
    const std::size_t keys_before = keys_.size();
    const std::uint8_t code = keys_.take_character();
    note_key_read(keys_before);
    return code;
}

std::uint16_t HeadlessPlatform::read_key_code() {
    for (begin_input_read(); keys_.empty(); begin_input_read()) skip_to_end_of_wait();
    const std::size_t keys_before = keys_.size();
    const std::uint16_t code = keys_.take_code();
    note_key_read(keys_before);
    return code;
}

void HeadlessPlatform::tone_on(unsigned frequency) {
    if (frequency < lowest_frequency) return;
    if (tone_sounding_) log_tone(tone_frequency_, clock_ - tone_started_);
    tone_sounding_ = true;
    tone_frequency_ = frequency;
    tone_started_ = clock_;
}

void HeadlessPlatform::tone_off() {
    if (!tone_sounding_) return;
    tone_sounding_ = false;
    log_tone(tone_frequency_, clock_ - tone_started_);
}

std::uint32_t HeadlessPlatform::seconds_of_day() { return std::uint32_t(clock_ / 1000 % 86400); }

void HeadlessPlatform::console_out(std::string_view text) { write_standard_output(text); }

void HeadlessPlatform::console_error(std::string_view text) { write_standard_error(text); }

std::uint64_t HeadlessPlatform::free_memory_bytes() { return available_memory_bytes(); }

// A scripted run must never wait for a person: the shell gets no input and ends at once.
int HeadlessPlatform::run_shell() { return run_command_interpreter(true); }

void HeadlessPlatform::begin_input_read() {
    end_if_signalled();
    ++clock_;
    bool applied = false;
    while (next_command_ < options_.script.size()) {
        const ScriptCommand& command = options_.script[next_command_];
        if (held_back(command, applied)) break;
        apply(command);
        ++next_command_;
        applied = true;
        note_progress();
    }
    end_run_if_stuck();
}

bool HeadlessPlatform::held_back(const ScriptCommand& command, bool applied_this_read) const {
    if (!keys_.empty() || clock_ < wait_until_) return true;
    if (command.moves_pointer() && pointer_change_unread_) return true;
    // A snapshot shows what the editor made of the command before it, which it can only
    // have done by the time it reads input again.
    const bool records = command.action == ScriptAction::snapshot || command.action == ScriptAction::dac;
    return records && applied_this_read;
}

void HeadlessPlatform::apply(const ScriptCommand& command) {
    switch (command.action) {
        case ScriptAction::move:
            mouse_.move_to_pixel(command.x, command.y);
            pointer_change_unread_ = true;
            break;
        case ScriptAction::buttons:
            held_buttons_ = command.buttons;
            pointer_change_unread_ = true;
            break;
        case ScriptAction::keys:
            for (const KeyStroke& key : command.keys) keys_.push(key);
            break;
        case ScriptAction::wait: wait_until_ = clock_ + command.ms; break;
        case ScriptAction::snapshot: write_snapshot(command.file); break;
        case ScriptAction::dac: write_dac(command.file); break;
    }
}

// A running wait is progress until it ends.
void HeadlessPlatform::note_progress() { progress_at_ = std::max(clock_, wait_until_); }

void HeadlessPlatform::end_run_if_stuck() {
    if (clock_ < progress_at_ + progress_limit_ms) return;
    const auto& script = options_.script;
    if (next_command_ < script.size())
        end_run(4, "script stalled at line " + std::to_string(script[next_command_].line) + "\n");
    const int last_line = script.empty() ? 0 : script.back().line;
    end_run(3, "script ended at line " + std::to_string(last_line) + " while the editor was still running\n");
}

// An ending signal ends the run at the editor's next input read, with its work kept.
void HeadlessPlatform::end_if_signalled() {
    const int signal_number = ending_signal();
    if (signal_number == 0) return;
    keep_work();
    end_by_signal(signal_number);
}

void HeadlessPlatform::end_run(int status, const std::string& message) {
    // Ends from inside the editor's input read: nothing of the editor may run on, so the
    // process ends at once, with what was written so far flushed.
    std::fflush(nullptr);
    write_standard_error(message);
    std::fflush(stderr);
    std::_Exit(status);
}

void HeadlessPlatform::skip_to_end_of_wait() {
    if (keys_.empty() && clock_ + 1 < wait_until_) clock_ = wait_until_ - 1;
}

// A key counts as read once all of it is: an extended key after its scan code.
void HeadlessPlatform::note_key_read(std::size_t keys_before) {
    if (keys_.size() < keys_before) note_progress();
}

void HeadlessPlatform::write_snapshot(const std::string& file) {
    std::vector<std::uint8_t> rgb(std::size_t(screen_bytes) * 3);
    for (std::size_t pixel = 0; pixel < frame_.size(); ++pixel)
        for (std::size_t component = 0; component < 3; ++component)
            rgb[pixel * 3 + component] = widen(dac_[std::size_t(frame_[pixel]) * 3 + component]);
    if (!write_rgb_png(file, screen_width, screen_height, rgb))
        console_error("brimlo: cannot write the snapshot " + file + "\n");
}

void HeadlessPlatform::write_dac(const std::string& file) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(dac_.data()), std::streamsize(dac_.size()));
    out.close();
    if (!out) console_error("brimlo: cannot write the palette dump " + file + "\n");
}

void HeadlessPlatform::log_tone(unsigned frequency, std::uint64_t ms) {
    const std::string line = std::to_string(frequency) + " " + std::to_string(ms) + "\n";
    tone_text_ += line;
    if (!tone_file_) return;
    std::fputs(line.c_str(), tone_file_.get());
    std::fflush(tone_file_.get());
}

std::unique_ptr<HeadlessPlatform> make_headless_platform(HeadlessOptions options) {
    return std::make_unique<HeadlessPlatform>(std::move(options));
}

}  // namespace toolkit
