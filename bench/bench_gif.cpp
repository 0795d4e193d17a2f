// GIF decoding throughput, ours against giflib's, on the same files: a smooth and a noisy
// 2000 x 2000 picture in 256 colours, written once by giflib's encoder at start.
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "formats/gif_decoder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Each picture holds 2000 × 2000 = 4,000,000 one-byte indices, which report counts as the bytes
// processed per iteration.
constexpr int picture_width = 2000;
constexpr int picture_height = 2000;

// The values also index Corpus's arrays: smooth is 0 and noisy is 1.
enum Picture { smooth, noisy };

Bytes make_indices(Picture picture) {
    Bytes indices(std::size_t{picture_width} * picture_height);
    // Fixed seed, so the noisy picture is the same on every run; the smooth picture never draws
    // from it.
    std::mt19937 random(1);
    for (int y = 0; y < picture_height; ++y) {
        for (int x = 0; x < picture_width; ++x) {
            // Smooth example: x = 18 and y = 26 give 2 + 2 + 0 = 4, so neighbouring pixels mostly
            // share a value. A noisy pixel keeps the low byte of one 32-bit random output.
            const int value = picture == smooth ? (x / 9 + y / 13 + (x * y) / 50000) : static_cast<int>(random());
            indices[std::size_t{static_cast<std::size_t>(y)} * picture_width + x] = static_cast<std::uint8_t>(value);
        }
    }
    return indices;
}

// Writes the picture with giflib's encoder into a file of a fresh temporary folder and
// reads the file back; empty on failure.
Bytes encode_with_giflib(const Bytes& indices) {
    // mkdtemp fills in the XXXXXX in place; if it fails, the empty result makes every benchmark
    // skip through ready().
    std::string folder = (fs::temp_directory_path() / "brimlo-bench-gif-XXXXXX").string();
    if (!mkdtemp(folder.data())) return {};
    const std::string path = folder + "/picture.gif";
    int error = 0;
    Bytes file;
    if (GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error)) {
        // The benchmarks compare indices, never colours, so this map only needs 256 entries.
        ColorMapObject* map = GifMakeMapObject(256, nullptr);
        for (int i = 0; i < 256; ++i)
            map->Colors[i] = {static_cast<GifByteType>(i), static_cast<GifByteType>(255 - i), static_cast<GifByteType>(i / 2)};
        // The image is written without interlacing and without a local map, so rows come out in
        // order from the top; decode_giflib_lines relies on that when it stores line y at row y.
        bool ok = EGifPutScreenDesc(gif, picture_width, picture_height, 8, 0, map) == GIF_OK &&
                  EGifPutImageDesc(gif, 0, 0, picture_width, picture_height, false, nullptr) == GIF_OK;
        for (int y = 0; ok && y < picture_height; ++y)
            ok = EGifPutLine(gif, const_cast<GifPixelType*>(&indices[std::size_t{static_cast<std::size_t>(y)} * picture_width]),
                             picture_width) == GIF_OK;
        GifFreeMapObject(map);
        // The file is read back only when every write and the close succeeded; otherwise `file`
        // stays empty.
        if (EGifCloseFile(gif, &error) == GIF_OK && ok) {
            std::ifstream in(path, std::ios::binary);
            file.assign(std::istreambuf_iterator<char>(in), {});
        }
    }
    std::error_code ignored;
    // The folder is removed on every path, since the encoded bytes now live in memory.
    fs::remove_all(folder, ignored);
    return file;
}

struct Corpus {
    Bytes indices[2];
    Bytes gif[2];
};

const Corpus& corpus() {
    // Built lazily on first use, inside ready(), which every benchmark calls before its timed
    // loop, so the generation and encoding go untimed.
    static const Corpus c = [] {
        Corpus made;
        for (Picture p : {smooth, noisy}) {
            made.indices[p] = make_indices(p);
            made.gif[p] = encode_with_giflib(made.indices[p]);
        }
        return made;
    }();
    return c;
}

bool ready(benchmark::State& state, Picture picture) {
    if (corpus().gif[picture].empty()) {
        state.SkipWithError("giflib could not write the test picture");
        return false;
    }
    // gif_bytes reports the compressed file size beside the timing.
    state.counters["gif_bytes"] = static_cast<double>(corpus().gif[picture].size());
    return true;
}

