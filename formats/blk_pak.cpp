#include "formats/blk_pak.h"

#include <algorithm>
#include <cstring>

#include "toolkit/file_io.h"

namespace formats {

namespace {

constexpr int longest_run = 255;
constexpr int longest_literal = 255;
constexpr std::uint8_t end_token[] = {0, 1};

// The Block both formats start with, sized from the file's header.
ReadResult read_header_block(ByteReader& in) {
    const std::uint16_t width = in.word();
    const std::uint16_t height = in.word();
    if (in.failed()) return {ReadStatus::damaged, nullptr};
    if (!picture_size_fits(width, height)) return {ReadStatus::bad_size, nullptr};
    // A Block that cannot be allocated is one this machine cannot hold.
    toolkit::BlockPtr b = toolkit::make_block(width, height);
    if (!b) return {ReadStatus::bad_size, nullptr};
    return {ReadStatus::ok, std::move(b)};
}

void append_header(std::vector<std::uint8_t>& out, const toolkit::Block& b) {
    append_word(out, b.width());
    append_word(out, b.height());
}

// Whether the pixels at k and k + 1 of the row are an equal pair; the row ends at width.
bool begins_pair(const std::uint8_t* row, int width, int k) { return k + 1 < width && row[k] == row[k + 1]; }

void encode_pak_row(const std::uint8_t* row, int width, std::vector<std::uint8_t>& out) {
    int i = 0;
    while (i < width) {
        int n = 1;
        if (begins_pair(row, width, i)) {
            while (n < longest_run && i + n < width && row[i + n] == row[i]) ++n;
            out.push_back(static_cast<std::uint8_t>(n));
            out.push_back(row[i]);
            i += n;
            continue;
        }
        // The stretch stops before a pixel that begins a pair; the pixel after the row
        // begins none, so a stretch reaching the second-to-last pixel takes the last too.
        while (n < longest_literal && i + n < width && !begins_pair(row, width, i + n)) ++n;
        if (n == 1) {
            out.push_back(1);
            out.push_back(row[i]);
        } else {
            out.push_back(0);
            out.push_back(static_cast<std::uint8_t>(n));
            out.insert(out.end(), row + i, row + i + n);
        }
        i += n;
    }
}

}  // namespace

ReadResult decode_blk(std::span<const std::uint8_t> bytes) {
    ByteReader in(bytes);
    ReadResult result = read_header_block(in);
    if (!result.block) return result;
    in.copy_to(result.block->pixel_span());
    // Bytes after the pixels are padding added by old transfer programs: the picture is whole.
    if (in.failed()) result.status = ReadStatus::partial;
    return result;
}

std::vector<std::uint8_t> encode_blk(const toolkit::Block& b) { return {b.bytes().begin(), b.bytes().end()}; }

ReadResult decode_pak(std::span<const std::uint8_t> bytes) {
    ByteReader in(bytes);
    ReadResult result = read_header_block(in);
    if (!result.block) return result;

    const std::span<std::uint8_t> pixels = result.block->pixel_span();
    std::size_t filled = 0;
    bool overflowed = false;
    bool ended = false;
    // Every token takes at least two bytes of the file, so the file's end ends the loop.
    while (!ended) {
        const std::uint8_t k = in.byte();
        const std::uint8_t v = in.byte();
        if (in.failed()) break;
        if (k != 0) {
            const std::size_t n = std::min<std::size_t>(k, pixels.size() - filled);
            std::memset(pixels.data() + filled, v, n);
            filled += n;
            overflowed = overflowed || n < k;
        } else if (v == 1) {
            ended = true;
        } else if (v > 1) {
            const std::size_t n = std::min<std::size_t>(v, pixels.size() - filled);
            filled += in.copy_to(pixels.subspan(filled, n));
            in.skip(v - n);
            overflowed = overflowed || n < v;
        }
    }
    if (!ended || overflowed || filled < pixels.size()) result.status = ReadStatus::partial;
    return result;
}

std::vector<std::uint8_t> encode_pak(const toolkit::Block& b) {
    std::vector<std::uint8_t> out;
    append_header(out, b);
    for (int y = 0; y < b.height(); ++y) encode_pak_row(b.pixels() + std::size_t(y) * b.width(), b.width(), out);
    out.insert(out.end(), std::begin(end_token), std::end(end_token));
    return out;
}

ReadResult load_blk(const std::string& file_name) {
    const auto bytes = toolkit::read_file(file_name, max_file_bytes);
    if (!bytes) return {ReadStatus::cannot_open, nullptr};
    return decode_blk(*bytes);
}

ReadResult load_pak(const std::string& file_name) {
    const auto bytes = toolkit::read_file(file_name, max_file_bytes);
    if (!bytes) return {ReadStatus::cannot_open, nullptr};
    return decode_pak(*bytes);
}

std::int16_t save_blk(const std::string& file_name, const toolkit::Block& b) {
    return toolkit::write_file_atomically(file_name, encode_blk(b)) ? 0 : 1;
}

std::int16_t save_pak(const std::string& file_name, const toolkit::Block& b) {
    return toolkit::write_file_atomically(file_name, encode_pak(b)) ? 0 : 1;
}

}  // namespace formats
