#pragma once
// Reads the 8-bit RGB snapshots that scripted runs write.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // width * height * 3

    // Red, green, blue of pixel (x, y) packed as 0xRRGGBB.
    std::uint32_t at(int x, int y) const;
};

std::optional<RgbImage> read_png(const std::string& path);

}  // namespace testing_support
