#include "cli/png_file.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace cli {

namespace {

constexpr std::size_t rgba_bytes = 4;

// What the libpng callbacks reach. It lives in the caller's frame, so nothing here changes
// in a frame that libpng's longjmp leaves.
struct ReadContext {
    std::span<const std::uint8_t> bytes;
    std::size_t position = 0;
    std::string error;
    std::vector<png_bytep> rows;
};

struct WriteContext {
    std::vector<std::uint8_t> out;
    std::string error;
    std::vector<png_bytep> rows;
};

void read_from_memory(png_structp png, png_bytep out, png_size_t count) {
    auto& context = *static_cast<ReadContext*>(png_get_io_ptr(png));
    if (count > context.bytes.size() - context.position) png_error(png, "file ends too soon");
    std::memcpy(out, context.bytes.data() + context.position, count);
    context.position += count;
}

void write_to_memory(png_structp png, png_bytep data, png_size_t count) {
    auto& context = *static_cast<WriteContext*>(png_get_io_ptr(png));
    context.out.insert(context.out.end(), data, data + count);
}

void flush_nothing(png_structp) {}

template <typename Context>
void keep_error(png_structp png, png_const_charp message) {
    auto* context = static_cast<Context*>(png_get_error_ptr(png));
    context->error = message ? message : "not a readable PNG";
    png_longjmp(png, 1);
}

void ignore_warning(png_structp, png_const_charp) {}

// Reads the header and asks libpng for one byte per index, or for 8-bit RGBA.
void set_up_transforms(png_structp png, png_infop info, PngImage& image) {
    png_read_info(png, info);
    image.width = png_get_image_width(png, info);
    image.height = png_get_image_height(png, info);
    const int colour_type = png_get_color_type(png, info);
    image.indexed = colour_type == PNG_COLOR_TYPE_PALETTE;
    if (image.indexed) {
        png_colorp entries = nullptr;
        int count = 0;
        png_get_PLTE(png, info, &entries, &count);
        image.palette_size = count;
        for (int i = 0; i < count && i < 256; ++i) {
            image.palette[std::size_t(i) * 3] = entries[i].red;
            image.palette[std::size_t(i) * 3 + 1] = entries[i].green;
            image.palette[std::size_t(i) * 3 + 2] = entries[i].blue;
        }
        image.palette_alpha.assign(std::size_t(count), 0xFF);
        png_bytep alpha = nullptr;
        int alpha_count = 0;
        if (png_get_tRNS(png, info, &alpha, &alpha_count, nullptr) && alpha) {
            for (int i = 0; i < alpha_count && i < count; ++i) image.palette_alpha[std::size_t(i)] = alpha[i];
        }
        png_set_packing(png);
    } else {
        png_set_strip_16(png);
        png_set_expand_gray_1_2_4_to_8(png);
        png_set_gray_to_rgb(png);
        if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
}

bool read_pixels(png_structp png, png_infop info, ReadContext& context, PngImage& image, std::size_t max_pixels) {
    if (setjmp(png_jmpbuf(png))) return false;
    set_up_transforms(png, info, image);
    const std::size_t pixels = std::size_t(image.width) * image.height;
    if (image.width == 0 || image.height == 0 || pixels > max_pixels) {
        context.error = "picture of " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                        " pixels is too large";
        return false;
    }
    const std::size_t row_bytes = image.indexed ? image.width : image.width * rgba_bytes;
    if (png_get_rowbytes(png, info) != row_bytes) {
        context.error = "unexpected pixel layout";
        return false;
    }
    std::vector<std::uint8_t>& target = image.indexed ? image.indices : image.rgba;
    target.resize(row_bytes * image.height);
    context.rows.resize(image.height);
    for (std::size_t y = 0; y < image.height; ++y) context.rows[y] = target.data() + y * row_bytes;
    png_read_image(png, context.rows.data());
    png_read_end(png, nullptr);
    return true;
}

bool write_pixels(png_structp png, png_infop info, WriteContext& context, std::uint32_t width, std::uint32_t height,
                  const png_color* entries, int palette_entries, const png_byte* alpha, int alpha_count) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &context, write_to_memory, flush_nothing);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, entries, palette_entries);
    if (alpha_count > 0) png_set_tRNS(png, info, alpha, alpha_count, nullptr);
    // Indexed pixels compress best unfiltered.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    png_write_image(png, context.rows.data());
    png_write_end(png, info);
    return true;
}

}  // namespace

PngDecodeResult decode_png(std::span<const std::uint8_t> bytes, std::size_t max_pixels) {
    constexpr std::size_t signature_bytes = 8;
    if (bytes.size() < signature_bytes || png_sig_cmp(bytes.data(), 0, signature_bytes) != 0)
        return {std::nullopt, "not a PNG file"};
    ReadContext context;
    context.bytes = bytes;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, keep_error<ReadContext>, ignore_warning);
    if (!png) return {std::nullopt, "out of memory"};
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return {std::nullopt, "out of memory"};
    }
    png_set_read_fn(png, &context, read_from_memory);
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    PngImage image;
    const bool ok = read_pixels(png, info, context, image, max_pixels);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) return {std::nullopt, context.error.empty() ? "not a readable PNG" : context.error};
    return {std::move(image), {}};
}

std::vector<std::uint8_t> encode_indexed_png(std::uint32_t width, std::uint32_t height,
                                             std::span<const std::uint8_t> indices, const formats::RgbPalette& palette,
                                             int palette_entries, std::optional<std::uint8_t> transparent_index) {
    if (width == 0 || height == 0 || indices.size() != std::size_t(width) * height || palette_entries < 1 ||
        palette_entries > 256)
        return {};
    png_color entries[256];
    for (int i = 0; i < palette_entries; ++i)
        entries[i] = {palette[std::size_t(i) * 3], palette[std::size_t(i) * 3 + 1], palette[std::size_t(i) * 3 + 2]};
    // tRNS lists alphas up to the last transparent entry; the others stay opaque.
    png_byte alpha[256];
    int alpha_count = 0;
    if (transparent_index) {
        alpha_count = *transparent_index + 1;
        std::memset(alpha, 0xFF, sizeof alpha);
        alpha[*transparent_index] = 0;
    }

    WriteContext context;
    context.out.reserve(indices.size() / 2 + 1024);
    context.rows.resize(height);
    for (std::size_t y = 0; y < height; ++y)
        context.rows[y] = const_cast<png_bytep>(indices.data() + y * width);
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, keep_error<WriteContext>, ignore_warning);
    if (!png) return {};
    png_infop info = png_create_info_struct(png);
    const bool ok = info && write_pixels(png, info, context, width, height, entries, palette_entries, alpha, alpha_count);
    png_destroy_write_struct(&png, info ? &info : nullptr);
    if (!ok) return {};
    return std::move(context.out);
}

}  // namespace cli
