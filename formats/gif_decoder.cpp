#include "formats/gif_decoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace formats {

std::size_t GifSource::read(std::uint8_t* out, std::size_t count) {
    if (file_) return std::fread(out, 1, count, file_);
    const std::size_t n = std::min(count, bytes_.size() - position_);
    if (n > 0) std::memcpy(out, bytes_.data() + position_, n);
    position_ += n;
    return n;
}

int GifSource::read_byte() {
    if (file_) {
        const int c = std::fgetc(file_);
        return c == EOF ? -1 : c;
    }
    if (position_ >= bytes_.size()) return -1;
    return bytes_[position_++];
}

const char* gif_result_name(int code) {
    static constexpr const char* names[] = {"Ok",          "Bad file",        "Bad read",     "Unexpected end",
                                            "Bad LZW code", "Bad first code", "Memory error", "Bad symbol size"};
    if (code < 0 || code >= static_cast<int>(std::size(names))) return "Unknown";
    return names[code];
}

void skip_gif_sub_blocks(GifSource& file) {
    std::uint8_t scratch[255];
    for (;;) {
        const int count = file.read_byte();
        if (count <= 0) return;
        if (file.read(scratch, static_cast<std::size_t>(count)) < static_cast<std::size_t>(count)) return;
    }
}

void skip_gif_extension(GifSource& file) {
    if (file.read_byte() < 0) return;
    skip_gif_sub_blocks(file);
}

namespace {

constexpr int max_codes = 4096;
constexpr int max_code_size = 12;
// No string of the table is longer than the table has codes.
constexpr std::size_t max_string = max_codes;
// Strings are copied in 16-byte pieces that may run past their end (never past the slack).
constexpr std::size_t copy_piece = 16;
constexpr std::size_t output_slack = max_string + 2 * copy_piece;
// Earlier output stays in the buffer so that strings can be copied from where they last
// appeared; the window is this large unless the whole image is smaller.
constexpr std::size_t output_window = std::size_t{1} << 20;
// Data sub-blocks are gathered into one run of bytes so codes can be read 64 bits at a time.
constexpr std::size_t gather_bytes = 16 * 255;
constexpr std::size_t load_padding = 8;

constexpr std::uint16_t pass_start[4] = {0, 4, 2, 1};
constexpr std::uint16_t pass_step[4] = {8, 8, 4, 2};

// The code table: each code's string is its prefix code's string plus its suffix byte.
// `source` is where the string last appeared in the output buffer (-1: no longer there),
// so most strings are copied rather than rebuilt byte by byte from the chain.
struct DecoderTables {
    std::uint16_t prefix[max_codes];
    std::uint8_t suffix[max_codes];
    std::uint16_t length[max_codes];
    std::int32_t source[max_codes];
};

DecoderTables& decoder_tables() {
    static DecoderTables tables;
    return tables;
}

std::uint16_t little_endian_16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

std::uint64_t load_64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    return v;
}

void copy_pieces(std::uint8_t* dst, const std::uint8_t* src, std::size_t length) {
    std::size_t i = 0;
    do {
        std::uint8_t piece[copy_piece];
        std::memcpy(piece, src + i, copy_piece);
        std::memcpy(dst + i, piece, copy_piece);
        i += copy_piece;
    } while (i < length);
}

// The data bytes of an image's sub-blocks, gathered a few blocks at a time. Once a
// terminator, the end of the file or a short sub-block is met, nothing more is read.
struct DataBlocks {
    GifSource& file;
    std::uint8_t bytes[gather_bytes + load_padding] = {};
    std::size_t filled = 0;
    bool ended = false;

