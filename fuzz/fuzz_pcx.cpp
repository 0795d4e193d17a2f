// The PCX reader on any bytes: rows are decoded within the Block whatever the runs say,
// and a picture it delivers saves under the header it read and reads back the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "formats/pcx.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    toolkit::Palette pal{};
    formats::PcxHeader header = formats::default_pcx_header();
    const formats::ReadResult r = formats::decode_pcx(std::span(data, size), pal, header);
    if (formats::delivered(r.status) != (r.block != nullptr)) std::abort();
    if (!r.block) return 0;
    for (const std::uint8_t component : pal)
        if (component > 63) std::abort();

    toolkit::Palette pal_again{};
    formats::PcxHeader header_again{};
    const formats::ReadResult again =
        formats::decode_pcx(formats::encode_pcx(*r.block, pal, header), pal_again, header_again);
    if (again.status != formats::ReadStatus::ok || !std::ranges::equal(again.block->bytes(), r.block->bytes()) ||
        pal_again != pal)
        std::abort();
    return 0;
}
