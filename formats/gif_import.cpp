#include "formats/gif_import.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "toolkit/file_io.h"
#include "toolkit/input.h"
#include "toolkit/platform.h"
#include "toolkit/shapes.h"
#include "toolkit/text.h"
#include "toolkit/video.h"

namespace formats {

namespace {

constexpr std::uint16_t key_enter = 13;
constexpr std::uint16_t key_right = 0x4D00;
constexpr std::uint16_t key_left = 0x4B00;
constexpr std::uint16_t key_down = 0x5000;
constexpr std::uint16_t key_up = 0x4800;
constexpr std::uint16_t key_home = 0x4700;
constexpr std::uint16_t key_end = 0x4F00;
constexpr int scroll_step = 32;

// The progress bar's frame runs from x = 5 to 205; the bar grows 200 pixels per picture.
constexpr int progress_left = 5;
constexpr int progress_span = 200;
constexpr std::int16_t progress_top = 15;
constexpr std::int16_t progress_bottom = 25;

GifImportState state;

// A file in the system's temporary directory that has no name there (where the file system
// cannot make such a file, one made exclusively under a unique name and unlinked at once):
// no user file can be overwritten, and nothing is left behind on any path out of the
// import, a signal included.
FilePtr create_temp_file() {
    const char* dir = std::getenv("TMPDIR");
    const std::string folder = dir && *dir ? dir : "/tmp";
    int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::string path = folder + "/brimlo-gif-XXXXXX";
        fd = mkostemp(path.data(), O_CLOEXEC);
        if (fd < 0) return nullptr;
        unlink(path.c_str());
    }
    std::FILE* file = fdopen(fd, "w+b");
    if (!file) close(fd);
    return FilePtr(file);
}

std::unique_ptr<std::uint8_t[]> allocate_bytes(std::size_t count) {
    return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[std::max<std::size_t>(count, 1)]);
}

// A write that fails (a full or vanished temporary folder) fails the whole import: the
// rows it should have kept would read back as colour 0.
void write_rows(GifPicture& p, std::uint16_t width, std::uint16_t first_row, const std::uint8_t* bytes,
                std::size_t count) {
    if (!p.temp_file || count == 0 || state.temp_file_failed) return;
    std::FILE* f = p.temp_file.get();
    state.temp_file_failed = fseeko(f, static_cast<off_t>(first_row) * width, SEEK_SET) != 0 ||
                             std::fwrite(bytes, 1, count, f) != count || std::fflush(f) != 0;
}

void flush_line_group(GifPicture& p, std::uint16_t width) {
    write_rows(p, width, p.group_first_row, p.line_group.get(), std::size_t{p.group_lines} * width);
    p.group_lines = 0;
}

void draw_message_panel() {
    toolkit::set_text_style(0);
    toolkit::use_screen();
    toolkit::clear_surface(0);
    toolkit::set_text_fg(255);
    toolkit::bevel_box(0, 0, 319, 100);
    toolkit::text_out(5, 5, "DECODING GIF PICTURE. PLEASE WAIT", nullptr);
    toolkit::text_out(5, 35, "Use arrow keys to scroll picture.", nullptr);
    toolkit::text_out(5, 45, "Press enter to keep what", nullptr);
    toolkit::text_out(5, 55, "is being displayed.", nullptr);
    toolkit::set_color(1);
    toolkit::set_clip(0, 0, 319, 199);
    toolkit::draw_rect(progress_left, progress_top, progress_left + progress_span, progress_bottom);
}

int gif_begin_picture(GifDescriptor& d) {
    if (state.temp_file_failed) return gif_temp_file_error;
    GifPicture& p = state.picture;
    p = GifPicture{};
    if (d.width > gif_import_max_width) return gif_memory_error;
    p.read_back = allocate_bytes(d.width);
    p.line_group = allocate_bytes(std::size_t{d.width} * (gif_line_group_lines + 1));
    if (!p.read_back || !p.line_group) return gif_memory_error;
    p.temp_file = create_temp_file();
    if (!p.temp_file) return gif_memory_error;
    return gif_ok;
}

void gif_store_line(std::span<const std::uint8_t> line, std::uint16_t y) {
    const GifDescriptor& d = state.descriptor;
    GifPicture& p = state.picture;
    if (y >= d.height || line.size() != d.width || !p.line_group) return;
    ++state.progress_lines;
    if (d.image_flags & gif_interlaced_flag) {
        write_rows(p, d.width, y, line.data(), line.size());
    } else {
        if (p.group_lines == 0) p.group_first_row = y;
        std::memcpy(p.line_group.get() + std::size_t{p.group_lines} * d.width, line.data(), line.size());
        if (++p.group_lines == gif_line_group_lines) flush_line_group(p, d.width);
    }
    const float done = static_cast<float>(state.progress_lines) * progress_span / static_cast<float>(d.height);
    const int x = progress_left + static_cast<int>(std::min(done, 1000.0f));
    toolkit::set_color(1);
    toolkit::draw_line(static_cast<std::int16_t>(x), progress_top, static_cast<std::int16_t>(x), progress_bottom);
}

// Row y of the picture into the read-back buffer; rows never written read as colour 0.
void gif_read_row(std::uint32_t y) {
    const GifDescriptor& d = state.descriptor;
    GifPicture& p = state.picture;
    std::size_t got = 0;
    if (p.temp_file && !state.temp_file_failed) {
        std::FILE* f = p.temp_file.get();
        if (fseeko(f, static_cast<off_t>(y) * d.width, SEEK_SET) == 0) got = std::fread(p.read_back.get(), 1, d.width, f);
        state.temp_file_failed = std::ferror(f) != 0;
    }
    std::fill(p.read_back.get() + got, p.read_back.get() + d.width, std::uint8_t{0});
}

