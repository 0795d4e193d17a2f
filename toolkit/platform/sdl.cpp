#include "toolkit/platform/sdl.h"

#include "toolkit/platform/host.h"

namespace toolkit {

std::unique_ptr<Platform> make_sdl_platform(SdlOptions) {
    write_standard_error("brimlo: the window is not built yet\n");
    return nullptr;
}

}  // namespace toolkit
