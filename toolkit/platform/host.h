#pragma once
// What both backends take from the host system the same way: the console, the kernel's
// count of available memory, and the user's command interpreter.
#include <cstdint>
#include <string_view>

namespace toolkit {

void write_standard_output(std::string_view text);
void write_standard_error(std::string_view text);

// MemAvailable of /proc/meminfo; the free pages when the kernel does not say.
std::uint64_t available_memory_bytes();

// Runs $SHELL (else /bin/sh) and waits for it to end. With input_from_null its standard
// input is /dev/null, so an interactive shell ends at once. 0, or the error number of why
// it could not start.
int run_command_interpreter(bool input_from_null);

// Runs $SHELL (else /bin/sh) in a terminal window and waits for the terminal to close: the
// system's choice (x-terminal-emulator), else the program $TERMINAL names, else xterm, each
// started as `TERMINAL -e SHELL`. 0, or the error number of the last one tried.
int run_shell_in_terminal_emulator();

}  // namespace toolkit
