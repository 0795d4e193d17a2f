// Brimlo: a mouse-driven editor for 256-colour bitmap sprites.
#include <cstdio>
#include <memory>
#include <string>

#include "app/command_line.h"
#include "app/startup.h"
#include "toolkit/file_io.h"
#include "toolkit/platform.h"
#include "toolkit/platform/ending.h"
#include "toolkit/platform/headless.h"
#include "toolkit/platform/script.h"
#include "toolkit/platform/sdl.h"

namespace {

constexpr std::size_t max_script_bytes = 16 * 1024 * 1024;

// The headless backend with its script; none (after a message) when the script cannot be
// read or parsed.
std::unique_ptr<toolkit::Platform> make_headless(const app::CommandLine& line) {
    toolkit::HeadlessOptions options;
    options.tone_log_path = line.tone_log;
    options.mouse_buttons = line.mouse_buttons;
    if (line.script.empty()) return toolkit::make_headless_platform(std::move(options));
    // A script may come through a pipe: brimlo --headless --script <(make-script).
    std::error_code why;
    const auto bytes = toolkit::read_stream(line.script, max_script_bytes, &why);
    if (!bytes) {
        std::fprintf(stderr, "%s: cannot read the script: %s\n", line.script.c_str(), why.message().c_str());
        return nullptr;
    }
    const std::string text(bytes->begin(), bytes->end());
    toolkit::ParsedScript parsed = toolkit::parse_script(text, line.script);
    if (!parsed.ok()) {
        std::fprintf(stderr, "%s\n", parsed.error.c_str());
        return nullptr;
    }
    options.script = std::move(parsed.commands);
    options.script_name = line.script;
    return toolkit::make_headless_platform(std::move(options));
}

bool headless_only_options_given(const app::CommandLine& line) {
    return !line.script.empty() || !line.tone_log.empty() || line.mouse_buttons != 3;
}

}  // namespace

int main(int argc, char** argv) {
    const app::CommandLine line = app::parse_command_line(argc, argv);
    if (!line.error.empty()) {
        std::fprintf(stderr, "brimlo: %s\n\n%s", line.error.c_str(), app::usage_text());
        return 2;
    }
    if (line.help) {
        std::fputs(app::usage_text(), stdout);
        return 0;
    }
    if (line.version) {
        std::puts("Brimlo V3.5");
        return 0;
    }
    if (!line.headless && headless_only_options_given(line)) {
        std::fputs("brimlo: --script, --tone-log and --mouse-buttons need --headless\n", stderr);
        return 2;
    }
    // Before the platform starts, so that SDL leaves these signals to the editor.
    toolkit::catch_ending_signals();
    std::unique_ptr<toolkit::Platform> platform =
        line.headless ? make_headless(line) : toolkit::make_sdl_platform({line.scale, line.fullscreen});
    if (!platform) return 2;
    toolkit::attach_platform(std::move(platform));
    return app::run_editor(line);
}
