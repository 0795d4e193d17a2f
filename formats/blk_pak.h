#pragma once
// The toolkit's own picture formats. Both store one Block under its 4-byte header: BLK
// with the pixels as they lie in memory, PAK with the pixels run-length encoded. Neither
// carries a palette.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/byte_reader.h"
#include "toolkit/block.h"

namespace formats {

// A file shorter than its header says is `partial`. Bytes after the pixels are padding that
// old transfer programs added, and are ignored.
ReadResult decode_blk(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> encode_blk(const toolkit::Block& b);

// Pixels the token stream leaves undecoded are 0, and pixels beyond the Block are
// dropped; both make the result `partial`.
ReadResult decode_pak(std::span<const std::uint8_t> bytes);
// Each row is encoded by itself, so a Block of any width can be written.
std::vector<std::uint8_t> encode_pak(const toolkit::Block& b);

ReadResult load_blk(const std::string& file_name);
ReadResult load_pak(const std::string& file_name);

// 0 when written; 1 when the file could not be written, an existing file left whole.
std::int16_t save_blk(const std::string& file_name, const toolkit::Block& b);
std::int16_t save_pak(const std::string& file_name, const toolkit::Block& b);

}  // namespace formats
