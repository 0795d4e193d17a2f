#pragma once
// Autodesk Animator cels: a 32-byte header, the palette in the VGA's 6-bit form and the
// pixels uncompressed.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/byte_reader.h"
#include "toolkit/block.h"
#include "toolkit/palette.h"

namespace formats {

// Decodes a CEL file; any signature is accepted. The palette bytes the file holds go into
// `pal` as they are, before the size is examined: a picture too large for a Block still
// leaves its palette there, and a file that ends inside the palette changes only the
// entries it holds. A header cut short changes nothing.
ReadResult decode_cel(std::span<const std::uint8_t> bytes, toolkit::Palette& pal);
std::vector<std::uint8_t> encode_cel(const toolkit::Block& b, const toolkit::Palette& pal);

ReadResult load_cel(const std::string& file_name, toolkit::Palette& pal);
// true when written; false when the file could not be written, an existing file left whole.
bool save_cel(const std::string& file_name, const toolkit::Block& b, const toolkit::Palette& pal);

}  // namespace formats
