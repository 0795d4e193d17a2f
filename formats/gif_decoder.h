#pragma once
// The GIF stream walker and its LZW decoder. They know nothing of what happens to the
// decoded lines: four callbacks in a GifDescriptor receive them, so the import, the tests
// and the benchmark each install their own.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>

namespace formats {

// Where the GIF bytes come from: a block of memory or an open file. Reads past the end
// deliver fewer bytes (or -1 from read_byte) and never fail otherwise.
class GifSource {
public:
    explicit GifSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    // The file stays the caller's to close.
    explicit GifSource(std::FILE* file) : file_(file) {}

    // Up to `count` bytes into `out`; fewer only at the end of the data.
    std::size_t read(std::uint8_t* out, std::size_t count);
    // The next byte, or -1 at the end of the data.
    int read_byte();

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
    std::FILE* file_ = nullptr;
};

// What the walker and the decoder return. A begin_picture callback may return any other
// non-zero value to stop the walk; it is handed back unchanged.
enum GifResult : int {
    gif_ok = 0,
    gif_bad_file = 1,
    gif_bad_read = 2,
    gif_unexpected_end = 3,
    gif_bad_lzw_code = 4,
    gif_bad_first_code = 5,
    gif_memory_error = 6,
    gif_bad_symbol_size = 7,
};

// "Ok", "Bad file", ... for codes 0..7; "Unknown" for anything else.
const char* gif_result_name(int code);

struct GifDescriptor {
    // The logical screen's size while the header is read, then each image's size.
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    // The colour table holds 2^color_bits entries.
    std::uint16_t color_bits = 0;
    // The current image descriptor's flags; 40h marks an interlaced image.
    std::uint16_t image_flags = 0;
    std::uint16_t background = 0;
    // Red, green, blue, 8 bits each, as in the file: the image's local table, else the
    // global one.
    std::array<std::uint8_t, 768> color_table{};

    // Called before an image is decoded; a non-zero result ends the walk with that value.
    std::function<int(GifDescriptor&)> begin_picture;
    // Called after an image was decoded, also when decoding stopped early.
    std::function<void(GifDescriptor&)> end_picture;
    // Receives each completely decoded line (width bytes) with its row, always < height.
    // The bytes are only valid during the call.
    std::function<void(std::span<const std::uint8_t> line, std::uint16_t row)> put_line;
    // Called after an extension introducer (21h), with the source at the label byte. It
    // must consume the whole extension; when unset, skip_gif_extension does.
    std::function<void(GifSource&)> on_extension;
};

inline constexpr std::uint8_t gif_interlaced_flag = 0x40;

// Walks the blocks of a GIF file: header, colour tables, extensions and images, calling
// the descriptor's callbacks. Returns a GifResult.
int decode_gif_stream(GifSource& file, GifDescriptor& d);

// Decodes one image's LZW data from the source, positioned after the minimum code size
// byte, into put_line calls. Returns a GifResult; on an error the complete lines decoded
// before it have been delivered. After the end code the source is left behind the
// image's data sub-blocks.
int decode_gif_image(GifSource& file, int min_code_size, GifDescriptor& d);

// Skips data sub-blocks up to and including the zero-length terminator (or the end of
// the data).
void skip_gif_sub_blocks(GifSource& file);
// Skips one extension whose introducer has been read: the label, then its sub-blocks.
void skip_gif_extension(GifSource& file);

}  // namespace formats
