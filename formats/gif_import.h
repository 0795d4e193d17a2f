#pragma once
// The GIF import: decodes each image of a GIF file into a temporary file and shows a
// 320 x 200 window onto it that the cursor keys move; Enter keeps what is on the screen.
// The hardware palette and the picture palette receive the GIF's colours.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "formats/gif_decoder.h"
#include "toolkit/palette.h"

namespace formats {

inline constexpr std::int16_t gif_import_not_opened = -1;
inline constexpr std::int16_t gif_import_shown = -2;
inline constexpr std::int16_t gif_import_failed = -3;
// What the walk ends with once a picture's rows could not be kept.
inline constexpr int gif_temp_file_error = 100;
// Wider pictures are refused with gif_memory_error: the original's line group of eleven
// lines had to fit in 65,535 bytes, and the temporary file stays within 195 MB.
inline constexpr std::uint16_t gif_import_max_width = 2978;
// Lines written to the temporary file in one go when they arrive in row order.
inline constexpr std::uint16_t gif_line_group_lines = 10;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// What one image of the import holds while it is decoded and viewed.
struct GifPicture {
    // The decoded rows, width bytes each; it has no name on disk.
    FilePtr temp_file;
    std::unique_ptr<std::uint8_t[]> read_back;
    std::unique_ptr<std::uint8_t[]> line_group;
    std::uint16_t group_lines = 0;
    std::uint16_t group_first_row = 0;
};

struct GifImportState {
    GifDescriptor descriptor;
    // Lines stored over all images of the file, for the progress bar.
    std::uint32_t progress_lines = 0;
    GifPicture picture;
    // The stream walker's result for the last import; nothing acts on it.
    int walk_result = gif_ok;
    // A write to or read from the temporary file failed; the import then fails.
    bool temp_file_failed = false;
};

GifImportState& gif_import_state();
void reset_gif_import_state();

// The name up to (not including) its first "." or its end, then "." and `ext`.
std::string replace_extension(const std::string& name, const std::string& ext);

// Shows the GIF file named like `name` with its extension replaced by "GIF". Returns
// gif_import_not_opened when the file cannot be opened (nothing is drawn);
// gif_import_failed when the temporary file could not keep the decoded rows (a full or
// unwritable temporary folder: the view is not shown, but the hardware palette and
// `picture_palette` may hold an earlier image's colours); otherwise gif_import_shown,
// whatever the decoding found; the visible screen then holds the part of the last picture
// the user kept, and `picture_palette` the hardware palette.
std::int16_t gif_import(const std::string& name, toolkit::Palette& picture_palette);

// A key: its character code, or its scan code times 256 for an extended key.
std::uint16_t read_gif_key();

// Loads the first `count` entries of an 8-bit RGB table into the hardware palette, sets
// the border colour and reads the whole hardware palette back into `picture_palette`.
void gif_set_dac(const std::uint8_t* table, int count, std::uint8_t background, toolkit::Palette& picture_palette);

}  // namespace formats
