#pragma once
// Where the editor's own data files are found: the current directory first, then beside
// the program, then in the installed data directory.
#include <string>

namespace app {

// The path to open for a data file such as "sprite.bin"; the bare name when none exists,
// so that the open fails as it would have in the current directory.
std::string find_data_file(const std::string& name);

}  // namespace app
