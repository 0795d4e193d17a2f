#pragma once
// An image in memory: a 16-bit width, a 16-bit height, then the pixels row by row.
// The header and the pixels live in one allocation in exactly the byte layout that the
// sprite file and the picture formats store, so `bytes()` can be written as it stands.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace toolkit {

// The largest allocation a Block may take, header included.
inline constexpr std::size_t max_block_bytes = 65532;
inline constexpr std::size_t block_header_bytes = 4;
inline constexpr std::size_t max_block_pixels = max_block_bytes - block_header_bytes;

class Block {
public:
    Block(std::uint16_t width, std::uint16_t height);

    std::uint16_t width() const { return static_cast<std::uint16_t>(data_[0] | data_[1] << 8); }
    std::uint16_t height() const { return static_cast<std::uint16_t>(data_[2] | data_[3] << 8); }
    std::size_t pixel_count() const { return data_.size() - block_header_bytes; }

    std::uint8_t* pixels() { return data_.data() + block_header_bytes; }
    const std::uint8_t* pixels() const { return data_.data() + block_header_bytes; }
    std::span<std::uint8_t> pixel_span() { return {pixels(), pixel_count()}; }
    std::span<const std::uint8_t> pixel_span() const { return {pixels(), pixel_count()}; }

    // Header and pixels, as stored in files.
    std::span<const std::uint8_t> bytes() const { return data_; }

    // A 320 x 200 Block can be drawn on like the screen.
    bool is_surface() const;

private:
    std::vector<std::uint8_t> data_;
};

using BlockPtr = std::unique_ptr<Block>;

// A new Block of width x height pixels, all 0; none when it would exceed the Block size
// limit or memory is short. Zero widths or heights give an empty Block.
BlockPtr make_block(int width, int height);

// An independent copy of b, or none when memory is short.
BlockPtr copy_block(const Block& b);

inline std::uint16_t block_width(const Block* b) { return b ? b->width() : 0; }
inline std::uint16_t block_height(const Block* b) { return b ? b->height() : 0; }

// Releasing is the holder's reset; named for the callers that free explicitly.
inline void free_block(BlockPtr& b) { b.reset(); }

}  // namespace toolkit
