#pragma once
// `brimlo-tool palette IN OUT`: palettes between the VGA's .pal and .col, JASC-PAL, GIMP,
// Adobe and Lospec files, and out of banks and pictures.
#include <CLI/CLI.hpp>

namespace cli {

void add_palette_command(CLI::App& app);

}  // namespace cli
