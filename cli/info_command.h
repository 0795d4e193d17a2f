#pragma once
// `brimlo-tool info FILE...`: what each file is, its size and palette, and a bank's slots.
#include <CLI/CLI.hpp>

namespace cli {

void add_info_command(CLI::App& app);

}  // namespace cli
