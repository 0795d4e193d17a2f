#include "formats/pcx.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "toolkit/file_io.h"

namespace formats {

namespace {

// Offsets of the header fields.
constexpr std::size_t manufacturer_at = 0;
constexpr std::size_t version_at = 1;
constexpr std::size_t encoding_at = 2;
constexpr std::size_t bits_per_pixel_at = 3;
constexpr std::size_t x_min_at = 4;
constexpr std::size_t y_min_at = 6;
constexpr std::size_t x_max_at = 8;
constexpr std::size_t y_max_at = 10;
constexpr std::size_t horizontal_resolution_at = 12;
constexpr std::size_t vertical_resolution_at = 14;
constexpr std::size_t reserved_at = 64;
constexpr std::size_t planes_at = 65;
constexpr std::size_t bytes_per_line_at = 66;

constexpr std::uint8_t zsoft = 10;
constexpr std::uint8_t run_length_encoded = 1;
constexpr std::uint8_t run_flags = 0xC0;
constexpr std::uint8_t run_length_mask = 0x3F;
constexpr int longest_run = 63;
constexpr std::uint8_t palette_marker = 0x0C;

PcxState state;

std::uint16_t word_at(const PcxHeader& h, std::size_t at) { return static_cast<std::uint16_t>(h[at] | h[at + 1] << 8); }

void set_word(PcxHeader& h, std::size_t at, std::uint16_t value) {
    h[at] = static_cast<std::uint8_t>(value);
    h[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

bool is_256_colour_picture(const PcxHeader& h) {
    return h[manufacturer_at] == zsoft && h[bits_per_pixel_at] == 8 && h[planes_at] == 1;
}

// The run-length stream runs on across row ends, as other programs write and read it: a run
// that does not fit its row continues at the start of the next one.
struct RowDecoder {
    ByteReader& in;
    std::size_t pending = 0;  // pixels of the last run still to be written
    std::uint8_t pending_color = 0;

    void decode(std::span<std::uint8_t> row) {
        std::size_t x = 0;
        while (x < row.size()) {
            if (pending == 0) {
                const std::uint8_t b = in.byte();
                if ((b & run_flags) != run_flags) {
                    row[x++] = b;
                    continue;
                }
                pending = b & run_length_mask;
                pending_color = in.byte();
            }
            const std::size_t n = std::min(pending, row.size() - x);
            std::memset(row.data() + x, pending_color, n);
            x += n;
            pending -= n;
        }
    }
};

// Encodes the row of `width` pixels starting at `start`. The last pixel of a row is
// compared with the pixel after it in the Block, so a run may take in the row's last
// pixel; past the Block's end there is nothing to compare with.
void encode_row(std::span<const std::uint8_t> pixels, std::size_t start, int width, std::vector<std::uint8_t>& out) {
    int i = 0;
    while (i < width) {
        const std::size_t at = start + std::size_t(i);
        int j = 0;
        while (j < longest_run && i + j < width && at + j + 1 < pixels.size() && pixels[at + j] == pixels[at + j + 1])
            ++j;
        if (j > 0) {
            out.push_back(static_cast<std::uint8_t>(run_flags + j));
            out.push_back(pixels[at]);
            i += j;
            continue;
        }
        // A colour that looks like a run byte can only be written as a run of one.
        if (pixels[at] >= run_flags) out.push_back(run_flags + 1);
        out.push_back(pixels[at]);
        ++i;
    }
}

}  // namespace

PcxHeader default_pcx_header() {
    PcxHeader h{};
    h[manufacturer_at] = zsoft;
    h[version_at] = 5;
    h[encoding_at] = run_length_encoded;
    h[bits_per_pixel_at] = 8;
    set_word(h, x_max_at, 319);
    set_word(h, y_max_at, 199);
    set_word(h, horizontal_resolution_at, 75);
    set_word(h, vertical_resolution_at, 75);
    h[reserved_at] = 0x13;
    h[planes_at] = 1;
    set_word(h, bytes_per_line_at, 320);
    return h;
}

PcxState& pcx_state() { return state; }

void reset_pcx_state() { state = PcxState{}; }

ReadResult decode_pcx_rgb(std::span<const std::uint8_t> bytes, RgbPalette& rgb, PcxHeader& header) {
    ByteReader in(bytes);
    PcxHeader found{};
    in.copy_to(found);
    if (in.failed()) return {ReadStatus::damaged, nullptr};
    if (!is_256_colour_picture(found)) return {ReadStatus::not_this_format, nullptr};
    header = found;

    const auto width = static_cast<std::uint16_t>(word_at(found, x_max_at) - word_at(found, x_min_at) + 1);
    const auto height = static_cast<std::uint16_t>(word_at(found, y_max_at) - word_at(found, y_min_at) + 1);
    if (!picture_size_fits(width, height)) return {ReadStatus::bad_size, nullptr};
    toolkit::BlockPtr b = toolkit::make_block(width, height);
    if (!b) return {ReadStatus::bad_size, nullptr};

    // Rows are bytes-per-line long; a longer line than the width holds padding, which is
    // dropped. A shorter one cannot hold the row, so the width is used instead.
    std::vector<std::uint8_t> line(std::max<std::size_t>(word_at(found, bytes_per_line_at), width));
    RowDecoder rows{in};
    for (std::size_t y = 0; y < height; ++y) {
        rows.decode(line);
        std::copy_n(line.begin(), width, b->pixel_span().begin() + std::ptrdiff_t(y * width));
    }
    in.byte();
    for (std::uint8_t& component : rgb) component = in.byte();
    return {in.failed() ? ReadStatus::partial : ReadStatus::ok, std::move(b)};
}

ReadResult decode_pcx(std::span<const std::uint8_t> bytes, toolkit::Palette& pal, PcxHeader& header) {
    RgbPalette rgb{};
    ReadResult result = decode_pcx_rgb(bytes, rgb, header);
    if (result.block) {
        for (std::size_t i = 0; i < pal.size(); ++i) pal[i] = rgb[i] >> 2;
    }
    return result;
}

std::vector<std::uint8_t> encode_pcx_rgb(const toolkit::Block& b, const RgbPalette& rgb, const PcxHeader& header) {
    PcxHeader h = header;
    h[manufacturer_at] = zsoft;
    h[encoding_at] = run_length_encoded;
    h[bits_per_pixel_at] = 8;
    h[planes_at] = 1;
    set_word(h, x_min_at, 0);
    set_word(h, y_min_at, 0);
    set_word(h, x_max_at, static_cast<std::uint16_t>(b.width() - 1));
    set_word(h, y_max_at, static_cast<std::uint16_t>(b.height() - 1));
    set_word(h, bytes_per_line_at, b.width());

    std::vector<std::uint8_t> out(h.begin(), h.end());
    for (std::size_t y = 0; y < b.height(); ++y) encode_row(b.pixel_span(), y * b.width(), b.width(), out);
    out.push_back(palette_marker);
    out.insert(out.end(), rgb.begin(), rgb.end());
    return out;
}

std::vector<std::uint8_t> encode_pcx(const toolkit::Block& b, const toolkit::Palette& pal, const PcxHeader& header) {
    RgbPalette rgb{};
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(pal[i] * 4);
    return encode_pcx_rgb(b, rgb, header);
}

ReadResult load_pcx(const std::string& file_name, toolkit::Palette& pal) {
    const auto bytes = toolkit::read_file(file_name, max_file_bytes);
    if (!bytes) return {ReadStatus::cannot_open, nullptr};
    return decode_pcx(*bytes, pal, state.header);
}

bool save_pcx(const std::string& file_name, const toolkit::Block& b, const toolkit::Palette& pal) {
    return toolkit::write_file_atomically(file_name, encode_pcx(b, pal, state.header));
}

}  // namespace formats
