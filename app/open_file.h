#pragma once
// The file named on the command line (--open), loaded once the title has closed, as the
// user would load it through the menus.
#include <string>

namespace app {

// A sprite bank replaces the bank as tool 21 does; a BLK, PAK, PCX, CEL or GIF file becomes
// the picture as the load menu makes it. The kind comes from the extension (any case), or
// from the sprite file's signature when the extension names none. A file that cannot be
// loaded beeps as a failed load does and leaves one line on stderr naming the file and the
// reason; the editor goes on either way.
void open_file_at_start(const std::string& path);

}  // namespace app
