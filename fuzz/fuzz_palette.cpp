// The palette reader on any file: a short, long or odd file loads, every component ends
// 0..63 or 255 (past the end), and a whole palette saves and loads back the same.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "toolkit/palette.h"

namespace {

// Files of any size the editor would meet load; far larger ones may be refused.
constexpr std::size_t always_loads = 1 << 16;

// A file of its own in the temporary directory, removed when the run ends.
struct TemporaryFile {
    std::string path;

    explicit TemporaryFile(const char* stem) {
        const char* dir = std::getenv("TMPDIR");
        path = std::string(dir && *dir ? dir : "/tmp") + "/" + stem + "-XXXXXX";
        const int fd = ::mkstemp(path.data());
        if (fd < 0) std::abort();
        ::close(fd);
    }
    ~TemporaryFile() { std::remove(path.c_str()); }
};

void write_whole(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const TemporaryFile input("brimlo-fuzz-palette");
    static const TemporaryFile output("brimlo-fuzz-palette-out");
    write_whole(input.path, data, size);

    toolkit::Palette palette{};
    if (!toolkit::load_palette_file(input.path, palette)) {
        if (size <= always_loads) std::abort();
        return 0;
    }
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const bool past_end = i >= size;
        if (past_end ? palette[i] != 255 : palette[i] > 63) std::abort();
    }
    // A whole palette saves and loads back the same; a short file's 255s would clamp to 63.
    if (size < palette.size()) return 0;
    toolkit::Palette again{};
    if (!toolkit::save_palette_file(output.path, palette) || !toolkit::load_palette_file(output.path, again) ||
        again != palette)
        std::abort();
    return 0;
}
