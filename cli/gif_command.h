#pragma once
// `brimlo-tool gif BANK OUT.gif`: a bank's sprites as an animated GIF with its exact palette.
#include <CLI/CLI.hpp>

namespace cli {

void add_gif_command(CLI::App& app);

}  // namespace cli
