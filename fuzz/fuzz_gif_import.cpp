// The GIF import on arbitrary files, through its temporary file: every decoded row is
// written there and read back for the view. The first byte sets a limit on the size of
// files the process may write (0: none), so that writes to the temporary file fail at
// every point of a picture; the import must then fail cleanly. Every key read is Enter.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "formats/gif_import.h"
#include "toolkit/platform.h"
#include "toolkit/video.h"

namespace {

// A machine with a screen and a keyboard whose every key is Enter; nothing else happens.
class EnterOnlyPlatform final : public toolkit::Platform {
public:
    std::uint8_t* frame_buffer() override { return frame_.data(); }
    void set_graphics_mode() override {}
    void set_text_mode() override {}
    void set_dac(int, int, const std::uint8_t*) override {}
    void read_dac(int, int count, std::uint8_t* rgb) override { std::fill(rgb, rgb + 3 * count, std::uint8_t{0}); }
    void set_border(std::uint8_t) override {}
    int mouse_reset() override { return 2; }
    void mouse_show() override {}
    void mouse_hide() override {}
    toolkit::MouseReading mouse_read() override { return {}; }
    void mouse_set_horizontal_range(int, int) override {}
    void mouse_set_vertical_range(int, int) override {}
    bool key_waiting() override { return false; }
    std::uint8_t read_key() override { return 13; }
    std::uint16_t read_key_code() override { return 0x1C0D; }
    void tone_on(unsigned) override {}
    void tone_off() override {}
    void delay_ms(unsigned) override {}
    std::uint32_t seconds_of_day() override { return 0; }
    void console_out(std::string_view) override {}
    void console_error(std::string_view) override {}
    std::uint64_t free_memory_bytes() override { return 0; }
    bool run_shell() override { return false; }

private:
    std::array<std::uint8_t, toolkit::screen_bytes> frame_{};
};

void limit_file_size(rlim_t bytes) {
    const rlimit limit{bytes, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &limit);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Writes past the limit fail with EFBIG instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    // The input is written as "input.GIF" in a folder of its own.
    std::string folder = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/brimlo-fuzz-XXXXXX";
    if (!mkdtemp(folder.data()) || chdir(folder.c_str()) != 0) std::abort();
    toolkit::attach_platform(std::make_unique<EnterOnlyPlatform>());
    toolkit::vga_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::FILE* input = std::fopen("input.GIF", "wb");
    if (!input) std::abort();
    std::fwrite(data + 1, 1, size - 1, input);
    std::fclose(input);

    const rlim_t limit = data[0] == 0 ? RLIM_INFINITY : rlim_t{data[0]} * 509;
    limit_file_size(limit);
    toolkit::Palette palette{};
    const std::int16_t result = formats::gif_import("input", palette);
    limit_file_size(RLIM_INFINITY);

    const bool failed = formats::gif_import_state().temp_file_failed;
    if (result == formats::gif_import_not_opened) std::abort();
    if ((result == formats::gif_import_failed) != failed) std::abort();
    return 0;
}