    // Keeps the `keep` bytes from `from` on and appends whole sub-blocks while they fit;
    // false when no byte was added.
    bool gather(std::size_t from) {
        const std::size_t keep = filled - from;
        std::memmove(bytes, bytes + from, keep);
        filled = keep;
        while (!ended && gather_bytes - filled >= 255) {
            const int count = file.read_byte();
            if (count <= 0) {
                ended = true;
                break;
            }
            const auto n = static_cast<std::size_t>(count);
            if (file.read(bytes + filled, n) < n) {
                ended = true;
                break;
            }
            filled += n;
        }
        std::memset(bytes + filled, 0, load_padding);
        return filled > keep;
    }

    void skip_rest() {
        if (!ended) skip_gif_sub_blocks(file);
        ended = true;
    }
};

// Rows in the order the image delivers them: top to bottom, or the four interlace passes.
struct RowOrder {
    std::uint32_t y = 0;
    std::uint16_t height = 0;
    int pass = 0;
    bool interlaced = false;
    bool done = false;

    void advance() {
        if (!interlaced) {
            ++y;
        } else {
            y += pass_step[pass];
            while (y >= height && pass < 3) {
                ++pass;
                y = pass_start[pass];
            }
        }
        done = y >= height;
    }
};

struct OutputBuffer {
    std::uint8_t* bytes = nullptr;
    std::size_t capacity = 0;

    OutputBuffer() = default;
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;
    ~OutputBuffer() { std::free(bytes); }

    bool allocate(std::size_t width, std::size_t height) {
        const std::size_t window = std::max(2 * width, std::min(output_window, width * height));
        capacity = window + output_slack;
        // Zeroed, so that the pieces read past a string's end are never uninitialised.
        bytes = static_cast<std::uint8_t*>(std::calloc(capacity, 1));
        return bytes != nullptr;
    }
};

class LzwDecoder {
public:
    LzwDecoder(GifSource& file, int min_code_size, GifDescriptor& d)
        : blocks_{file}, d_(d), clear_(1 << min_code_size), min_code_size_(min_code_size) {
        width_ = d.width;
        rows_.height = d.height;
        rows_.interlaced = (d.image_flags & gif_interlaced_flag) != 0;
        rows_.done = d.width == 0 || d.height == 0;
    }

    int run();

private:
    DataBlocks blocks_;
    GifDescriptor& d_;
    OutputBuffer out_;
    RowOrder rows_;
    std::size_t width_ = 0;
    // The first byte of the line being decoded.
    std::size_t line_start_ = 0;
    const int clear_;
    const int min_code_size_;

    std::size_t hand_out_lines(std::size_t pos);
    std::size_t make_room(std::size_t pos, DecoderTables& tables);
};

// Passes every completed line up to `pos` to put_line; lines past the last row are
// dropped. Returns the position at which the next line will be complete.
std::size_t LzwDecoder::hand_out_lines(std::size_t pos) {
    while (pos - line_start_ >= width_ && !rows_.done) {
        if (d_.put_line) d_.put_line({out_.bytes + line_start_, width_}, static_cast<std::uint16_t>(rows_.y));
        rows_.advance();
        line_start_ += width_;
    }
    if (rows_.done) {
        line_start_ = pos;
        return out_.capacity;
    }
    return line_start_ + width_;
}

// Moves the unfinished line to the front of the buffer and returns how far it moved.
// Strings that were only held in the part dropped are rebuilt from the chain when next used.
std::size_t LzwDecoder::make_room(std::size_t pos, DecoderTables& tables) {
    // Once no row is wanted any more (or none ever was: an image of width or height 0),
    // nothing behind `pos` is kept and the whole buffer is free again.
    if (rows_.done) line_start_ = pos;
    const std::size_t shift = line_start_;
    std::memmove(out_.bytes, out_.bytes + shift, pos - shift);
    line_start_ = 0;
    const auto s = static_cast<std::int32_t>(shift);
    for (int code = clear_ + 2; code < max_codes; ++code) {
        const std::int32_t moved = tables.source[code] - s;
        tables.source[code] = moved < 0 ? -1 : moved;
    }
    return shift;
}

