#include "app/picture_screen.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>

#include "app/bank.h"
#include "app/editor.h"
#include "app/undo_history.h"
#include "app/unsaved_work.h"
#include "app/work_sprite.h"
#include "formats/blk_pak.h"
#include "formats/cel.h"
#include "formats/gif_import.h"
#include "formats/pcx.h"
#include "toolkit/file_selector.h"
#include "toolkit/input.h"
#include "toolkit/remap.h"
#include "toolkit/shapes.h"
#include "toolkit/text.h"
#include "toolkit/video.h"

namespace app {

namespace {

using toolkit::mouse;

PictureScreenState state;

// menu_result: -2 closes every menu up to the picture menu; -1 says a file was chosen.
constexpr std::int16_t menu_closed = -2;
constexpr std::int16_t menu_file_chosen = -1;

constexpr std::int16_t preview_left = 236;
constexpr std::int16_t preview_top = 2;
constexpr std::int16_t preview_right = 299;
constexpr std::int16_t preview_bottom = 65;
constexpr int grab_reach = 63;  // the second corner lies 1..63 pixels right of and below the first
constexpr int last_x = toolkit::screen_width - 1;
constexpr int last_y = toolkit::screen_height - 1;

// The menus cover the zoomed canvas; their buttons are rows 15 pixels apart, CANCEL below.
constexpr std::int16_t menu_right = 130;
constexpr std::int16_t button_left = 5;
constexpr std::int16_t button_right = 125;
constexpr std::int16_t cancel_top = 95;
constexpr std::int16_t cancel_bottom = 108;
constexpr std::int16_t palette_dialog_bottom = 33;

struct FileEntry {
    const char* label;
    const char* title;
    const char* pattern;
};

enum LoadRow {
    load_blk_row = int(PictureFormat::blk),
    load_pak_row = int(PictureFormat::pak),
    load_pcx_row = int(PictureFormat::pcx),
    load_cel_row = int(PictureFormat::cel),
    load_gif_row = int(PictureFormat::gif),
};
constexpr FileEntry load_entries[] = {
    {"Load BLK", "Load block file", "*.blk"}, {"Load PAK", "Load packed file", "*.pak"},
    {"Load PCX", "Load PCX file", "*.pcx"},   {"Load CEL", "Load CEL file", "*.cel"},
    {"Load GIF", "Load GIF file", "*.GIF"},
};

enum SaveRow { save_blk_row, save_pak_row, save_pcx_row, save_cel_row };
constexpr FileEntry save_entries[] = {
    {"Save BLK", "Save BLK file", "*.blk"},
    {"Save PAK", "Save PAK file", "*.pak"},
    {"Save PCX", "Save PCX file", "*.PCX"},
    {"Save CEL", "Save CEL file", "*.cel"},
};

using toolkit::i16;

toolkit::Block* picture() { return editor().picture_screen.get(); }

bool left_alone() { return mouse().mouse_buttons == left_button; }

void use_full_screen() {
    toolkit::use_screen();
    toolkit::set_clip(0, 0, last_x, last_y);
}

void confine_to_menu() { toolkit::mouse_set_bounds(1, 1, menu_right, menu_right); }
void free_pointer() { toolkit::mouse_set_bounds(0, 0, last_x, last_y); }

// Unless the user keeps a file's own, a palette taken from a file gets back the greys the
// boxes are drawn in and the white of the texts.
void reset_interface_colors(toolkit::Palette& palette) {
    if (editor().keep_loaded_ui_colors != 0) return;
    reset_ui_greys(palette);
    toolkit::set_rgb(1, 63, 63, 63, palette);
}

// --- Menu panels ---------------------------------------------------------------------

std::int16_t row_top(int row) { return i16(5 + 15 * row); }
std::int16_t row_bottom(int row) { return i16(18 + 15 * row); }

void draw_panel() {
    toolkit::set_color(0);
    toolkit::fill_bar(1, 1, menu_right, menu_right);
}

void draw_label(std::int16_t x, std::int16_t y, const char* label) {
    toolkit::set_text_fg(255);
    toolkit::set_text_bg(254);
    toolkit::set_text_style(0);
    toolkit::text_out(x, y, label, nullptr);
}

void draw_button(int row, std::int16_t label_x, const char* label) {
    toolkit::bevel_box(button_left, row_top(row), button_right, row_bottom(row));
    draw_label(label_x, i16(row_top(row) + 2), label);
}

void draw_cancel(std::int16_t label_x) {
    toolkit::bevel_box(button_left, cancel_top, button_right, cancel_bottom);
    draw_label(label_x, i16(cancel_top + 2), "CANCEL");
}

void draw_file_menu(std::span<const FileEntry> entries, std::int16_t label_x) {
    toolkit::mouse_hide();
    draw_panel();
    for (std::size_t row = 0; row < entries.size(); ++row) draw_button(int(row), label_x, entries[row].label);
    draw_cancel(label_x);
    toolkit::mouse_show();
}

// The row whose button lies strictly between its edges at y; -1 for none.
int row_at(int y, int rows) {
    for (int row = 0; row < rows; ++row)
        if (y > row_top(row) && y < row_bottom(row)) return row;
    return -1;
}

bool on_cancel(int y) { return y > cancel_top && y < cancel_bottom; }
bool across_buttons(int x) { return x > button_left && x < button_right; }

// A press that opened a menu or a selector must not also act in it.
void wait_for_new_press() {
    toolkit::mouse_wait_release();
    do poll();
    while (!left_alone());
}

// --- Showing the picture -------------------------------------------------------------

// Every action that shows the picture saves the editor first; restore_screen brings it back.
void show_picture() {
    toolkit::mouse_hide();
    save_screen();
    copy_picture_to_screen();
}

// A loaded picture lies at the top left of the cleared picture; a larger one is cut.
void take_picture(const toolkit::Block& b) {
    toolkit::set_surface(picture());
    toolkit::clear_surface(0);
    toolkit::put_block(0, 0, &b, 0);
    toolkit::use_screen();
}

void clear_visible_screen() {
    toolkit::mouse_hide();
    toolkit::clear_surface(0);
    toolkit::mouse_show();
}

// --- Loading ---------------------------------------------------------------------------

// Saves the screen with the menu on it and runs the file selector over it; none when the
// user cancelled.
std::optional<std::string> choose_file(const FileEntry& entry) {
    toolkit::mouse_hide();
    save_screen();
    free_pointer();
    // The press that chose the row must not also act in the selector.
    toolkit::mouse_wait_release();
    std::optional<std::string> name = toolkit::file_select(entry.title, entry.pattern);
    use_full_screen();
    confine_to_menu();
    state.menu_result = menu_file_chosen;
    return name;
}

formats::ReadStatus load_block_picture(formats::ReadResult r) {
    if (r.block) take_picture(*r.block);
    return r.status;
}

// Closes the menus through the palette dialog once the picture is in.
formats::ReadStatus load_pcx_picture(const std::string& name) {
    formats::ReadResult r = formats::load_pcx(name, state.picture_palette);
    if (!r.block) return r.status;
    clear_visible_screen();
    take_picture(*r.block);
    toolkit::mouse_wait_release();
    picture_palette_dialog();
    return r.status;
}

// The file's palette replaces the working one only together with its picture.
formats::ReadStatus load_cel_picture(const std::string& name) {
    toolkit::Palette file_palette = bank().palette;
    formats::ReadResult r = formats::load_cel(name, file_palette);
    if (!r.block) return r.status;
    clear_visible_screen();
    take_picture(*r.block);
    bank().palette = file_palette;
    reset_interface_colors(bank().palette);
    toolkit::set_palette(0, 255, bank().palette.data());
    note_palette_kept();
    return r.status;
}

// The picture becomes what the GIF view showed when the user pressed Enter. A file of which
// nothing could be decoded, or whose rows the temporary file could not keep, leaves the
// picture and both palettes as they were.
formats::ReadStatus load_gif_picture(const std::string& name) {
    const toolkit::Palette previous_palette = state.picture_palette;
    toolkit::mouse_hide();
    toolkit::clear_surface(0);
    state.menu_result = formats::gif_import(name, state.picture_palette);
    if (state.menu_result == formats::gif_import_not_opened) {
        toolkit::mouse_show();
        return formats::ReadStatus::cannot_open;
    }
    const formats::GifImportState& gif = formats::gif_import_state();
    const bool decoded = state.menu_result == formats::gif_import_shown && gif.progress_lines > 0;
    if (decoded) copy_screen_to_picture();
    use_full_screen();
    restore_screen();
    toolkit::set_palette(0, 255, bank().palette.data());
    if (!decoded) {
        state.picture_palette = previous_palette;
        state.menu_result = menu_file_chosen;
        toolkit::mouse_show();
        return formats::ReadStatus::damaged;
    }
    toolkit::mouse_wait_release();
    toolkit::mouse_show();
    picture_palette_dialog();
    return gif.walk_result == formats::gif_ok ? formats::ReadStatus::ok : formats::ReadStatus::partial;
}

formats::ReadStatus load_picture_file(int row, const std::string& name) {
    switch (row) {
    case load_blk_row:
        return load_block_picture(formats::load_blk(name));
    case load_pak_row:
        return load_block_picture(formats::load_pak(name));
    case load_pcx_row:
        return load_pcx_picture(name);
    case load_cel_row:
        return load_cel_picture(name);
    default:
        return load_gif_picture(name);
    }
}

// A damaged file gives what could be read, with the same warning as one that failed.
void load_from_row(int row) {
    const std::optional<std::string> name = choose_file(load_entries[row]);
    const formats::ReadStatus status = name ? load_picture_file(row, *name) : formats::ReadStatus::ok;
    if (name && formats::delivered(status)) note_picture_kept();
    toolkit::mouse_wait_release();
    toolkit::mouse_hide();
    restore_screen();
    toolkit::mouse_show();
    if (status != formats::ReadStatus::ok) beep_refusal();
    // Each picture loaded, with the palette taken over or remapped to, is its own step.
    mark_undo_step();
}

// --- Saving ----------------------------------------------------------------------------

bool write_picture_file(int row, const std::string& name) {
    const toolkit::Block& b = *picture();
    switch (row) {
    case save_blk_row:
        state.menu_result = formats::save_blk(name, b);
        return state.menu_result == 0;
    case save_pak_row:
        state.menu_result = formats::save_pak(name, b);
        return state.menu_result == 0;
    case save_pcx_row:
        return formats::save_pcx(name, b, bank().palette);
    default:
        return formats::save_cel(name, b, bank().palette);
    }
}

// The picture is shown while it is written.
void save_from_row(int row) {
    const std::optional<std::string> name = choose_file(save_entries[row]);
    bool written = true;
    if (name) {
        toolkit::mouse_hide();
        copy_picture_to_screen();
        written = write_picture_file(row, *name);
        if (written) note_picture_kept();
        toolkit::mouse_show();
    }
    toolkit::mouse_wait_release();
    toolkit::mouse_hide();
    restore_screen();
    toolkit::mouse_show();
    if (!written) beep_refusal();
}

// --- Grabbing --------------------------------------------------------------------------

struct Corner {
    int x = 0;
    int y = 0;
};

// A left press and release gives the first corner; any other press gives none.
std::optional<Corner> first_corner() {
    free_pointer();
    poll_until_press();
    if (!left_alone()) return std::nullopt;
    toolkit::mouse_wait_release();
    return Corner{mouse().mouse_x, mouse().mouse_y};
}

void draw_band(Corner a, Corner b) {
    toolkit::draw_line(i16(a.x), i16(a.y), i16(b.x), i16(a.y));
    toolkit::draw_line(i16(a.x), i16(a.y), i16(a.x), i16(b.y));
    toolkit::draw_line(i16(b.x), i16(a.y), i16(b.x), i16(b.y));
    toolkit::draw_line(i16(a.x), i16(b.y), i16(b.x), i16(b.y));
}

void erase_band(Corner a, Corner b) {
    toolkit::Block* p = picture();
    toolkit::copy_region(i16(a.x), i16(a.y), i16(b.x), i16(a.y), p, i16(a.x), i16(a.y), nullptr);
    toolkit::copy_region(i16(a.x), i16(a.y), i16(a.x), i16(b.y), p, i16(a.x), i16(a.y), nullptr);
    toolkit::copy_region(i16(b.x), i16(a.y), i16(b.x), i16(b.y), p, i16(b.x), i16(a.y), nullptr);
    toolkit::copy_region(i16(a.x), i16(b.y), i16(b.x), i16(b.y), p, i16(a.x), i16(b.y), nullptr);
}

// The outline blinks between colours 1 and 0 until a button is pressed; the result is the
// second corner as the last outline showed it. The pointer is held 1..63 pixels right of
// and below the first corner, and on the screen, so the grab is at most 64 x 64.
Corner rubber_band(Corner first) {
    const int right = std::min(first.x + grab_reach, last_x);
    const int bottom = std::min(first.y + grab_reach, last_y);
    const int left = std::min(first.x + 1, right);
    const int top = std::min(first.y + 1, bottom);
    toolkit::mouse_set_bounds(i16(left), i16(top), i16(right), i16(bottom));
    std::uint8_t color = 0;
    Corner second;
    do {
        color = color == 1 ? 0 : 1;
        second = {std::clamp<int>(mouse().mouse_x, left, right), std::clamp<int>(mouse().mouse_y, top, bottom)};
        toolkit::mouse_hide();
        toolkit::set_color(color);
        draw_band(first, second);
        toolkit::mouse_show();
        poll();
        toolkit::mouse_hide();
        erase_band(first, second);
        toolkit::mouse_show();
    } while (mouse().mouse_buttons == 0);
    return second;
}

// A right press while the band shows starts over; a left press grabs; both give up.
toolkit::BlockPtr grab_rectangle() {
    while (const std::optional<Corner> first = first_corner()) {
        const Corner second = rubber_band(*first);
        if (mouse().mouse_buttons == right_button) {
            toolkit::mouse_wait_release();
            continue;
        }
        if (!left_alone()) return nullptr;
        WorkSprite& w = work_sprite();
        w.frame_left = 1;
        w.frame_top = 1;
        w.frame_right = i16(second.x - first->x + 1);
        w.frame_bottom = i16(second.y - first->y + 1);
        toolkit::mouse_hide();
        toolkit::BlockPtr grabbed = toolkit::grab_block(i16(first->x), i16(first->y), i16(second.x), i16(second.y));
        toolkit::mouse_show();
        return grabbed;
    }
    return nullptr;
}

// The load and save menus: a press on a row chooses a file for it; they stay open until
// CANCEL, or until the row's action leaves menu_result at -2.
void run_file_menu(std::span<const FileEntry> entries, std::int16_t label_x, void (*choose)(int row)) {
    use_full_screen();
    draw_file_menu(entries, label_x);
    state.menu_result = 0;
    do {
        wait_for_new_press();
        const int x = mouse().mouse_x;
        const int y = mouse().mouse_y;
        if (!across_buttons(x)) continue;
        const int row = row_at(y, static_cast<int>(entries.size()));
        if (row >= 0) choose(row);
        if (on_cancel(y)) state.menu_result = menu_closed;
    } while (state.menu_result != menu_closed);
}

}  // namespace

PictureScreenState& picture_screen_state() { return state; }

void reset_picture_screen_state() { state = PictureScreenState{}; }

void copy_picture_to_screen() { toolkit::copy_region(0, 0, last_x, last_y, picture(), 0, 0, nullptr); }

void copy_screen_to_picture() { toolkit::copy_region(0, 0, last_x, last_y, nullptr, 0, 0, picture()); }

void copy_picture_region_to_screen(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    toolkit::copy_region(x1, y1, x2, y2, picture(), x1, y1, nullptr);
}

void picture_menu() {
    if (!picture()) return;
    confine_to_menu();
    use_full_screen();
    toolkit::mouse_hide();
    draw_panel();
    draw_button(0, 35, "Load PIC");
    draw_button(1, 35, "Save PIC");
    draw_cancel(35);
    state.menu_result = 0;
    toolkit::mouse_show();
    // The submenus loop until menu_result is -2 too, so when one returns this menu closes.
    do {
        wait_for_new_press();
        const int row = row_at(mouse().mouse_y, 2);
        if (row == 0)
            load_picture_menu();
        else if (row == 1)
            save_picture_menu();
        else if (on_cancel(mouse().mouse_y))
            state.menu_result = menu_closed;
    } while (state.menu_result != menu_closed);
    mouse().mouse_buttons = 0;
    toolkit::mouse_wait_release();
    toolkit::mouse_hide();
    redraw_canvas();
    free_pointer();
    toolkit::mouse_show();
}

formats::ReadStatus open_picture(PictureFormat format, const std::string& name) {
    if (!picture()) return formats::ReadStatus::cannot_open;
    use_full_screen();
    toolkit::mouse_hide();
    save_screen();
    toolkit::mouse_show();
    const formats::ReadStatus status = load_picture_file(static_cast<int>(format), name);
    if (formats::delivered(status)) note_picture_kept();
    toolkit::mouse_wait_release();
    toolkit::mouse_hide();
    restore_screen();
    redraw_canvas();
    free_pointer();
    toolkit::mouse_show();
    return status;
}

void load_picture_menu() { run_file_menu(load_entries, 35, load_from_row); }

void save_picture_menu() { run_file_menu(save_entries, 28, save_from_row); }

void picture_palette_dialog() {
    BankState& b = bank();
    use_full_screen();
    toolkit::mouse_hide();
    restore_screen();
    draw_panel();
    draw_button(0, 30, "Use Palette");
    draw_button(1, 30, "Remap PIC");
    toolkit::mouse_set_bounds(1, 1, menu_right, palette_dialog_bottom);
    toolkit::mouse_show();
    state.menu_result = 0;
    bool palette_taken = false;
    // There is no cancel: the dialog stays until one of its two buttons is pressed.
    do {
        wait_for_new_press();
        const int row = row_at(mouse().mouse_y, 2);
        if (row == 0) {
            // Entry 255 keeps the editor's colour.
            std::copy_n(state.picture_palette.begin(), 255 * 3, b.palette.begin());
            palette_taken = true;
            state.menu_result = menu_closed;
        } else if (row == 1) {
            toolkit::mouse_hide();
            save_screen();
            copy_picture_to_screen();
            toolkit::remap_block(state.picture_palette, nullptr, b.palette);
            copy_screen_to_picture();
            restore_screen();
            toolkit::mouse_show();
            state.menu_result = menu_closed;
        }
    } while (state.menu_result != menu_closed);
    mouse().mouse_buttons = 0;
    toolkit::mouse_wait_release();
    reset_interface_colors(b.palette);
    toolkit::set_palette(0, 255, b.palette.data());
    // A palette taken from a picture file counts as loaded, as one from a palette file does.
    if (palette_taken) note_palette_kept();
    free_pointer();
}

void grab_from_picture() {
    if (!picture()) return;
    use_full_screen();
    // The dispatcher hides the pointer around its commands; corners are chosen with it seen.
    toolkit::mouse_show();
    show_picture();
    toolkit::mouse_show();
    toolkit::BlockPtr grabbed = grab_rectangle();
    toolkit::mouse_hide();
    restore_screen();
    if (grabbed) {
        toolkit::set_color(0);
        toolkit::fill_bar(preview_left, preview_top, preview_right, preview_bottom);
        toolkit::put_block(preview_left, preview_top, grabbed.get(), 0);
    }
    // The pointer is left hidden, as the dispatcher had it.
    free_pointer();
    mouse().mouse_buttons = 0;
    toolkit::mouse_wait_release();
}

void stamp_on_picture() {
    if (!picture()) return;
    use_full_screen();
    erase_frame_outline();
    const std::int16_t mode = left_alone() ? 1 : 0;
    const toolkit::BlockPtr stamp = toolkit::grab_block(preview_left, preview_top, preview_right, preview_bottom);
    const int w = toolkit::block_width(stamp.get());
    const int h = toolkit::block_height(stamp.get());
    // The pointer stays hidden: the stamp itself follows it.
    show_picture();
    toolkit::mouse_wait_release();
    poll();
    while (mouse().mouse_buttons != right_button) {
        const int x = mouse().mouse_x;
        const int y = mouse().mouse_y;
        toolkit::put_block(i16(x), i16(y), stamp.get(), mode);
        do poll();
        while (mouse().mouse_x == x && mouse().mouse_y == y && mouse().mouse_buttons == 0);
        toolkit::copy_region(i16(x), i16(y), i16(x + w), i16(y + h), picture(), i16(x), i16(y), nullptr);
        if (left_alone()) {
            toolkit::put_block(mouse().mouse_x, mouse().mouse_y, stamp.get(), mode);
            toolkit::set_surface(picture());
            toolkit::put_block(mouse().mouse_x, mouse().mouse_y, stamp.get(), mode);
            toolkit::use_screen();
        }
    }
    restore_screen();
    toolkit::mouse_show();
}

void stretch_on_picture() {
    if (!picture()) return;
    const bool stretch_preview = left_alone();
    use_full_screen();
    erase_frame_outline();
    const toolkit::BlockPtr preview = toolkit::grab_block(preview_left, preview_top, preview_right, preview_bottom);
    const toolkit::Block* source = stretch_preview ? preview.get() : picture();
    // The dispatcher hides the pointer around its commands; the corner is dragged with it seen.
    toolkit::mouse_show();
    show_picture();
    toolkit::mouse_wait_release();
    poll();
    toolkit::mouse_show();
    while (mouse().mouse_buttons != right_button) {
        poll();
        if (!left_alone()) continue;
        toolkit::mouse_hide();
        toolkit::resize_block(0, 0, mouse().mouse_x, mouse().mouse_y, source);
        toolkit::mouse_show();
    }
    // The stretched drawing, with whatever else the screen shows, becomes the picture.
    // The pointer is left hidden, as the dispatcher had it.
    toolkit::mouse_hide();
    copy_screen_to_picture();
    restore_screen();
}

void clear_picture() {
    if (!picture()) return;
    toolkit::set_surface(picture());
    toolkit::clear_surface(editor().pen_color);
    toolkit::use_screen();
}

}  // namespace app
