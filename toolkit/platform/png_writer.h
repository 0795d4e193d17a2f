#pragma once
// Writes 8-bit RGB PNG files (the snapshots of scripted runs).
#include <cstdint>
#include <span>
#include <string>

namespace toolkit {

// `rgb` holds width * height red, green, blue triples, row by row. False when the file
// could not be written.
bool write_rgb_png(const std::string& path, int width, int height, std::span<const std::uint8_t> rgb);

}  // namespace toolkit