void report(benchmark::State& state, const Bytes& decoded, Picture picture) {
    // Only the last iteration's output is checked, once, after the loop. Bytes processed counts
    // decoded pixels rather than file bytes, so all three decoders report on the same basis.
    if (decoded != corpus().indices[picture]) state.SkipWithError("decoded pixels differ from the picture");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * picture_width * picture_height);
}

void decode_ours(benchmark::State& state, Picture picture) {
    if (!ready(state, picture)) return;
    const Bytes& file = corpus().gif[picture];
    // The buffer is made once, outside the loop; put_line copies each decoded row to the offset
    // given by its row number.
    Bytes decoded(std::size_t{picture_width} * picture_height);
    formats::GifDescriptor d;
    d.put_line = [&](std::span<const std::uint8_t> line, std::uint16_t row) {
        std::memcpy(decoded.data() + std::size_t{row} * picture_width, line.data(), line.size());
    };
    for (auto _ : state) {
        // A fresh source each iteration makes every decode start at the beginning of the file.
        formats::GifSource source{std::span<const std::uint8_t>(file)};
        if (formats::decode_gif_stream(source, d) != formats::gif_ok) state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(decoded.data());
    }
    report(state, decoded, picture);
}

struct MemoryInput {
    const Bytes* file;
    std::size_t position;
};

// giflib's input callback: it finds the MemoryInput through UserData, copies at most `count` bytes
// (fewer near the end, 0 once the file is used up) and advances the position by the amount copied.
int read_memory(GifFileType* gif, GifByteType* out, int count) {
    auto* input = static_cast<MemoryInput*>(gif->UserData);
    const std::size_t n = std::min(static_cast<std::size_t>(count), input->file->size() - input->position);
    std::memcpy(out, input->file->data() + input->position, n);
    input->position += n;
    return static_cast<int>(n);
}

void decode_giflib_slurp(benchmark::State& state, Picture picture) {
    if (!ready(state, picture)) return;
    Bytes decoded;
    for (auto _ : state) {
        MemoryInput input{&corpus().gif[picture], 0};
        int error = 0;
        GifFileType* gif = DGifOpen(&input, read_memory, &error);
        if (!gif || DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) {
            state.SkipWithError("giflib could not decode");
            break;
        }
        benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits);
        // Copying the raster out and closing the file are paused, so only opening and slurping are
        // timed.
        state.PauseTiming();
        decoded.assign(gif->SavedImages[0].RasterBits,
                       gif->SavedImages[0].RasterBits + std::size_t{picture_width} * picture_height);
        DGifCloseFile(gif, &error);
        state.ResumeTiming();
    }
    report(state, decoded, picture);
}

void decode_giflib_lines(benchmark::State& state, Picture picture) {
    if (!ready(state, picture)) return;
    Bytes decoded(std::size_t{picture_width} * picture_height);
    for (auto _ : state) {
        MemoryInput input{&corpus().gif[picture], 0};
        int error = 0;
        GifFileType* gif = DGifOpen(&input, read_memory, &error);
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        bool ok = gif != nullptr;
        // Reads record types until the first image descriptor; reaching the terminator first
        // leaves ok false.
        while (ok && DGifGetRecordType(gif, &record) == GIF_OK && record != IMAGE_DESC_RECORD_TYPE)
            ok = record != TERMINATE_RECORD_TYPE;
        ok = ok && record == IMAGE_DESC_RECORD_TYPE && DGifGetImageDesc(gif) == GIF_OK;
        for (int y = 0; ok && y < picture_height; ++y)
            ok = DGifGetLine(gif, decoded.data() + std::size_t{static_cast<std::size_t>(y)} * picture_width, picture_width) ==
                 GIF_OK;
        // Unlike the slurp variant, closing here is part of the timed work.
        if (gif) DGifCloseFile(gif, &error);
        if (!ok) {
            state.SkipWithError("giflib could not decode");
            break;
        }
        benchmark::DoNotOptimize(decoded.data());
    }
    report(state, decoded, picture);
}

}  // namespace

// Each decoder runs on both pictures; the second argument names the case and the third is passed
// on as the Picture.
BENCHMARK_CAPTURE(decode_ours, smooth, smooth)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode_giflib_lines, smooth, smooth)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode_giflib_slurp, smooth, smooth)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode_ours, noisy, noisy)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode_giflib_lines, noisy, noisy)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode_giflib_slurp, noisy, noisy)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
