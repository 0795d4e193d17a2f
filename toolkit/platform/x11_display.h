#pragma once
// The X server going away (a crash, a dropped remote session, a logout) is an ending too.

namespace toolkit {

// From now on a lost connection to the X server keeps the unsaved work (keep_work), says
// so on standard error and ends the process with status 1 at once: nothing may call into
// SDL or Xlib on a dead connection, so no teardown runs.
void end_when_display_lost();

}  // namespace toolkit
