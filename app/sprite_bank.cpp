/*
 * Draws and runs the sprite bank. The thumbnails, the slot number and the slider knob all follow
 * bank().current_slot, which is always read through current_slot() so that an out-of-range value
 * is pulled into 1..last_slot(). Commands that change the current slot call move_knob and then
 * draw_thumbnails. Commands that change the bank move owned blocks between entries of
 * bank().sprites, indexed directly by slot number. Trim draws each sprite into the preview square,
 * reads it back into the work image and grabs the trimmed part back from the screen.
 */
#include "app/sprite_bank.h"

#include <algorithm>
#include <string>

#include "app/bank.h"
#include "app/dialogs.h"
#include "app/editor.h"
#include "app/icons.h"
#include "app/unsaved_work.h"
#include "app/work_sprite.h"
#include "toolkit/file_selector.h"
#include "toolkit/input.h"
#include "toolkit/palette.h"
#include "toolkit/shapes.h"
#include "toolkit/text.h"
#include "toolkit/video.h"

namespace app {

namespace {

using formats::sprite_slot_count;

// The work sprite's 64 x 64 preview square on screen; trim_slot draws into it and grabs its result
// back from it.
constexpr int preview_left = 236;
constexpr int preview_top = 2;
constexpr int work_size = 64;
constexpr int thumbnail_top = 133;
constexpr int thumbnail_bottom = 197;
constexpr int knob_top = 119;
constexpr int knob_bottom = 127;
// The knob runs over x 200..300, one pixel per ten slots: move_knob puts slot 57 at 205, and
// drag_slider_knob maps x 205 back to slot 50.
constexpr int slider_left = 200;
constexpr int slider_right = 300;

using toolkit::i16;

// slot_count is pulled into 1..sprite_slot_count, so a bank whose count is zero still has slot 1.
int last_slot() { return std::clamp<int>(bank().slot_count, 1, sprite_slot_count); }
int current_slot() { return std::clamp<int>(bank().current_slot, 1, last_slot()); }

// Slots are 1-based and index sprites directly. Outside 1..sprite_slot_count it gives nullptr, the
// same as an empty slot; draw_thumbnails asks for slot 0 when the current slot is 1.
toolkit::Block* sprite_in(int slot) {
    if (slot < 1 || slot > sprite_slot_count) return nullptr;
    return bank().sprites[std::size_t(slot)].get();
}

void full_screen_clip() { toolkit::set_clip(0, 0, 319, 199); }

void restore_clip(const toolkit::VideoState& saved) {
    toolkit::set_clip(saved.clip_left, saved.clip_top, saved.clip_right, saved.clip_bottom);
}

// A sprite from a file may be larger than its box; it is cut at the box's edges.
void draw_thumbnail(int left, const toolkit::Block* sprite) {
    toolkit::set_color(0);
    toolkit::fill_bar(i16(left), thumbnail_top, i16(left + 64), thumbnail_bottom);
    if (!sprite) return;
    const toolkit::VideoState saved = toolkit::video();
    toolkit::set_clip(i16(left), thumbnail_top, i16(left + 64), thumbnail_bottom);
    toolkit::put_block(i16(left), thumbnail_top, sprite, 0);
    restore_clip(saved);
}

void draw_knob(int x) {
    toolkit::set_clip(i16(x), knob_top, i16(x + 3), knob_bottom);
    toolkit::put_block(i16(x), knob_top, ui_icon(6), 0);
    full_screen_clip();
}

void erase_knob(int x) {
    toolkit::set_color(0);
    toolkit::fill_bar(i16(x), knob_top, i16(x + 3), knob_bottom);
}

// The work image is stored column by column: pixel (x, y) is entry x * 64 + y, so (1, 0) is entry
// 64.
std::uint8_t& work_pixel(int x, int y) { return work_sprite().work_image[std::size_t(x) * work_size + std::size_t(y)]; }

bool row_is_empty(int y) {
    for (int x = 0; x < work_size; ++x)
        if (work_pixel(x, y) != 0) return false;
    return true;
}

bool column_is_empty(int x) {
    for (int y = 0; y < work_size; ++y)
        if (work_pixel(x, y) != 0) return false;
    return true;
}

bool has_non_zero_pixel(const toolkit::Block& b) {
    return std::any_of(b.pixel_span().begin(), b.pixel_span().end(), [](std::uint8_t p) { return p != 0; });
}

}  // namespace

void draw_thumbnails() {
    toolkit::mouse_hide();
    const int slot = current_slot();
    // The boxes at x 120, 186 and 252 hold slots current-1, current and current+1; at slot 1 the
    // left box is blank.
    for (int k = 1; k <= 3; ++k) draw_thumbnail(54 + 66 * k, sprite_in(slot + k - 2));
    // Always four cells wide, so a shorter number wipes the digits of a longer one.
    std::string number = std::to_string(slot);
    number.resize(std::max<std::size_t>(number.size(), 4), ' ');
    toolkit::set_text_fg(1);
    toolkit::set_text_bg(0);
    toolkit::set_text_style(2);
    toolkit::text_out(282, 101, number.c_str(), nullptr);
    toolkit::mouse_show();
}

void move_knob() {
    BankState& b = bank();
    const int old = b.slider_x;
    // Slots 1..9 put the knob at 200 and slot 1000 puts it at 300; an unchanged x skips the erase
    // and redraw.
    b.slider_x = i16(current_slot() / 10 + slider_left);
    if (b.slider_x == old) return;
    toolkit::mouse_hide();
    erase_knob(old);
    draw_knob(b.slider_x);
    toolkit::mouse_show();
}

void step_slot(int step) {
    BankState& b = bank();
    // The step is clamped, so the arrows stop at 1 and at last_slot() instead of wrapping.
    b.current_slot = i16(std::clamp(current_slot() + step, 1, last_slot()));
    move_knob();
    draw_thumbnails();
    // Waiting for release makes a left click worth one step; with any other button this returns at
    // once.
    if (toolkit::mouse().mouse_buttons == left_button) toolkit::mouse_wait_release();
}

void drag_slider_knob() {
    BankState& b = bank();
    // The pointer is held to the knob row, so mouse_x stays within the slider.
    toolkit::mouse_set_bounds(slider_left, knob_top, slider_right, knob_bottom);
    toolkit::set_color(0);
    // The knob itself shows the position; the pointer stays hidden meanwhile.
    toolkit::mouse_hide();
    // The loop runs at least once, so a press already let go still gets one poll and one position
    // read.
    do {
        const int old = b.slider_x;
        // The clip stays on the knob while poll runs; draw_knob sets it back to the whole screen
        // after a move.
        toolkit::set_clip(i16(old), knob_top, i16(old + 3), knob_bottom);
        poll();
        b.slider_x = i16(std::clamp<int>(toolkit::mouse().mouse_x, slider_left, slider_right));
        if (b.slider_x != old) {
            erase_knob(old);
            draw_knob(b.slider_x);
            // x 200 gives 0, raised to slot 1; x 201 gives slot 10; x 300 gives 1000, lowered to
            // last_slot() when the bank is shorter.
            b.current_slot = i16(std::clamp((b.slider_x - slider_left) * 10, 1, last_slot()));
            draw_thumbnails();
        }
    } while (toolkit::mouse().mouse_buttons != 0);
    toolkit::mouse_set_bounds(0, 0, 319, 199);
    toolkit::mouse_show();
    full_screen_clip();
}

void store_slot() {
    toolkit::mouse_hide();
    // This is a reference into the bank, so freeing and reassigning it replaces the stored sprite
    // in place. Only the middle thumbnail, at 186, is redrawn.
    toolkit::BlockPtr& slot = bank().sprites[std::size_t(current_slot())];
    toolkit::free_block(slot);
    slot = grab_work_sprite();
    draw_thumbnail(186, slot.get());
    note_work_sprite_kept();
    toolkit::mouse_show();
}

void fetch_slot() {
    const toolkit::Block* sprite = sprite_in(current_slot());
    // It returns before hiding the pointer, so an empty slot touches neither the screen nor the
    // work sprite.
    if (!sprite) return;
    toolkit::mouse_hide();
    load_work_sprite(sprite);
    note_work_sprite_kept();
    toolkit::mouse_show();
}

void trim_slot(std::int16_t slot) {
    const toolkit::Block* sprite = sprite_in(slot);
    // A sprite wider or taller than 64 would not fit the preview square or the work image. Without
    // a non-zero pixel, the scans below would find no row or column to stop at.
    if (!sprite || sprite->width() > work_size || sprite->height() > work_size || !has_non_zero_pixel(*sprite))
        return;
    WorkSprite& w = work_sprite();
    // The frame starts at the sprite's full size; the scans below shrink it.
    w.frame_right = i16(sprite->width());
    w.frame_bottom = i16(sprite->height());
    toolkit::set_color(0);
    // The square is cleared first, so pixels the sprite leaves uncovered read back as 0.
    toolkit::fill_bar(preview_left, preview_top, preview_left + work_size - 1, preview_top + work_size - 1);
    toolkit::put_block(preview_left, preview_top, sprite, 0);
    // Everything past the sprite's width or height is forced to 0, so the scans see only this
    // sprite. Example: for a 10 x 8 sprite whose lowest non-zero pixel is on row 4, rows 7, 6 and
    // 5 are empty, so frame_bottom ends at 5.
    for (int x = 0; x < work_size; ++x)
        for (int y = 0; y < work_size; ++y)
            work_pixel(x, y) = x < w.frame_right && y < w.frame_bottom
                                   ? toolkit::get_pixel(i16(preview_left + x), i16(preview_top + y))
                                   : 0;
    // The sprite has a non-zero pixel, so both scans stop inside it.
    while (row_is_empty(w.frame_bottom - 1)) --w.frame_bottom;
    while (column_is_empty(w.frame_right - 1)) --w.frame_right;
    // Every slot of a trim-all is cut from the same frame corner, so the corners are put in
    // order only for this grab (as the grab orders them) and, after the last slot, for the
    // work sprite by order_frame_corners.
    const std::int16_t left = std::min(w.frame_left, w.frame_right);
    const std::int16_t right = std::max(w.frame_left, w.frame_right);
    const std::int16_t top = std::min(w.frame_top, w.frame_bottom);
    const std::int16_t bottom = std::max(w.frame_top, w.frame_bottom);
    // The grab maps frame coordinates onto the preview square at an offset of (235, 1), and its
    // result replaces the slot's sprite.
    toolkit::BlockPtr& held = bank().sprites[std::size_t(slot)];
    toolkit::free_block(held);
    held = toolkit::grab_block(i16(left + 235), i16(top + 1), i16(right + 235), i16(bottom + 1));
}

void trim_sprites() {
    // The button is read once, before the question, so the press that answers it cannot change
    // which trim runs. Any button other than left or right asks nothing.
    const std::int16_t button = toolkit::mouse().mouse_buttons;
    const char* question = button == left_button ? "Trim current sprite?" : "Trim all sprites?";
    if ((button == left_button || button == right_button) && ask_yes_no(question) == 1) {
        toolkit::mouse_hide();
        if (button == left_button) {
            trim_slot(i16(current_slot()));
        } else {
            // Empty, blank and oversized slots are skipped by trim_slot; the work sprite ends
            // holding the last slot that was trimmed.
            for (int s = 1; s <= last_slot(); ++s) trim_slot(i16(s));
        }
        order_frame_corners();
        redraw_canvas();
        draw_frame_size();
    }
    // The outline is redrawn and the release awaited whether or not anything was trimmed.
    draw_frame_outline();
    toolkit::mouse_show();
    toolkit::mouse_wait_release();
}

void delete_all_sprites() {
    if (ask_yes_no("Delete all sprites?") == 1) {
        formats::free_sprites(bank().sprites);
        // Going back to slot 1 puts the knob and thumbnails at the start of the emptied bank.
        bank().current_slot = 1;
        move_knob();
        draw_thumbnails();
    }
    draw_frame_outline();
    toolkit::mouse_wait_release();
}

void delete_slot() {
    auto& sprites = bank().sprites;
    const int last = last_slot();
    // Example with last 5 and current 2: slot 2 is freed, slots 3..5 move to 2..4, and slot 5, now
    // moved-from, is freed so it ends empty.
    toolkit::free_block(sprites[std::size_t(current_slot())]);
    for (int k = current_slot(); k < last; ++k) sprites[std::size_t(k)] = std::move(sprites[std::size_t(k + 1)]);
    toolkit::free_block(sprites[std::size_t(last)]);
}

void insert_slot() {
    auto& sprites = bank().sprites;
    const int last = last_slot();
    // A full last slot refuses the insert, so no sprite is pushed off the end.
    if (sprites[std::size_t(last)]) return;
    for (int k = last; k > current_slot(); --k) sprites[std::size_t(k)] = std::move(sprites[std::size_t(k - 1)]);
    // This entry was moved up one, so freeing it leaves an empty slot at the current position.
    toolkit::free_block(sprites[std::size_t(current_slot())]);
}

namespace {

// The bank and the palette from a sprite file. The bank is replaced only by a sprite file;
// any other file leaves it as it was.
formats::ReadStatus take_bank_file(const std::string& name) {
    BankState& b = bank();
    // delivered holds both for a good file and for a damaged one read in part; either way the bank
    // and the palette are replaced.
    const formats::ReadStatus status = formats::load_sprite_file(b.palette, name, b.sprites);
    if (formats::delivered(status)) {
        // A loaded bank uses every slot, whatever count it had before.
        b.slot_count = sprite_slot_count;
        reset_ui_greys(b.palette);
        toolkit::set_palette(0, 255, b.palette.data());
        note_bank_kept();
    }
    return status;
}

// A new bank shows from its first slot.
void show_new_bank() {
    bank().current_slot = 1;
    move_knob();
    redraw_canvas();
    draw_thumbnails();
}

}  // namespace

void load_sprite_bank() {
    full_screen_clip();
    save_screen();
    const auto name = toolkit::file_select("Load sprite file", "*.spr");
    // A cancelled selector counts as ok, so nothing changes and there is no beep.
    const formats::ReadStatus status = name ? take_bank_file(*name) : formats::ReadStatus::ok;
    toolkit::mouse_hide();
    // The screen is restored before the new bank is drawn; restoring afterwards would paint the
    // saved screen back over it.
    restore_screen();
    if (name && formats::delivered(status)) show_new_bank();
    toolkit::mouse_show();
    // A damaged sprite file gives what could be read, and the same warning.
    if (status != formats::ReadStatus::ok) beep_refusal();
}

formats::ReadStatus open_sprite_bank(const std::string& name) {
    // Unlike load_sprite_bank, it saves and restores no screen and never beeps; the caller gets
    // the status.
    full_screen_clip();
    const formats::ReadStatus status = take_bank_file(name);
    if (formats::delivered(status)) {
        toolkit::mouse_hide();
        show_new_bank();
        toolkit::mouse_show();
    }
    return status;
}

void save_sprite_bank() {
    BankState& b = bank();
    full_screen_clip();
    save_screen();
    const auto name = toolkit::file_select("Save sprite file", "*.spr");
    // The whole slot range is counted even when the selector is cancelled.
    b.slot_count = sprite_slot_count;
    // A cancelled selector writes nothing and is never a failure; a non-zero result from the
    // writer is one.
    const bool failed = toolkit::file_selector().file_select_cancelled == 0 &&
                        formats::save_sprite_file(b.palette, name.value_or(std::string()), b.sprites) != 0;
    toolkit::mouse_hide();
    toolkit::use_screen();
    restore_screen();
    redraw_canvas();
    draw_thumbnails();
    toolkit::mouse_show();
    if (failed) beep_refusal();
    // Only a completed save marks the bank as kept.
    if (toolkit::file_selector().file_select_cancelled == 0 && !failed) note_bank_kept();
}

}  // namespace app
