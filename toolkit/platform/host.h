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
// input is /dev/null, so an interactive shell ends at once. False when it could not start.
bool run_command_interpreter(bool input_from_null);

}  // namespace toolkit
