/*
 * Keeps the single attached Platform in a function-local static; platform() aborts with a message
 * while none is attached.
 */
#include "toolkit/platform.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace toolkit {

namespace {
std::unique_ptr<Platform>& attached() {
    static std::unique_ptr<Platform> p;
    return p;
}
}  // namespace

Platform& platform() {
    auto& p = attached();
    if (!p) {
        std::fputs("brimlo: no platform attached\n", stderr);
        std::abort();
    }
    return *p;
}

void attach_platform(std::unique_ptr<Platform> p) { attached() = std::move(p); }

// After this, platform() aborts until another is attached.
std::unique_ptr<Platform> detach_platform() { return std::move(attached()); }

}  // namespace toolkit
