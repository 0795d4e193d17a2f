#pragma once
// The editor from start-up to shutdown.
#include "app/command_line.h"

namespace app {

// Brings the editor up on the attached platform, runs it and shuts it down; the process's
// exit status: 0 after the quit tool, 1 after a fatal start-up failure.
int run_editor(const CommandLine& line);

}  // namespace app
