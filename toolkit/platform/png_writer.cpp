/*
 * Writes an RGB buffer as a PNG through libpng's simplified API, once it has checked that the
 * buffer holds exactly width * height triples.
 */
#include "toolkit/platform/png_writer.h"

#include <png.h>

#include <cstring>

namespace toolkit {

bool write_rgb_png(const std::string& path, int width, int height, std::span<const std::uint8_t> rgb) {
    if (width <= 0 || height <= 0 || rgb.size() != std::size_t(width) * std::size_t(height) * 3) return false;
    png_image image;
    // The simplified API needs the structure zeroed, apart from the fields set here.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB;
    // A row stride of 0 lets libpng derive the row size from width and format.
    const bool written = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return written;
}

}  // namespace toolkit
