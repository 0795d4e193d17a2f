/*
 * Reads and writes CEL pictures. decode_cel reads the header, puts the palette bytes into the
 * caller's palette, then reads the pixels into a new Block. encode_cel writes the 32-byte header,
 * the palette and the pixels. load_cel and save_cel add file input and output around them.
 */
#include "formats/cel.h"

#include "toolkit/file_io.h"

namespace formats {

namespace {

constexpr std::uint16_t signature = 0x9119;
constexpr std::size_t header_bytes = 32;
// After the signature, width and height: position, depth, compression, size, reserved.
constexpr std::size_t unread_header_bytes = header_bytes - 6;
constexpr std::size_t reserved_bytes = 16;

void append_dword(std::vector<std::uint8_t>& out, std::uint32_t value) {
    append_word(out, static_cast<std::uint16_t>(value));
    append_word(out, static_cast<std::uint16_t>(value >> 16));
}

}  // namespace

ReadResult decode_cel(std::span<const std::uint8_t> bytes, toolkit::Palette& pal) {
    // A file shorter than the header returns here, before pal is touched.
    if (bytes.size() < header_bytes) return {ReadStatus::damaged, nullptr};
    ByteReader in(bytes);
    // The signature is read and thrown away, so any value is accepted.
    in.word();
    const std::uint16_t width = in.word();
    const std::uint16_t height = in.word();
    in.skip(unread_header_bytes);
    // A file that ends inside the palette fails the reader and leaves the rest of pal as it was;
    // the status at the end reports this as partial.
    in.copy_to(pal);

    if (!picture_size_fits(width, height)) return {ReadStatus::bad_size, nullptr};
    toolkit::BlockPtr b = toolkit::make_block(width, height);
    if (!b) return {ReadStatus::bad_size, nullptr};
    in.copy_to(b->pixel_span());
    return {in.failed() ? ReadStatus::partial : ReadStatus::ok, std::move(b)};
}

std::vector<std::uint8_t> encode_cel(const toolkit::Block& b, const toolkit::Palette& pal) {
    std::vector<std::uint8_t> out;
    append_word(out, signature);
    append_word(out, b.width());
    append_word(out, b.height());
    // The header is 2+2+2 (signature, width, height) + 2+2 (position 0, 0) + 1+1 (depth 8,
    // compression 0) + 4 (size) + 16 (reserved) = 32 bytes, which matches header_bytes.
    append_word(out, 0);
    append_word(out, 0);
    out.push_back(8);
    out.push_back(0);
    append_dword(out, static_cast<std::uint32_t>(b.pixel_count()));
    out.insert(out.end(), reserved_bytes, 0);
    out.insert(out.end(), pal.begin(), pal.end());
    out.insert(out.end(), b.pixel_span().begin(), b.pixel_span().end());
    return out;
}

ReadResult load_cel(const std::string& file_name, toolkit::Palette& pal) {
    const auto bytes = toolkit::read_file(file_name, max_file_bytes);
    if (!bytes) return {ReadStatus::cannot_open, nullptr};
    return decode_cel(*bytes, pal);
}

bool save_cel(const std::string& file_name, const toolkit::Block& b, const toolkit::Palette& pal) {
    return toolkit::write_file_atomically(file_name, encode_cel(b, pal));
}

}  // namespace formats
