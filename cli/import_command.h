#pragma once
// `brimlo-tool import --into BANK ...`: sprites from a sheet with JSON data, a sheet cut
// into a grid, or frame files, into bank slots.
#include <CLI/CLI.hpp>

namespace cli {

void add_import_command(CLI::App& app);

}  // namespace cli
