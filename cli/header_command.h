#pragma once
// `brimlo-tool header BANK OUT.h`: sprites and palette as C (or NASM) source for mode-13h
// programs.
#include <CLI/CLI.hpp>

namespace cli {

void add_header_command(CLI::App& app);

}  // namespace cli
