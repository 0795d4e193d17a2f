#include "toolkit/platform/x11_display.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "toolkit/platform/ending.h"
#include "toolkit/platform/host.h"

namespace toolkit {

namespace {

constexpr int display_lost_status = 1;

// Taken while the connection is alive: the handler must not ask Xlib.
std::string& lost_message() {
    static std::string message;
    return message;
}

// Xlib ends the process itself when this returns, through exit() and so through the
// window's teardown on the dead connection; it never returns.
int end_on_lost_display(Display*) {
    keep_work();
    write_standard_error(lost_message());
    std::fflush(nullptr);
    _exit(display_lost_status);
}

}  // namespace

void end_when_display_lost() {
    const char* name = std::getenv("DISPLAY");
    lost_message() = "brimlo: lost the connection to the display";
    if (name != nullptr && *name != '\0') lost_message() += std::string(" ") + name;
    lost_message() += "\n";
    XSetIOErrorHandler(end_on_lost_display);
}

}  // namespace toolkit
