/*
 * Wraps libpng to decode a PNG held in memory, and to encode an indexed picture with an optional
 * transparent entry. Decoding gives either one index byte per pixel, with the palette, alphas and
 * text chunks, or 8-bit RGBA. Both directions feed libpng through memory callbacks on a context
 * struct. libpng errors go to keep_error, which stores the message and longjmps back to the setjmp
 * in read_pixels or write_pixels, so decode_png and encode_indexed_png see only a bool and a
 * message. Those two create and destroy the libpng structs outside the jump's frame.
 */
#include "cli/png_file.h"

#include <png.h>

#include <algorithm>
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
    // png_text entries whose key and text point into the IndexedPng's strings, so that picture
    // must outlive the write.
    std::vector<png_text> texts;
};

void read_from_memory(png_structp png, png_bytep out, png_size_t count) {
    auto& context = *static_cast<ReadContext*>(png_get_io_ptr(png));
    // Compared against the bytes left, so the subtraction cannot wrap. A short file raises a
    // libpng error, which keep_error turns into this message.
    if (count > context.bytes.size() - context.position) png_error(png, "file ends too soon");
    std::memcpy(out, context.bytes.data() + context.position, count);
    context.position += count;
}

void write_to_memory(png_structp png, png_bytep data, png_size_t count) {
    auto& context = *static_cast<WriteContext*>(png_get_io_ptr(png));
    context.out.insert(context.out.end(), data, data + count);
}

void flush_nothing(png_structp) {}

// One instance per context type, since the error pointer is the context given when the struct was
// created. A null message gets a general one.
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
    png_textp texts = nullptr;
    // Text chunks are copied with their stored length into strings that the image owns.
    const int text_count = png_get_text(png, info, &texts, nullptr);
    for (int i = 0; i < text_count; ++i) {
        if (texts[i].key && texts[i].text) image.texts.emplace_back(texts[i].key, std::string(texts[i].text, texts[i].text_length));
    }
    image.width = png_get_image_width(png, info);
    image.height = png_get_image_height(png, info);
    const int colour_type = png_get_color_type(png, info);
    image.indexed = colour_type == PNG_COLOR_TYPE_PALETTE;
    if (image.indexed) {
        png_colorp entries = nullptr;
        int count = 0;
        png_get_PLTE(png, info, &entries, &count);
        image.palette_size = count;
        // palette_size keeps the file's count, while only the first 256 entries are stored.
        for (int i = 0; i < count && i < 256; ++i) {
            image.palette[std::size_t(i) * 3] = entries[i].red;
            image.palette[std::size_t(i) * 3 + 1] = entries[i].green;
            image.palette[std::size_t(i) * 3 + 2] = entries[i].blue;
        }
        // Entries past a shorter tRNS list stay opaque.
        image.palette_alpha.assign(std::size_t(count), 0xFF);
        png_bytep alpha = nullptr;
        int alpha_count = 0;
        if (png_get_tRNS(png, info, &alpha, &alpha_count, nullptr) && alpha) {
            for (int i = 0; i < alpha_count && i < count; ++i) image.palette_alpha[std::size_t(i)] = alpha[i];
        }
        // Packing spreads 1-, 2- and 4-bit indices to one byte each.
        png_set_packing(png);
    } else {
        // Each step moves other colour types toward 8-bit RGBA. 16-bit samples are cut to 8,
        // low-depth grey is widened, grey is copied to RGB, tRNS becomes an alpha channel, and an
        // opaque alpha is added where none exists.
        png_set_strip_16(png);
        png_set_expand_gray_1_2_4_to_8(png);
        png_set_gray_to_rgb(png);
        if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    // Lets png_read_image return whole deinterlaced rows.
    png_set_interlace_handling(png);
    // Updates the info so that png_get_rowbytes reports the transformed layout.
    png_read_update_info(png, info);
}

