/*
 * Turns the argument list into a CommandLine. Arguments starting with "--" are options:
 * takes_value sorts them, and each is either applied as a flag or given the next argument. Every
 * other argument is read with read_number and fills poll_delay, keep_loaded_ui_colors and
 * no_picture_screen in that order. Reading stops at the first error, which is left in line.error.
 */
#include "app/command_line.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <string_view>

namespace app {

namespace {

// The whole text must be a number, so "4x" stops from_chars at "x" and fails, as do "" and any
// value outside min..max; out is then left as it was.
bool read_count(std::string_view text, int min, int max, int& out) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || value < min || value > max) return false;
    out = value;
    return true;
}

// Options that take a value: the value is the next argument.
bool take_value(std::string_view name, const char* value, CommandLine& line) {
    if (name == "--script") {
        line.script = value;
        return true;
    }
    if (name == "--open") {
        line.open_file = value;
        return true;
    }
    if (name == "--tone-log") {
        line.tone_log = value;
        return true;
    }
    // A bad value still counts as taken: the function returns true with error set, which ends
    // parsing.
    if (name == "--mouse-buttons") {
        if (read_count(value, 0, 3, line.mouse_buttons)) return true;
        line.error = "--mouse-buttons takes a number from 0 to 3";
        return true;
    }
    if (name == "--scale") {
        if (read_count(value, 1, 16, line.scale)) return true;
        line.error = "--scale takes a number from 1 to 16";
        return true;
    }
    return false;
}

// Must name the same options that take_value handles.
bool takes_value(std::string_view name) {
    return name == "--open" || name == "--script" || name == "--tone-log" || name == "--mouse-buttons" ||
           name == "--scale";
}

void apply_flag(std::string_view name, CommandLine& line) {
    // Flags only set their field, so repeating one changes nothing.
    if (name == "--help")
        line.help = true;
    else if (name == "--version")
        line.version = true;
    else if (name == "--headless")
        line.headless = true;
    else if (name == "--fullscreen")
        line.fullscreen = true;
    else if (name == "--recover")
        line.recover = true;
    else
        line.error = "unknown option " + std::string(name);
}

}  // namespace

std::int16_t read_number(const char* text) {
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    std::uint16_t value = 0;  // wraps as the 16-bit original does
    while (std::isdigit(static_cast<unsigned char>(*text))) value = static_cast<std::uint16_t>(value * 10 + (*text++ - '0'));
    // Negated in 16 bits: 5 becomes 65531, which reads back as -5.
    if (negative) value = static_cast<std::uint16_t>(-value);
    return static_cast<std::int16_t>(value);
}

CommandLine parse_command_line(int argc, const char* const* argv) {
    CommandLine line;
    int numbers = 0;
    // error.empty() in the condition stops reading at the first bad argument.
    for (int i = 1; i < argc && line.error.empty(); ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with("--")) {
            // Any other "--" name reaches apply_flag, which records it as unknown.
            if (!takes_value(arg)) {
                apply_flag(arg, line);
            } else if (i + 1 >= argc) {
                // A desktop launcher given no file leaves "--open" alone at the end.
                if (arg != "--open") line.error = std::string(arg) + " needs a value";
            } else {
                // ++i consumes the value, so it is never read as a number, even when it begins
                // with "--".
                take_value(arg, argv[++i], line);
            }
            continue;
        }
        // Any argument without "--", even a word, takes the next number place; "abc" sets it to 0.
        const std::int16_t value = read_number(argv[i]);
        if (numbers == 0) line.poll_delay = value;
        if (numbers == 1) line.keep_loaded_ui_colors = value;
        if (numbers == 2) line.no_picture_screen = value;
        ++numbers;  // further numbers are ignored
    }
    return line;
}

// The defaults listed match CommandLine's initial values: poll_delay 1, the two flags 0 and three
// mouse buttons.
const char* usage_text() {
    return "Usage: brimlo [options] [poll_delay [keep_loaded_ui_colors [no_picture_screen]]]\n"
           "\n"
           "  poll_delay              milliseconds to sleep after every mouse poll (default 1)\n"
           "  keep_loaded_ui_colors   non-zero: keep entries 253..255 of loaded palettes (default 0)\n"
           "  no_picture_screen       non-zero: run without the picture screen (default 0)\n"
           "\n"
           "Options:\n"
           "  --help                  show this text and exit\n"
           "  --version               show the version and exit\n"
           "  --open FILE             load FILE after the title: a sprite bank (.spr) or a\n"
           "                          picture (.blk, .pak, .pcx, .cel, .gif)\n"
           "  --scale N               window scale, 1..16 (default: fits the desktop)\n"
           "  --fullscreen            start full screen (Alt+Enter toggles)\n"
           "  --recover               start with the newest recovery or autosave folder loaded\n"
           "  --headless              run without a window, sound or real time\n"
           "  --script FILE           headless input: one command a line\n"
           "  --tone-log FILE         headless: append every tone as \"HZ MS\"\n"
           "  --mouse-buttons N       headless: buttons the mouse reports (default 3)\n"
           "\n"
           "Unsaved work is kept: at any ending but a failed start, the bank (with its palette),\n"
           "the picture and the work sprite, where they differ from what was last loaded or\n"
           "saved, go into a new folder $XDG_STATE_HOME/brimlo/recovery/YYYYMMDD-HHMMSS/\n"
           "(XDG_STATE_HOME defaults to ~/.local/state); the 20 newest folders are kept. While\n"
           "work is unsaved it is also autosaved once a minute to $XDG_STATE_HOME/brimlo/autosave/.\n";
}

}  // namespace app
