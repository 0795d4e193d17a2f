#pragma once
// The editor's start-up palette (resources/default_palette.txt), built into the program.
#include "toolkit/palette.h"

namespace cli {

extern const toolkit::Palette startup_palette;

}  // namespace cli
