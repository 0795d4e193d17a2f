#pragma once
// Every picture format the editor reads and writes, in one table: what the file selector
// lists for each, and a reader and a writer over bytes. Tests go through the table, so a
// format added here is round-tripped and checked against every other format's files.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "formats/byte_reader.h"
#include "toolkit/block.h"
#include "toolkit/palette.h"

namespace formats {

struct Format {
    std::string_view name;
    std::string_view load_pattern;
    std::string_view save_pattern;
    bool stores_palette;
    // The picture in a file's bytes; `pal` takes the file's palette where it has one.
    ReadResult (*read)(std::span<const std::uint8_t> bytes, toolkit::Palette& pal);
    // A file's bytes holding `picture`, and `pal` where the format stores a palette.
    std::vector<std::uint8_t> (*write)(const toolkit::Block& picture, const toolkit::Palette& pal);
};

// The sprite file stands in the table as a bank that holds one picture, in slot 1; a bank
// without one there reads as `damaged`.
std::span<const Format> format_table();

}  // namespace formats
