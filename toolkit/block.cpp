/*
 * Builds Blocks whose header and zeroed pixels share one vector, refuses sizes over the pixel
 * limit or when allocation fails, and copies a Block's pixels into a new Block of the same size.
 */
#include "toolkit/block.h"

#include <algorithm>
#include <new>

#include "toolkit/video.h"

namespace toolkit {

Block::Block(std::uint16_t width, std::uint16_t height)
    : data_(block_header_bytes + std::size_t{width} * height, 0) {
    // Width and height are stored low byte first, the order width() and height() read back.
    data_[0] = static_cast<std::uint8_t>(width);
    data_[1] = static_cast<std::uint8_t>(width >> 8);
    data_[2] = static_cast<std::uint8_t>(height);
    data_[3] = static_cast<std::uint8_t>(height >> 8);
}

bool Block::is_surface() const { return width() == screen_width && height() == screen_height; }

BlockPtr make_block(int width, int height) {
    if (width < 0 || height < 0) return nullptr;
    // The product is taken in size_t, so 65535 × 65535 is compared without overflowing int.
    if (static_cast<std::size_t>(width) * static_cast<std::size_t>(height) > max_block_pixels) return nullptr;
    try {
        return std::make_unique<Block>(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

BlockPtr copy_block(const Block& b) {
    BlockPtr copy = make_block(b.width(), b.height());
    // Only pixels are copied, because make_block already wrote the same header.
    if (copy) std::copy(b.pixel_span().begin(), b.pixel_span().end(), copy->pixels());
    return copy;
}

}  // namespace toolkit
