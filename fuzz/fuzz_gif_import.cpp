// The GIF import on arbitrary files, through its temporary file: every decoded row is
// written there and read back for the view. The first byte sets a limit on the size of
// files the process may write (0: none), so that writes to the temporary file fail at
// every point of a picture; the import must then fail cleanly. Every key is Enter.
#include <sys/resource.h>
#include <stdlib.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "formats/gif_import.h"
#include "toolkit/platform/headless.h"
#include "toolkit/video.h"

namespace {

// Enter, then a pause, as often as the import could want a key: once per extension and
// once per image at most. The pause makes each Enter the last of its batch, so each one
// ends one view.
std::vector<toolkit::ScriptCommand> enter_presses(std::size_t count) {
    std::vector<toolkit::ScriptCommand> script;
    for (std::size_t i = 0; i < count; ++i) {
        toolkit::ScriptCommand enter;
        enter.action = toolkit::ScriptAction::keys;
        enter.keys = {toolkit::KeyStroke{13, 0x1C}};
        toolkit::ScriptCommand pause;
        pause.action = toolkit::ScriptAction::wait;
        pause.ms = 5;
        script.push_back(std::move(enter));
        script.push_back(std::move(pause));
    }
    return script;
}

void limit_file_size(rlim_t bytes) {
    const rlimit limit{bytes, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &limit);
}

// The input goes to "input.GIF" in a folder of its own, whose path holds no "." (the
// import cuts a name at its first "." to put ".GIF" there).
std::string input_name;
std::string input_folder;

void remove_input() {
    std::remove((input_name + ".GIF").c_str());
    rmdir(input_folder.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    input_folder = "/tmp/brimlo-fuzz-XXXXXX";
    if (!mkdtemp(input_folder.data())) std::abort();
    input_name = input_folder + "/input";
    std::atexit(remove_input);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::FILE* input = std::fopen((input_name + ".GIF").c_str(), "wb");
    if (!input) std::abort();
    std::fwrite(data + 1, 1, size - 1, input);
    std::fclose(input);

    toolkit::HeadlessOptions options;
    options.script = enter_presses(size / 2 + 16);
    toolkit::attach_platform(toolkit::make_headless_platform(std::move(options)));
    toolkit::vga_init();

    const rlim_t limit = data[0] == 0 ? RLIM_INFINITY : rlim_t{data[0]} * 509;
    // Writes past the limit fail with EFBIG instead of raising SIGXFSZ, which the fuzzer
    // itself takes for a fault.
    const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    limit_file_size(limit);
    toolkit::Palette palette{};
    const std::int16_t result = formats::gif_import(input_name, palette);
    limit_file_size(RLIM_INFINITY);
    std::signal(SIGXFSZ, previous_handler);

    const bool failed = formats::gif_import_state().temp_file_failed;
    if (result == formats::gif_import_not_opened) std::abort();
    if ((result == formats::gif_import_failed) != failed) std::abort();
    return 0;
}
