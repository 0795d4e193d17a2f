/*
 * Keeps many-step undo and redo by comparing the editor's work with a mirror taken at the last
 * mark. At each mark, every part that differs from the mirror moves the mirror's old version into
 * a new Step, and the mirror takes a copy of the live version. The parts are bank slots, the two
 * palettes, picture rows and the work sprite. undo_step and redo_step swap a step's versions with
 * the live ones and refresh the mirror, so one step serves both directions. A deque of steps with
 * the index done, and a byte count kept under undo_memory_limit, bounds the history;
 * start_undo_history must run before the first mark.
 */
#include "app/undo_history.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <ranges>
#include <span>
#include <vector>

#include "app/bank.h"
#include "app/editor.h"
#include "app/picture_screen.h"
#include "app/sprite_bank.h"
#include "app/work_sprite.h"
#include "toolkit/input.h"
#include "toolkit/palette.h"

namespace app {

namespace {

using formats::sprite_slot_count;
using toolkit::Palette;

// Bytes in one picture row: the picture is compared and stored in whole rows of this width.
constexpr std::size_t picture_row_bytes = 320;

// The work sprite's 64 x 64 image with its frame, compared as one value through the defaulted ==.
struct WorkPart {
    std::array<std::uint8_t, 64 * 64> image{};
    std::array<std::int16_t, 4> frame{};  // left, top, right, bottom

    bool operator==(const WorkPart&) const = default;
};

// One bank slot's other version; a null sprite stands for an empty slot.
struct SlotPart {
    std::int16_t slot = 0;
    toolkit::BlockPtr sprite;
};

// Whole picture rows from first_row on.
struct PicturePart {
    std::size_t first_row = 0;
    std::vector<std::uint8_t> pixels;
};

// One step: for each part it changed, the version the editor does not hold now. The parts
// live apart from the step, so a small step stays small.
struct Step {
    // Each present part holds the version the editor does not show: the older one before an undo,
    // the newer one after it.
    std::vector<SlotPart> slots;
    std::unique_ptr<Palette> palette;
    std::unique_ptr<Palette> picture_palette;
    std::unique_ptr<PicturePart> picture;
    std::unique_ptr<WorkPart> work;
    // The current slot at the previous mark and at this one; undo returns to slot_before, redo to
    // slot_after. A slot change alone does not make a step non-empty.
    std::int16_t slot_before = 1;
    std::int16_t slot_after = 1;
    // The estimate from bytes_of, which is also counted into held.
    std::size_t bytes = 0;

