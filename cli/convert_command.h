#pragma once
// `brimlo-tool convert IN OUT`: one picture between BLK, PAK, PCX, CEL, GIF (read only), PNG
// and a bank slot, chosen by the files' extensions.
#include <CLI/CLI.hpp>

namespace cli {

void add_convert_command(CLI::App& app);

}  // namespace cli
