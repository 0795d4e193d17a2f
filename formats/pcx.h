#pragma once
// ZSoft PCX pictures of 256 colours: version 5, 8 bits per pixel, one plane, run-length
// encoded rows and the 256-entry palette after them.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/byte_reader.h"
#include "formats/rgb_palette.h"
#include "toolkit/block.h"
#include "toolkit/palette.h"

namespace formats {

inline constexpr std::size_t pcx_header_bytes = 128;
using PcxHeader = std::array<std::uint8_t, pcx_header_bytes>;

// The header a PCX file starts with before any file was read: a 320 x 200 picture.
PcxHeader default_pcx_header();

// One header record serves reading and writing: a file that is read leaves its header
// here, and the next file written carries that header's version, resolutions, 16-colour
// palette and filler, with the picture's own size.
struct PcxState {
    PcxHeader header = default_pcx_header();
};

PcxState& pcx_state();
void reset_pcx_state();

// Decodes a PCX file. `header` takes the file's header once it has been accepted as a
// 256-colour picture; `pal` takes its palette, scaled to 0..63, when a Block results.
// A run that would cross the end of a row is cut at the row's end; bytes missing at the
// end of the file read as FFh.
ReadResult decode_pcx(std::span<const std::uint8_t> bytes, toolkit::Palette& pal, PcxHeader& header);
// As decode_pcx, with `rgb` taking the palette bytes exactly as the file stores them.
ReadResult decode_pcx_rgb(std::span<const std::uint8_t> bytes, RgbPalette& rgb, PcxHeader& header);

// The bytes of a PCX file of `b` and `pal`, under `header` with the picture's size and
// the layout this writer produces (run-length encoded, 8 bits, one plane).
std::vector<std::uint8_t> encode_pcx(const toolkit::Block& b, const toolkit::Palette& pal, const PcxHeader& header);
// As encode_pcx, with the palette bytes `rgb` stored as they are.
std::vector<std::uint8_t> encode_pcx_rgb(const toolkit::Block& b, const RgbPalette& rgb, const PcxHeader& header);

// Through the shared header record.
ReadResult load_pcx(const std::string& file_name, toolkit::Palette& pal);
// true when written; false when the file could not be written, an existing file left whole.
bool save_pcx(const std::string& file_name, const toolkit::Block& b, const toolkit::Palette& pal);

}  // namespace formats
