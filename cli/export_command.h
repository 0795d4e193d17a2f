#pragma once
// `brimlo-tool export BANK (--sheet OUT.png [--data OUT.json] | --split DIR)`: a bank's
// sprites as one indexed sprite sheet with Aseprite-style JSON, or as one PNG per sprite.
#include <CLI/CLI.hpp>

namespace cli {

void add_export_command(CLI::App& app);

}  // namespace cli
