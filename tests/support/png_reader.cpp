/*
 * Loads a PNG file through libpng's simplified API into an RgbImage of three bytes per pixel, and
 * reads single pixels from it as packed colours, with pixels outside the image reading as 0.
 */
#include "tests/support/png_reader.h"

#include <png.h>

#include <cstring>

namespace testing_support {

std::uint32_t RgbImage::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    const std::size_t at = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3;
    return std::uint32_t(rgb[at]) << 16 | std::uint32_t(rgb[at + 1]) << 8 | rgb[at + 2];
}

std::optional<RgbImage> read_png(const std::string& path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return std::nullopt;
    // Set after the header is read, this asks libpng to convert whatever the file stores to 8-bit
    // RGB, so PNG_IMAGE_SIZE is width * height * 3 bytes and stride 0 means tightly packed rows.
    image.format = PNG_FORMAT_RGB;
    RgbImage result;
    result.width = int(image.width);
    result.height = int(image.height);
    result.rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return std::nullopt;
    }
    return result;
}

}  // namespace testing_support