struct ViewPosition {
    int left = 0;
    int top = 0;
    bool operator==(const ViewPosition&) const = default;
};

ViewPosition apply_view_key(ViewPosition v, std::uint16_t key, int width, int height) {
    const int last_left = width > toolkit::screen_width ? width - toolkit::screen_width : 0;
    const int last_top = height > toolkit::screen_height ? height - toolkit::screen_height : 0;
    switch (key) {
    case key_right:
        v.left = v.left + toolkit::screen_width + scroll_step < width ? v.left + scroll_step : last_left;
        break;
    case key_left:
        v.left = v.left - scroll_step > 0 ? v.left - scroll_step : 0;
        break;
    case key_down:
        v.top = v.top + toolkit::screen_height + scroll_step < height ? v.top + scroll_step : last_top;
        break;
    case key_up:
        v.top = v.top - scroll_step > 0 ? v.top - scroll_step : 0;
        break;
    case key_home:
        v = {};
        break;
    case key_end:
        v = {last_left, last_top};
        break;
    default:
        break;
    }
    return v;
}

void draw_view(ViewPosition v) {
    const GifDescriptor& d = state.descriptor;
    const int visible_width = std::min<int>(d.width, toolkit::screen_width);
    const int left = std::clamp(v.left, 0, d.width - visible_width);
    std::uint8_t* screen = toolkit::screen_pixels();
    for (int r = 0; r < toolkit::screen_height && v.top + r < d.height; ++r) {
        gif_read_row(static_cast<std::uint32_t>(v.top + r));
        std::memcpy(screen + r * toolkit::screen_width, state.picture.read_back.get() + left,
                    static_cast<std::size_t>(visible_width));
    }
}

// Runs until Enter is the last of a batch of keys; keys that were waiting while the view
// was drawn are all applied before it is drawn again.
void gif_view_picture(GifDescriptor& d) {
    ViewPosition shown;
    ViewPosition wanted;
    draw_view(shown);
    for (;;) {
        std::uint16_t key = read_gif_key();
        wanted = apply_view_key(wanted, key, d.width, d.height);
        while (toolkit::key_pressed()) {
            key = read_gif_key();
            wanted = apply_view_key(wanted, key, d.width, d.height);
        }
        if (key == key_enter) return;
        if (!(wanted == shown)) {
            shown = wanted;
            draw_view(shown);
        }
    }
}

// The end of one image: its rows go to the file, its colours to the hardware palette,
// and the view runs on it. An image whose rows could not all be kept is not shown.
void finish_picture(GifDescriptor& d, toolkit::Palette& picture_palette) {
    GifPicture& p = state.picture;
    flush_line_group(p, d.width);
    if (state.temp_file_failed) {
        p = GifPicture{};
        return;
    }
    toolkit::use_screen();
    toolkit::clear_surface(0);
    gif_set_dac(d.color_table.data(), 1 << d.color_bits, static_cast<std::uint8_t>(d.background), picture_palette);
    gif_view_picture(d);
    p = GifPicture{};
}

// Every extension stops the import until a key is pressed.
void gif_skip_extension(GifSource& file) {
    toolkit::use_screen();
    toolkit::clear_surface(0);
    skip_gif_extension(file);
    toolkit::read_key();
}

}  // namespace

GifImportState& gif_import_state() { return state; }

void reset_gif_import_state() { state = GifImportState{}; }

std::string replace_extension(const std::string& name, const std::string& ext) {
    return name.substr(0, name.find('.')) + "." + ext;
}

std::uint16_t read_gif_key() {
    const std::uint8_t key = toolkit::read_key();
    if (key != 0) return key;
    return static_cast<std::uint16_t>(toolkit::read_key() << 8);
}

void gif_set_dac(const std::uint8_t* table, int count, std::uint8_t background, toolkit::Palette& picture_palette) {
    count = std::clamp(count, 0, 256);
    toolkit::Palette entries{};
    for (int i = 0; i < count * 3; ++i) entries[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(table[i] >> 2);
    if (count > 0) toolkit::set_palette(0, static_cast<std::int16_t>(count - 1), entries.data());
    toolkit::platform().set_border(background);
    toolkit::read_palette(0, 255, picture_palette.data());
}

std::int16_t gif_import(const std::string& name, toolkit::Palette& picture_palette) {
    // The name is given the extension GIF, then found without regard to case, so a listed
    // pic.gif opens as well as PIC.GIF.
    const int fd = toolkit::open_for_reading(replace_extension(name, "GIF"));
    if (fd < 0) return gif_import_not_opened;
    FilePtr file(fdopen(fd, "rb"));
    if (!file) {
        close(fd);
        return gif_import_not_opened;
    }

    GifDescriptor& d = state.descriptor;
    d = GifDescriptor{};
    d.begin_picture = gif_begin_picture;
    d.end_picture = [&picture_palette](GifDescriptor& g) { finish_picture(g, picture_palette); };
    d.put_line = gif_store_line;
    d.on_extension = gif_skip_extension;
    state.progress_lines = 0;
    state.temp_file_failed = false;

    draw_message_panel();
    GifSource source(file.get());
    state.walk_result = decode_gif_stream(source, d);
    state.picture = GifPicture{};
    return state.temp_file_failed ? gif_import_failed : gif_import_shown;
}

}  // namespace formats
