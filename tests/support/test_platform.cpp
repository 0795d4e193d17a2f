/*
 * Sets each test up on a fresh headless backend driven by a parsed input script, resets the
 * toolkit's global video, text and mouse state, and reads the tone log back from the attached
 * platform.
 */
#include "tests/support/test_platform.h"

#include <gtest/gtest.h>

#include <utility>

#include "toolkit/input.h"
#include "toolkit/platform/headless.h"
#include "toolkit/text.h"
#include "toolkit/video.h"

namespace testing_support {

void use_test_platform(std::string_view script) {
    toolkit::ParsedScript parsed = toolkit::parse_script(script, "test script");
    // A script that fails to parse marks the test failed but still goes on to attach a platform.
    if (!parsed.ok()) ADD_FAILURE() << parsed.error;
    toolkit::HeadlessOptions options;
    options.script = std::move(parsed.commands);
    options.script_name = "test script";
    toolkit::attach_platform(toolkit::make_headless_platform(std::move(options)));
    toolkit::reset_video();
    toolkit::reset_text();
    toolkit::mouse() = {};
    toolkit::vga_init();
}

std::string_view tone_log() {
    // The cast gives null when some other platform is attached, and then the log reads as empty.
    const auto* headless = dynamic_cast<const toolkit::HeadlessPlatform*>(&toolkit::platform());
    return headless != nullptr ? std::string_view(headless->tone_log()) : std::string_view();
}

}  // namespace testing_support