// Writes the string of a code already in the table at `dst`; returns its length.
inline std::size_t write_string(DecoderTables& t, std::uint8_t* out, int clear, int code, std::size_t at) {
    std::uint8_t* dst = out + at;
    if (code < clear) {
        *dst = static_cast<std::uint8_t>(code);
        return 1;
    }
    const std::size_t length = t.length[code];
    const std::int32_t source = t.source[code];
    if (source >= 0) {
        copy_pieces(dst, out + source, length);
    } else {
        int c = code;
        for (std::size_t i = length - 1; i > 0; --i) {
            dst[i] = t.suffix[c];
            c = t.prefix[c];
        }
        dst[0] = static_cast<std::uint8_t>(c);
    }
    t.source[code] = static_cast<std::int32_t>(at);
    return length;
}

// The decoding loop keeps its state in locals: the output is written through byte
// pointers, which may alias anything, so members would be reloaded after every store.
int LzwDecoder::run() {
    if (!out_.allocate(width_, rows_.height)) return gif_memory_error;
    DecoderTables& t = decoder_tables();
    const int clear = clear_;
    for (int code = 0; code < clear; ++code) t.length[code] = 1;
    std::fill(std::begin(t.source), std::end(t.source), -1);

    std::uint8_t* const out = out_.bytes;
    const std::size_t room_limit = out_.capacity - output_slack;
    std::size_t pos = 0;
    std::size_t line_end = rows_.done ? out_.capacity : width_;

    const int end_code = clear + 1;
    int next_free = clear + 2;
    int code_size = min_code_size_ + 1;
    int limit = 1 << code_size;
    std::uint64_t mask = static_cast<std::uint64_t>(limit) - 1;
    int old_code = -1;
    // Where the previous code's string starts; negative once it has left the buffer.
    std::int64_t old_at = 0;

    // The previous string plus the first byte of the current one becomes the next code;
    // the table stops growing at 4,096 codes and stays so until a clear code.
    auto add_entry = [&](std::uint8_t first_byte) {
        if (old_code < 0 || next_free >= max_codes) return;
        t.prefix[next_free] = static_cast<std::uint16_t>(old_code);
        t.suffix[next_free] = first_byte;
        t.length[next_free] = static_cast<std::uint16_t>(t.length[old_code] + 1);
        t.source[next_free] = old_at < 0 ? -1 : static_cast<std::int32_t>(old_at);
        ++next_free;
        if (next_free == limit && code_size < max_code_size) {
            ++code_size;
            limit <<= 1;
            mask = static_cast<std::uint64_t>(limit) - 1;
        }
    };
    // Before a string is written: room for the longest string behind `pos`.
    auto keep_room = [&] {
        if (pos <= room_limit) return;
        const std::size_t shift = make_room(pos, t);
        pos -= shift;
        line_end -= shift;
        old_at -= static_cast<std::int64_t>(shift);
    };

    std::uint64_t bits = 0;
    int bit_count = 0;
    const std::uint8_t* in = blocks_.bytes;
    const std::uint8_t* in_end = blocks_.bytes;

    for (;;) {
        if (bit_count < code_size) {
            for (;;) {
                if (in_end - in >= static_cast<std::ptrdiff_t>(load_padding)) {
                    bits |= load_64(in) << bit_count;
                    in += (63 - bit_count) >> 3;
                    bit_count |= 56;
                } else {
                    while (bit_count <= 56 && in < in_end) {
                        bits |= static_cast<std::uint64_t>(*in++) << bit_count;
                        bit_count += 8;
                    }
                }
                if (bit_count >= code_size) break;
                if (!blocks_.gather(static_cast<std::size_t>(in - blocks_.bytes))) return gif_unexpected_end;
                in = blocks_.bytes;
                in_end = blocks_.bytes + blocks_.filled;
            }
        }
        const int code = static_cast<int>(bits & mask);
        bits >>= code_size;
        bit_count -= code_size;

        if (code < clear) {
            // A literal: the common case in noisy pictures.
            keep_room();
            out[pos] = static_cast<std::uint8_t>(code);
            add_entry(static_cast<std::uint8_t>(code));
            old_code = code;
            old_at = static_cast<std::int64_t>(pos);
            ++pos;
            if (pos >= line_end) line_end = hand_out_lines(pos);
            continue;
        }
        if (code == end_code) {
            blocks_.skip_rest();
            return gif_ok;
        }
        if (code > next_free) return gif_bad_lzw_code;
        if (code == clear) {
            next_free = clear + 2;
            code_size = min_code_size_ + 1;
            limit = 1 << code_size;
            mask = static_cast<std::uint64_t>(limit) - 1;
            old_code = -1;
            continue;
        }

        keep_room();
        const std::size_t at = pos;
        if (code < next_free) {
            pos += write_string(t, out, clear, code, at);
        } else {
            // The code being defined right now: the previous string plus its own first byte.
            if (old_code < 0) return gif_bad_first_code;
            const std::size_t length = write_string(t, out, clear, old_code, at);
            out[at + length] = out[at];
            pos += length + 1;
        }

        add_entry(out[at]);
        old_code = code;
        old_at = static_cast<std::int64_t>(at);
        if (pos >= line_end) line_end = hand_out_lines(pos);
    }
}

}  // namespace