bool read_pixels(png_structp png, png_infop info, ReadContext& context, PngImage& image, std::size_t max_pixels) {
    // Any libpng error from here on returns false, with the message that keep_error stored.
    if (setjmp(png_jmpbuf(png))) return false;
    set_up_transforms(png, info, image);
    const std::size_t pixels = std::size_t(image.width) * image.height;
    // Zero-sized pictures, and those over max_pixels, are refused before any row buffer is
    // allocated.
    if (image.width == 0 || image.height == 0 || pixels > max_pixels) {
        context.error = "picture of " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                        " pixels is too large";
        return false;
    }
    const std::size_t row_bytes = image.indexed ? image.width : image.width * rgba_bytes;
    // Guards the buffer size. The transforms must have left 1 byte a pixel for indexed images and
    // 4 for the rest, or png_read_image would write past the rows.
    if (png_get_rowbytes(png, info) != row_bytes) {
        context.error = "unexpected pixel layout";
        return false;
    }
    std::vector<std::uint8_t>& target = image.indexed ? image.indices : image.rgba;
    target.resize(row_bytes * image.height);
    context.rows.resize(image.height);
    for (std::size_t y = 0; y < image.height; ++y) context.rows[y] = target.data() + y * row_bytes;
    png_read_image(png, context.rows.data());
    // Reads the chunks after the image, so damage there is caught too.
    png_read_end(png, nullptr);
    return true;
}

bool write_pixels(png_structp png, png_infop info, WriteContext& context, const IndexedPng& picture,
                  const png_color* entries, const png_byte* alpha, int alpha_count) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &context, write_to_memory, flush_nothing);
    png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, entries, picture.palette_entries);
    // tRNS is written only when the picture has a transparent index.
    if (alpha_count > 0) png_set_tRNS(png, info, alpha, alpha_count, nullptr);
    if (!context.texts.empty()) png_set_text(png, info, context.texts.data(), int(context.texts.size()));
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
    // The signature is checked before libpng is set up, which gives a plain message for other
    // files.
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
    PngImage image;
    const bool ok = read_pixels(png, info, context, image, max_pixels);
    // Destroyed here, outside the setjmp frame, on success and failure alike.
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) return {std::nullopt, context.error.empty() ? "not a readable PNG" : context.error};
    return {std::move(image), {}};
}

std::vector<std::uint8_t> encode_indexed_png(const IndexedPng& picture) {
    const std::size_t width = picture.width;
    const int entry_count = picture.palette_entries;
    // Refusals return an empty vector, which callers take as failure.
    if (width == 0 || picture.height == 0 || picture.indices.size() != width * picture.height || entry_count < 1 ||
        entry_count > 256 || (picture.transparent_index && *picture.transparent_index >= entry_count))
        return {};
    // With 256 entries every byte is a valid index, so the scan is skipped.
    if (entry_count < 256 && std::any_of(picture.indices.begin(), picture.indices.end(),
                                         [&](std::uint8_t index) { return index >= entry_count; }))
        return {};
    png_color entries[256];
    for (std::size_t i = 0; i < std::size_t(entry_count); ++i)
        entries[i] = {picture.palette[i * 3], picture.palette[i * 3 + 1], picture.palette[i * 3 + 2]};
    // tRNS lists alphas up to the transparent entry; the others stay opaque.
    png_byte alpha[256];
    int alpha_count = 0;
    if (picture.transparent_index) {
        // Example: transparent index 5 gives 6 alphas, with entries 0 to 4 at 0xFF and entry 5 at
        // 0.
        alpha_count = *picture.transparent_index + 1;
        std::memset(alpha, 0xFF, sizeof alpha);
        alpha[*picture.transparent_index] = 0;
    }

    WriteContext context;
    context.out.reserve(picture.indices.size() / 2 + 1024);
    context.rows.resize(picture.height);
    for (std::size_t y = 0; y < picture.height; ++y)
        context.rows[y] = const_cast<png_bytep>(picture.indices.data() + y * width);
    for (const auto& [key, text] : picture.texts) {
        png_text chunk{};
        chunk.compression = PNG_TEXT_COMPRESSION_NONE;
        chunk.key = const_cast<png_charp>(key.c_str());
        chunk.text = const_cast<png_charp>(text.c_str());
        chunk.text_length = text.size();
        context.texts.push_back(chunk);
    }
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, keep_error<WriteContext>, ignore_warning);
    if (!png) return {};
    png_infop info = png_create_info_struct(png);
    const bool ok = info && write_pixels(png, info, context, picture, entries, alpha, alpha_count);
    // info may be null here when png_create_info_struct failed.
    png_destroy_write_struct(&png, info ? &info : nullptr);
    if (!ok) return {};
    return std::move(context.out);
}

IndexedPng indexed_png_of(const toolkit::Block& picture, const formats::RgbPalette& palette) {
    IndexedPng png;
    png.width = picture.width();
    png.height = picture.height();
    png.indices = picture.pixel_span();
    png.palette = palette;
    return png;
}

}  // namespace cli
