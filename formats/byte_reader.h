#pragma once
// What the file readers and writers share: the report a reader gives, a byte source over a
// file's bytes that cannot be made to read outside them, and the writers' word order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "toolkit/block.h"

namespace formats {

// How a read went. A picture or bank is delivered for `ok` and `partial` only.
enum class ReadStatus {
    ok,               // read in full
    partial,          // ended early, or held records or bytes it could not use; what could be read is delivered
    cannot_open,      // no such file, or it could not be read
    not_this_format,  // a signature or header field says it is some other kind of file
    bad_size,         // sizes no Block can hold: zero, above the Block limit, or a height above 255
    damaged,          // cut short before anything usable
};

// The largest file a reader takes in: room for a full bank of 1000 full-screen sprites
// (64,006,785 bytes); a larger file is refused as one that cannot be read.
inline constexpr std::size_t max_file_bytes = std::size_t{64} << 20;

inline bool delivered(ReadStatus status) { return status == ReadStatus::ok || status == ReadStatus::partial; }

// A decoded picture: a Block for `ok` and `partial`, none otherwise.
struct ReadResult {
    ReadStatus status = ReadStatus::damaged;
    toolkit::BlockPtr block;
};

// Reads little-endian values from a span. A read past the end gives the value the old
// DOS stream functions gave at end of file (a byte of FFh, a word of FFFFh, i.e. -1),
// and from then on the source stays failed: readers check `failed()` once per structure
// instead of after every byte.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint8_t byte() {
        if (position_ >= bytes_.size()) {
            failed_ = true;
            return 0xFF;
        }
        return bytes_[position_++];
    }

    std::uint16_t word() {
        const std::uint8_t low = byte();
        const std::uint8_t high = byte();
        if (failed_) return 0xFFFF;
        return static_cast<std::uint16_t>(low | high << 8);
    }

    std::int16_t signed_word() { return static_cast<std::int16_t>(word()); }

    // Copies up to out.size() bytes into `out` and returns how many there were; a short
    // copy leaves the rest of `out` as it was and fails the source.
    std::size_t copy_to(std::span<std::uint8_t> out) {
        const std::size_t n = std::min(out.size(), remaining());
        if (n > 0) std::memcpy(out.data(), bytes_.data() + position_, n);
        position_ += n;
        if (n < out.size()) failed_ = true;
        return n;
    }

    // Moves on by `count` bytes without reading them.
    void skip(std::size_t count) {
        if (count > remaining()) {
            position_ = bytes_.size();
            failed_ = true;
            return;
        }
        position_ += count;
    }

    bool failed() const { return failed_; }
    std::size_t remaining() const { return bytes_.size() - position_; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
    bool failed_ = false;
};

// Whether a picture of width x height pixels fits the Block the picture readers make:
// both at least 1, a height the Block header's one height byte can hold, and no more
// pixels than a Block allocation holds. The product is taken in full, never in 16 bits.
inline bool picture_size_fits(long width, long height) {
    return width >= 1 && height >= 1 && height <= 255 &&
           static_cast<std::size_t>(width) * static_cast<std::size_t>(height) <= toolkit::max_block_pixels;
}

// Appends a 16-bit value low byte first, as every format here stores them.
inline void append_word(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

}  // namespace formats
