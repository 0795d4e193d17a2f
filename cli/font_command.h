#pragma once
// `brimlo-tool font IN OUT.zft`: bitmap fonts (BDF, PCF, ...) into the editor's font files.
#include <CLI/CLI.hpp>

namespace cli {

void add_font_command(CLI::App& app);

}  // namespace cli
