// brimlo-tool on a full bank: 1000 sprites of 64 x 64 exported to a sheet with JSON data and
// imported back, each a run of the real program; beside them ImageMagick's `montage` making
// one sheet of the same 1000 frames from PNG files, in the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "formats/sprite_file.h"

namespace {

namespace fs = std::filesystem;

// Slots are filled from 1 up to sprite_count, and each sprite is a square sprite_side pixels wide.
constexpr int sprite_count = 1000;
constexpr int sprite_side = 64;
// The path is absolute because execv does not search PATH; the montage benchmark skips itself when
// this file is absent.
constexpr const char* montage = "/usr/bin/montage";

// Runs `words` in `folder` with its output discarded; true when it exits with status 0.
bool run(const fs::path& folder, std::vector<std::string> words) {
    // execv wants a null-terminated array of mutable char pointers; they point into `words`, which
    // is taken by value and so lives until run returns.
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        // The child opens /dev/null and changes folder before exec; if either fails, or exec
        // itself fails, it exits with 127, so the parent sees a non-zero status and returns false.
        const int null = ::open("/dev/null", O_WRONLY);
        if (null < 0 || ::chdir(folder.c_str()) != 0) ::_exit(127);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // A failed fork gives -1, and child > 0 then returns false without waiting; a child killed by
    // a signal fails WIFEXITED.
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The scratch folder: bank.spr with every slot filled, and its frames as PNG files.
class Workspace {
public:
    Workspace() {
        // mkdtemp replaces the trailing XXXXXX in place, so pattern names the new folder
        // afterwards; on failure folder_ stays empty, ready_ stays false and the destructor
        // removes nothing.
        std::string pattern = (fs::temp_directory_path() / "brimlo-bench-cli-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        folder_ = pattern;
        auto table = std::make_unique<formats::SpriteTable>();
        for (int slot = 1; slot <= sprite_count; ++slot) {
            (*table)[slot] = toolkit::make_block(sprite_side, sprite_side);
            std::uint8_t* p = (*table)[slot]->pixels();
            // Each pixel mixes its position with its slot, so the sprites differ from one another;
            // for slot 1, i = 0 gives 1, and % 256 keeps every value inside a byte.
            for (int i = 0; i < sprite_side * sprite_side; ++i) p[i] = std::uint8_t((i % 61 + i / 97 + slot) % 256);
        }
        toolkit::Palette palette{};
        // Every entry is (i * 7) % 64, so it stays within 0–63, the 6-bit component range that
        // banks hold.
        for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = std::uint8_t((i * 7) % 64);
        const auto bytes = formats::encode_sprite_file(palette, *table);
        std::ofstream(folder_ / "bank.spr", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Both exports run once, during setup: the split frames feed montage, and sheet.png with
        // sheet.json feed the import benchmark; the && runs the sheet export only if the split
        // succeeded.
        ready_ = run(folder_, {BRIMLO_TOOL_BINARY, "export", "bank.spr", "--split", "frames"}) &&
                 run(folder_, {BRIMLO_TOOL_BINARY, "export", "bank.spr", "--sheet", "sheet.png", "--data", "sheet.json"});
        for (const auto& entry : fs::directory_iterator(folder_ / "frames")) frames_.push_back("frames/" + entry.path().filename().string());
        // Sorted because directory_iterator gives no fixed order, and montage lays frames out in
        // the order it receives them.
        std::sort(frames_.begin(), frames_.end());
    }
    // Runs at static destruction, because workspace() keeps the only instance; it also deletes
    // everything the benchmarks wrote.
    ~Workspace() {
        std::error_code ignored;
        if (!folder_.empty()) fs::remove_all(folder_, ignored);
    }
    bool ready() const { return ready_; }
    const fs::path& folder() const { return folder_; }
    const std::vector<std::string>& frames() const { return frames_; }

private:
    fs::path folder_;
    std::vector<std::string> frames_;
    bool ready_ = false;
};

// Built on the first call, so the bank and both exports are made once per process and before any
// timed loop begins.
Workspace& workspace() {
    static Workspace w;
    return w;
}

// A failed run skips the benchmark and returns early, so the sprites counter is set only when
// every iteration succeeded.
void time_runs(benchmark::State& state, const std::vector<std::string>& words, const char* remove_before = nullptr) {
    Workspace& w = workspace();
    if (!w.ready()) {
        state.SkipWithError("could not prepare the bank and its frames");
        return;
    }
    for (auto _ : state) {
        // The named file is removed with timing paused, so each timed run starts without it and
        // the removal is not measured.
        if (remove_before) {
            state.PauseTiming();
            fs::remove(w.folder() / remove_before);
            state.ResumeTiming();
        }
        if (!run(w.folder(), words)) {
            state.SkipWithError("the program failed");
            return;
        }
    }
    state.counters["sprites"] = sprite_count;
}

void BM_ToolExportSheetAndJson(benchmark::State& state) {
    time_runs(state, {BRIMLO_TOOL_BINARY, "export", "bank.spr", "--sheet", "out.png", "--data", "out.json"});
}

void BM_ToolImportSheetAndJson(benchmark::State& state) {
    time_runs(state, {BRIMLO_TOOL_BINARY, "import", "--into", "back.spr", "sheet.png", "--data", "sheet.json"},
              "back.spr");
}

void BM_ImageMagickMontageOfFrames(benchmark::State& state) {
    if (!fs::exists(montage)) {
        state.SkipWithError("no ImageMagick montage");
        return;
    }
    // The frame paths are relative, which works because run changes into the workspace folder. In
    // ImageMagick's syntax, -tile 32x asks for 32 columns (1000 frames make 32 rows), +0+0 leaves
    // no spacing, and the PNG8: prefix writes an 8-bit palette PNG.
    std::vector<std::string> words{montage};
    const auto& frames = workspace().frames();
    words.insert(words.end(), frames.begin(), frames.end());
    words.insert(words.end(), {"-tile", "32x", "-geometry", "+0+0", "PNG8:montage.png"});
    time_runs(state, words);
}

// The work happens in child processes, so real time is measured instead of the parent's CPU time;
// iteration counts are fixed because each iteration is a whole program run.
BENCHMARK(BM_ToolExportSheetAndJson)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_ToolImportSheetAndJson)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_ImageMagickMontageOfFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
