#pragma once
// Tests draw on a real headless platform: the toolkit's state is reset and a fresh backend
// with the given script (SCRIPTING.md's commands) is attached before each case.
#include <string_view>

#include "toolkit/platform.h"

namespace testing_support {

// Attaches a new headless platform running `script`, resets the toolkit's video, text and
// mouse state, and sets the graphics mode as vga_init does.
void use_test_platform(std::string_view script = "");

// The tones the platform sounded so far, one "HZ MS" line each.
std::string_view tone_log();

}  // namespace testing_support
