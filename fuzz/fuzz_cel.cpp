// The CEL reader on any bytes: a picture it delivers fits a Block, and saves and reads
// back the same with its palette bytes untouched.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "formats/cel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    toolkit::Palette pal{};
    const formats::ReadResult r = formats::decode_cel(std::span(data, size), pal);
    if (formats::delivered(r.status) != (r.block != nullptr)) std::abort();
    if (!r.block) return 0;

    toolkit::Palette pal_again{};
    const formats::ReadResult again = formats::decode_cel(formats::encode_cel(*r.block, pal), pal_again);
    if (again.status != formats::ReadStatus::ok || !std::ranges::equal(again.block->bytes(), r.block->bytes()) ||
        pal_again != pal)
        std::abort();
    return 0;
}
