#pragma once
// The platform of real use: the screen in a window, the pointer drawn over it, the PC
// keyboard's codes from SDL's keys, tones as a square wave.
#include <memory>

#include "toolkit/platform.h"

namespace toolkit {

struct SdlOptions {
    // Window pixels per screen pixel; 0 picks the largest that fits 80 % of the desktop.
    int scale = 0;
    bool fullscreen = false;
};

// Nothing when no window can be opened; the reason is on standard error.
std::unique_ptr<Platform> make_sdl_platform(SdlOptions options);

}  // namespace toolkit
