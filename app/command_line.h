#pragma once
// The command line: up to three numbers (poll delay, keep loaded interface colours, no
// picture screen) and options that begin with "--" and may stand anywhere among them.
#include <cstdint>
#include <string>

namespace app {

struct CommandLine {
    std::int16_t poll_delay = 1;
    std::int16_t keep_loaded_ui_colors = 0;
    std::int16_t no_picture_screen = 0;

    bool help = false;
    bool version = false;
    bool headless = false;
    bool fullscreen = false;
    bool recover = false;  // start with the newest kept work loaded
    int scale = 0;  // 0: chosen from the desktop's size
    std::string script;
    std::string tone_log;
    int mouse_buttons = 3;
    std::string open_file;  // loaded at start, after the title; empty for none

    std::string error;  // empty when the line could be read
};

CommandLine parse_command_line(int argc, const char* const* argv);

// Reads a number as the editor always has: leading white space and one sign, digits up to
// the first other character, none giving 0; the value is kept in 16 bits.
std::int16_t read_number(const char* text);

const char* usage_text();

}  // namespace app
