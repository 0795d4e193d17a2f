#pragma once
// `brimlo-tool remap BANK --palette FILE`: a bank's sprites fitted to another palette.
#include <CLI/CLI.hpp>

namespace cli {

void add_remap_command(CLI::App& app);

}  // namespace cli
