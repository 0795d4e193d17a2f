#pragma once
// The input script of a headless run (docs: SCRIPTING.md): one command a line, parsed
// into the steps the platform plays. `click` and `drag` become their pointer steps and
// `type` one batch of keys; every step keeps the line it came from.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/platform/pc_keyboard.h"

namespace toolkit {

enum class ScriptAction {
    move,      // the pointer goes to (x, y)
    buttons,   // exactly `buttons` are held from now on
    keys,      // `keys` are queued
    wait,      // `ms` virtual milliseconds pass
    snapshot,  // the screen is written to `file` as a PNG
    dac,       // the hardware palette is written to `file`
};

struct ScriptCommand {
    ScriptAction action = ScriptAction::move;
    int line = 0;
    int x = 0;
    int y = 0;
    int buttons = 0;
    std::vector<KeyStroke> keys;
    std::uint32_t ms = 0;
    std::string file;

    bool moves_pointer() const { return action == ScriptAction::move || action == ScriptAction::buttons; }
};

struct ParsedScript {
    std::vector<ScriptCommand> commands;
    // "FILE:N: what is wrong" for the first line that cannot be parsed; empty when all can.
    std::string error;

    bool ok() const { return error.empty(); }
};

ParsedScript parse_script(std::string_view text, std::string_view file_name);

}  // namespace toolkit