    bool empty() const { return slots.empty() && !palette && !picture_palette && !picture && !work; }
};

// The work as it stood at the last mark.
struct Mirror {
    // Indexed by slot number from 1 to sprite_slot_count, as the bank is.
    formats::SpriteTable sprites;
    Palette palette{};
    Palette picture_palette{};
    std::vector<std::uint8_t> picture;
    WorkPart work;
    std::int16_t slot = 1;
};

struct UndoHistoryState {
    Mirror mirror;
    std::deque<Step> steps;
    // Example: with 5 steps and done 3, steps 0 to 2 can be undone (step 2 first), and steps 3 and
    // 4 can be redone.
    std::size_t done = 0;  // steps before this index can be undone, the rest redone
    std::size_t held = 0;  // bytes of all steps
};

UndoHistoryState state;

WorkPart work_now() {
    const WorkSprite& w = work_sprite();
    // The frame goes in the order left, top, right, bottom, which set_work reads back.
    return {w.work_image, {w.frame_left, w.frame_top, w.frame_right, w.frame_bottom}};
}

void set_work(const WorkPart& part) {
    WorkSprite& w = work_sprite();
    w.work_image = part.image;
    w.frame_left = part.frame[0];
    w.frame_top = part.frame[1];
    w.frame_right = part.frame[2];
    w.frame_bottom = part.frame[3];
}

// Without a picture screen there is no picture: an empty span.
std::span<std::uint8_t> picture_now() {
    toolkit::Block* picture = editor().picture_screen.get();
    return picture ? picture->pixel_span() : std::span<std::uint8_t>{};
}

bool same_sprite(const toolkit::Block* a, const toolkit::Block* b) {
    // Two nulls match (both slots empty); a null and a sprite differ.
    if (!a || !b) return a == b;
    return std::ranges::equal(a->bytes(), b->bytes());
}

// A null stays null, so an empty slot is kept as empty.
toolkit::BlockPtr copy_of(const toolkit::Block* b) { return b ? toolkit::copy_block(*b) : nullptr; }

std::size_t bytes_of(const Step& step) {
    // An estimate: the vector's capacity, each stored sprite's bytes and the fixed size of each
    // present part.
    std::size_t bytes = sizeof(Step) + step.slots.capacity() * sizeof(SlotPart);
    for (const SlotPart& part : step.slots)
        if (part.sprite) bytes += part.sprite->bytes().size();
    if (step.palette) bytes += sizeof(Palette);
    if (step.picture_palette) bytes += sizeof(Palette);
    if (step.picture) bytes += sizeof(PicturePart) + step.picture->pixels.capacity();
    if (step.work) bytes += sizeof(WorkPart);
    return bytes;
}

// --- Recording: what differs from the mirror moves into the step ------------------------

void record_slots(Step& step) {
    for (int s = 1; s <= sprite_slot_count; ++s) {
        const auto slot = std::size_t(s);
        // The mirror's sprite is moved into the step, not copied; the mirror then gets its own
        // copy of the live sprite, so the history never shares the bank's sprite.
        toolkit::BlockPtr& kept = state.mirror.sprites[slot];
        const toolkit::Block* live = bank().sprites[slot].get();
        if (same_sprite(kept.get(), live)) continue;
        step.slots.push_back({std::int16_t(s), std::move(kept)});
        kept = copy_of(live);
    }
}

void record_palette(std::unique_ptr<Palette>& part, Palette& kept, const Palette& live) {
    if (kept == live) return;
    // The part gets a copy of the mirror's old palette before the mirror takes the live one.
    part = std::make_unique<Palette>(kept);
    kept = live;
}

// The rows from the first to the last that differ, as the mirror had them.
void record_picture(Step& step) {
    const std::span<std::uint8_t> live = picture_now();
    std::vector<std::uint8_t>& kept = state.mirror.picture;
    // The picture lives for the whole run: both are empty without one.
    if (kept.size() != live.size()) return;
    // Example: if the first differing byte is 650 and the last is 959, first_row is 650 / 320 = 2
    // and end_row is 959 / 320 + 1 = 3. Bytes 640 to 959 are saved from the mirror, and then
    // overwritten there from the live picture.
    const auto mismatch = std::ranges::mismatch(kept, live);
    if (mismatch.in1 == kept.end()) return;
    const auto last = std::ranges::mismatch(kept | std::views::reverse, live | std::views::reverse);
    const std::size_t first_row = std::size_t(mismatch.in1 - kept.begin()) / picture_row_bytes;
    // last.in1 - rbegin counts the equal bytes at the end, so size minus that count minus 1 is the
    // index of the last differing byte.
    const std::size_t end_row = (kept.size() - std::size_t(last.in1 - kept.rbegin()) - 1) / picture_row_bytes + 1;
    const auto begin = std::ptrdiff_t(first_row * picture_row_bytes);
    const auto end = std::ptrdiff_t(end_row * picture_row_bytes);
    step.picture = std::make_unique<PicturePart>(PicturePart{first_row, {kept.begin() + begin, kept.begin() + end}});
    std::copy(live.begin() + begin, live.begin() + end, kept.begin() + begin);
}

void record_work(Step& step) {
    const WorkPart live = work_now();
    if (state.mirror.work == live) return;
    step.work = std::make_unique<WorkPart>(state.mirror.work);
    state.mirror.work = live;
}

// --- Applying: a step's versions change places with the editor's ----------------------

void swap_slots(Step& step) {
    for (SlotPart& part : step.slots) {
        toolkit::BlockPtr& live = bank().sprites[std::size_t(part.slot)];
        // The live slot takes the step's version, and the step keeps the one it replaced for the
        // opposite direction; the mirror gets its own copy so that it matches the bank.
        std::swap(live, part.sprite);
        state.mirror.sprites[std::size_t(part.slot)] = copy_of(live.get());
    }
}

void swap_palette(std::unique_ptr<Palette>& part, Palette& live, Palette& kept) {
    if (!part) return;
    // After the swap the part holds the version that was live, and the mirror matches the live
    // palette again.
    std::swap(*part, live);
    kept = live;
}

void swap_picture(Step& step) {
    if (!step.picture) return;
    const std::span<std::uint8_t> live = picture_now();
    std::vector<std::uint8_t>& kept = state.mirror.picture;
    std::vector<std::uint8_t>& other = step.picture->pixels;
    const std::size_t begin = step.picture->first_row * picture_row_bytes;
    // Exchanges the stored rows with the same rows on screen; the mirror then copies those rows,
    // so the next mark finds no difference there.
    std::swap_ranges(other.begin(), other.end(), live.begin() + std::ptrdiff_t(begin));
    std::copy(live.begin() + std::ptrdiff_t(begin), live.begin() + std::ptrdiff_t(begin + other.size()),
              kept.begin() + std::ptrdiff_t(begin));
}

void swap_work(Step& step) {
    if (!step.work) return;
    const WorkPart live = work_now();
    set_work(*step.work);
    *step.work = live;
    state.mirror.work = work_now();
}

void swap_step(Step& step) {
    swap_slots(step);
    swap_palette(step.palette, bank().palette, state.mirror.palette);
    swap_palette(step.picture_palette, picture_screen_state().picture_palette, state.mirror.picture_palette);
    swap_picture(step);
    swap_work(step);
    // A swap can change the sizes held, for example when a larger sprite comes back, so the step
    // is recounted and held is adjusted by the difference.
    state.held -= step.bytes;
    step.bytes = bytes_of(step);
    state.held += step.bytes;
}

// The newest step that can be undone always stays, so the last change can be taken back.
void drop_oldest_past_limit() {
    // Only undoable steps at the front are dropped; steps past done stay until a mark forgets
    // them.
    while (state.held > undo_memory_limit && state.done > 1) {
        state.held -= state.steps.front().bytes;
        state.steps.pop_front();
        --state.done;
    }
}

void forget_redo_steps() {
    // Runs only when a mark records a new step, so any new change ends every possible redo.
    while (state.steps.size() > state.done) {
        state.held -= state.steps.back().bytes;
        state.steps.pop_back();
    }
}

// Draws again only what the step changed, and the slot row when the slot moves.
void show_restored_work(const Step& step, std::int16_t slot) {
    const bool slot_moves = bank().current_slot != slot;
    bank().current_slot = slot;
    // Updating the mirror's slot makes the next mark's slot_before the slot shown now.
    state.mirror.slot = slot;
    toolkit::mouse_hide();
    if (step.palette) toolkit::set_palette(0, 255, bank().palette.data());
    if (step.work) show_work_sprite();
    if (slot_moves) move_knob();
    // The slot row is redrawn when the current slot changes or any slot's sprite was swapped.
    if (slot_moves || !step.slots.empty()) draw_thumbnails();
    toolkit::mouse_show();
}

}  // namespace

void start_undo_history() {
    // Replaces all steps and the byte count with an empty history before the mirror is filled from
    // the live work.
    state = UndoHistoryState{};
    Mirror& m = state.mirror;
    for (std::size_t s = 1; s <= std::size_t(sprite_slot_count); ++s) m.sprites[s] = copy_of(bank().sprites[s].get());
    m.palette = bank().palette;
    m.picture_palette = picture_screen_state().picture_palette;
    const std::span<std::uint8_t> picture = picture_now();
    m.picture.assign(picture.begin(), picture.end());
    m.work = work_now();
    m.slot = bank().current_slot;
}

void mark_undo_step() {
    Step step;
    // Read from the mirror before it is updated, this gives the slot at the previous mark.
    step.slot_before = state.mirror.slot;
    step.slot_after = bank().current_slot;
    state.mirror.slot = bank().current_slot;
    record_slots(step);
    record_palette(step.palette, state.mirror.palette, bank().palette);
    record_palette(step.picture_palette, state.mirror.picture_palette, picture_screen_state().picture_palette);
    record_picture(step);
    record_work(step);
    // Nothing changed: no step is recorded and the redo steps stay.
    if (step.empty()) return;
    // Redo steps go first, so the new step lands at index done.
    forget_redo_steps();
    step.bytes = bytes_of(step);
    state.held += step.bytes;
    state.steps.push_back(std::move(step));
    ++state.done;
    drop_oldest_past_limit();
}

bool undo_step() {
    // Pending changes become a step first, so the first undo takes back the latest unmarked edit
    // rather than an older step.
    mark_undo_step();
    if (state.done == 0) return false;
    Step& step = state.steps[--state.done];
    swap_step(step);
    show_restored_work(step, step.slot_before);
    // Dropping runs again, since the swap can raise held.
    drop_oldest_past_limit();
    return true;
}

bool redo_step() {
    // If anything changed since the last mark, that mark forgets the redo steps, and then there is
    // nothing to redo.
    mark_undo_step();
    if (state.done == state.steps.size()) return false;
    Step& step = state.steps[state.done++];
    swap_step(step);
    show_restored_work(step, step.slot_after);
    drop_oldest_past_limit();
    return true;
}

std::size_t undo_steps_available() { return state.done; }
std::size_t redo_steps_available() { return state.steps.size() - state.done; }
std::size_t undo_memory_held() { return state.held; }

}  // namespace app
