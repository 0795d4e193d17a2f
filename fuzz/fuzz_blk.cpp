// The BLK reader on any bytes: a picture it delivers fits a Block and saves and reads back
// the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "formats/blk_pak.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const formats::ReadResult r = formats::decode_blk(std::span(data, size));
    if (formats::delivered(r.status) != (r.block != nullptr)) std::abort();
    if (!r.block) return 0;
    if (r.block->height() > 255 || r.block->pixel_count() != std::size_t(r.block->width()) * r.block->height())
        std::abort();

    const formats::ReadResult again = formats::decode_blk(formats::encode_blk(*r.block));
    if (again.status != formats::ReadStatus::ok || !std::ranges::equal(again.block->bytes(), r.block->bytes()))
        std::abort();
    return 0;
}
