// The GIF walker and decoder on arbitrary bytes, decoding into memory: every line handed
// out must fit the image it belongs to.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "formats/gif_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> image;
    std::size_t width = 0;
    std::size_t height = 0;
    formats::GifDescriptor d;
    d.begin_picture = [&](formats::GifDescriptor& g) {
        width = g.width;
        height = g.height;
        // Large pictures are decoded without being kept, as the decoder itself allows them.
        image.assign(width * height <= (std::size_t{1} << 22) ? width * height : 0, 0);
        return 0;
    };
    d.put_line = [&](std::span<const std::uint8_t> line, std::uint16_t row) {
        if (line.size() != width || row >= height) std::abort();
        if (!image.empty()) std::memcpy(image.data() + row * width, line.data(), line.size());
    };
    formats::GifSource source{std::span<const std::uint8_t>(data, size)};
    const int result = formats::decode_gif_stream(source, d);
    if (result < 0 || result > formats::gif_bad_symbol_size) std::abort();
    return 0;
}