int decode_gif_image(GifSource& file, int min_code_size, GifDescriptor& d) {
    if (min_code_size < 2 || min_code_size > 8) return gif_bad_symbol_size;
    auto decoder = std::unique_ptr<LzwDecoder>(new (std::nothrow) LzwDecoder(file, min_code_size, d));
    if (!decoder) return gif_memory_error;
    return decoder->run();
}

int decode_gif_stream(GifSource& file, GifDescriptor& d) {
    std::uint8_t header[13];
    if (file.read(header, sizeof header) < sizeof header || std::memcmp(header, "GIF", 3) != 0) return gif_bad_file;
    d.width = little_endian_16(header + 6);
    d.height = little_endian_16(header + 8);
    const std::uint8_t screen_flags = header[10];
    d.color_bits = static_cast<std::uint16_t>((screen_flags & 7) + 1);
    d.background = header[11];
    if (screen_flags & 0x80) {
        const std::size_t n = std::size_t{3} << d.color_bits;
        if (file.read(d.color_table.data(), n) < n) return gif_bad_read;
    }
    // An image without a table of its own uses the global one, not the previous image's.
    const std::array<std::uint8_t, 768> global_table = d.color_table;
    const std::uint16_t global_bits = d.color_bits;

    for (;;) {
        const int block = file.read_byte();
        if (block == 0x2C) {
            std::uint8_t descriptor[9];
            if (file.read(descriptor, sizeof descriptor) < sizeof descriptor) return gif_bad_read;
            d.width = little_endian_16(descriptor + 4);
            d.height = little_endian_16(descriptor + 6);
            const std::uint8_t image_flags = descriptor[8];
            if (image_flags & 0x80) {
                const auto bits = static_cast<std::uint16_t>((image_flags & 7) + 1);
                const std::size_t n = std::size_t{3} << bits;
                if (file.read(d.color_table.data(), n) < n) return gif_bad_read;
                d.color_bits = bits;
            } else {
                d.color_table = global_table;
                d.color_bits = global_bits;
            }
            const int min_code_size = file.read_byte();
            if (min_code_size < 0) return gif_bad_file;
            d.image_flags = image_flags;

            if (d.begin_picture) {
                if (const int r = d.begin_picture(d); r != 0) return r;
            }
            const int r = decode_gif_image(file, min_code_size, d);
            if (d.end_picture) d.end_picture(d);
            if (r != gif_ok) return r;
        } else if (block == 0x21) {
            if (d.on_extension) {
                d.on_extension(file);
            } else {
                skip_gif_extension(file);
            }
        } else if (block != 0x00) {
            return gif_ok;
        }
    }
}

}  // namespace formats
