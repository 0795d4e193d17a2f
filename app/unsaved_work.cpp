/*
 * Keeps unsaved work by comparing the bank, palette, picture and work sprite with a baseline noted
 * at start and after each load or save. changed_files encodes only the parts that differ.
 * autosave_if_due writes those parts about once a minute into this run's folder; keep_unsaved_work
 * writes them once at the ending into a new recovery folder and then removes the autosave folder.
 * start_keeping_work must run first: it sets the baseline and registers the ending hook, and only
 * then recovers, so recovered work counts as unsaved. Recovery loads the newest folder of either
 * kind back into the editor.
 */
#include "app/unsaved_work.h"

#include <unistd.h>

#include <array>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/bank.h"
#include "app/editor.h"
#include "app/recovery_folders.h"
#include "app/sprite_bank.h"
#include "app/work_sprite.h"
#include "formats/pcx.h"
#include "formats/sprite_file.h"
#include "toolkit/file_io.h"
#include "toolkit/palette.h"
#include "toolkit/platform.h"
#include "toolkit/platform/ending.h"
#include "toolkit/video.h"

namespace app {

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t autosave_interval_s = 60;
constexpr std::uint32_t seconds_per_day = 86400;
// After each new recovery folder, keep_newest_folders prunes all but this many.
constexpr std::size_t kept_recovery_folders = 20;
constexpr int work_size = 64;

constexpr const char* bank_file = "bank.spr";
constexpr const char* picture_file = "picture.pcx";
constexpr const char* work_file = "work.spr";

using WorkImage = std::array<std::uint8_t, work_size * work_size>;

// What the four parts were when last loaded, saved or present at start.
struct KeptParts {
    // Stored without its palette so the bank and the palette are compared apart: a palette file
    // can mark the palette kept without the bank.
    std::vector<std::uint8_t> bank;  // the bank as a sprite file with an all-zero palette
    toolkit::Palette palette{};
    std::vector<std::uint8_t> picture;
    WorkImage work_image{};
};

struct UnsavedWorkState {
    bool started = false;
    bool ended = false;
    KeptParts kept;
    // Seconds of the day at the last autosave look, taken modulo a day.
    std::uint32_t last_look_s = 0;
    // The start of this run names its autosave folder, with the process id.
    std::string run_stamp;
    fs::path autosave_folder;  // empty until written
    // Hash of the files last written to autosave_folder, so an unchanged set is not written again.
    std::size_t autosaved_hash = 0;
    bool autosave_failure_told = false;
};

UnsavedWorkState state;

void tell(const std::string& text) { toolkit::platform().console_error("brimlo: " + text + "\n"); }

std::vector<std::uint8_t> bank_without_palette() {
    return formats::encode_sprite_file(toolkit::Palette{}, bank().sprites);
}

std::vector<std::uint8_t> picture_pixels() {
    const toolkit::Block* picture = editor().picture_screen.get();
    if (picture == nullptr) return {};
    const auto pixels = picture->pixel_span();
    // Empty without a picture screen, so the comparison with the kept picture still works.
    return {pixels.begin(), pixels.end()};
}

// The work sprite as a one-slot sprite file: slot 1 holds the whole 64 x 64 image, so that
// nothing drawn outside the frame is lost.
std::vector<std::uint8_t> work_sprite_file() {
    formats::SpriteTable table;
    table[1] = toolkit::make_block(work_size, work_size);
    const WorkImage& image = work_sprite().work_image;  // column by column
    for (int y = 0; y < work_size; ++y)
        for (int x = 0; x < work_size; ++x) table[1]->pixels()[y * work_size + x] = image[std::size_t(x * work_size + y)];
    return formats::encode_sprite_file(bank().palette, table);
}

// The files of the parts that differ from what was kept, in a fixed order.
std::vector<KeptFile> changed_files() {
    std::vector<KeptFile> files;
    const toolkit::Palette& palette = bank().palette;
    // bank.spr carries the palette, so it is written whenever either the bank or the palette
    // changed.
    if (palette != state.kept.palette || bank_without_palette() != state.kept.bank)
        files.push_back({bank_file, formats::encode_sprite_file(palette, bank().sprites)});
    const toolkit::Block* picture = editor().picture_screen.get();
    if (picture != nullptr && picture_pixels() != state.kept.picture)
        files.push_back({picture_file, formats::encode_pcx(*picture, palette, formats::default_pcx_header())});
    if (work_sprite().work_image != state.kept.work_image) files.push_back({work_file, work_sprite_file()});
    return files;
}

std::size_t hash_of(const std::vector<KeptFile>& files) {
    // Starts from the file count and folds in each name and each byte string with multiplier 31,
    // so a changed file or a changed set of files gives a different hash in most cases.
    std::size_t hash = files.size();
    for (const KeptFile& file : files) {
        const std::string_view bytes(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
        hash = hash * 31 + std::hash<std::string_view>{}(file.name);
        hash = hash * 31 + std::hash<std::string_view>{}(bytes);
    }
    return hash;
}

std::uint32_t seconds_since_last_look() {
    const std::uint32_t now = toolkit::platform().seconds_of_day() % seconds_per_day;
    // Adding a day before subtracting keeps the result right across midnight: a last look at 86390
    // and now 20 give (20 + 86400 - 86390) % 86400 = 30 seconds.
    return (now + seconds_per_day - state.last_look_s) % seconds_per_day;
}

void remove_autosave() {
    if (state.autosave_folder.empty()) return;
    std::error_code ignored;
    // Errors are ignored; the path is forgotten either way, so the next autosave writes afresh.
    fs::remove_all(state.autosave_folder, ignored);
    state.autosave_folder.clear();
}

void refresh_autosave() {
    const std::vector<KeptFile> files = changed_files();
    // Everything matches what was kept again, so an old autosave could only bring back stale work.
    if (files.empty()) {
        remove_autosave();
        return;
    }
    const std::size_t hash = hash_of(files);
    // The same files as last written: nothing to write.
    if (!state.autosave_folder.empty() && hash == state.autosaved_hash) return;
    const fs::path root = state_folder("autosave");
    // The process id keeps apart two runs that start at the same stamp.
    const fs::path folder = root / (state.run_stamp + "-" + std::to_string(::getpid()));
    std::string error = "no home folder to keep it in";
    // An empty root means no home folder, and the preset error text is the one told.
    if (!root.empty() && replace_folder(folder, files, error)) {
        state.autosave_folder = folder;
        state.autosaved_hash = hash;
        return;
    }
    // Once a minute would bury the terminal; the first failure says it all.
    if (!state.autosave_failure_told) tell("cannot autosave: " + error);
    state.autosave_failure_told = true;
}

// --- Recovering ------------------------------------------------------------------------

std::optional<std::vector<std::uint8_t>> read_kept_file(const fs::path& folder, const char* name) {
    const fs::path path = folder / name;
    std::error_code ec;
    // A missing file is no error, since a folder holds only the parts that changed.
    if (!fs::exists(path, ec)) return std::nullopt;
    auto bytes = toolkit::read_file(path.string(), formats::max_file_bytes);
    // A failed read is told and passed on as empty, so the part is skipped.
    if (!bytes) tell(path.string() + ": cannot be read");
    return bytes;
}

void refuse_kept_file(const fs::path& folder, const char* name) {
    tell((folder / name).string() + ": damaged, not loaded");
}

// The palette a file brought, when it is the one to show.
std::optional<toolkit::Palette> recover_bank(const fs::path& folder) {
    const auto bytes = read_kept_file(folder, bank_file);
    if (!bytes) return std::nullopt;
    formats::SpriteBank kept;
    // A damaged bank file leaves the editor's bank untouched.
    if (!formats::delivered(formats::decode_sprite_file(*bytes, kept))) {
        refuse_kept_file(folder, bank_file);
        return std::nullopt;
    }
    BankState& b = bank();
    b.sprites = std::move(kept.sprites);
    b.current_slot = 1;
    return kept.palette;
}

std::optional<toolkit::Palette> recover_work_sprite(const fs::path& folder) {
    const auto bytes = read_kept_file(folder, work_file);
    if (!bytes) return std::nullopt;
    formats::SpriteBank kept;
    // Slot 1 must hold a sprite, since that is where the work sprite is written.
    if (!formats::delivered(formats::decode_sprite_file(*bytes, kept)) || !kept.sprites[1]) {
        refuse_kept_file(folder, work_file);
        return std::nullopt;
    }
    load_work_sprite(kept.sprites[1].get());
    return kept.palette;
}

std::optional<toolkit::Palette> recover_picture(const fs::path& folder) {
    toolkit::Block* picture = editor().picture_screen.get();
    // Without a picture screen nothing is read, and a picture.pcx in the folder stays unused.
    if (picture == nullptr) return std::nullopt;
    const auto bytes = read_kept_file(folder, picture_file);
    if (!bytes) return std::nullopt;
    toolkit::Palette palette{};
    formats::PcxHeader header = formats::default_pcx_header();
    const formats::ReadResult r = formats::decode_pcx(*bytes, palette, header);
    if (!r.block) {
        refuse_kept_file(folder, picture_file);
        return std::nullopt;
    }
    // The picture screen is cleared to colour 0 and the decoded block put at its top-left;
    // use_screen then turns drawing back to the screen.
    toolkit::set_surface(picture);
    toolkit::clear_surface(0);
    toolkit::put_block(0, 0, r.block.get(), 0);
    toolkit::use_screen();
    return palette;
}

}  // namespace

void start_keeping_work(bool recover) {
    // A fresh state clears ended, the autosave folder and the failure notice.
    state = UnsavedWorkState{};
    state.started = true;
    state.run_stamp = folder_stamp(std::time(nullptr));
    // The first autosave look comes a minute after start.
    state.last_look_s = toolkit::platform().seconds_of_day() % seconds_per_day;
    note_bank_kept();
    note_picture_kept();
    note_work_sprite_kept();
    // Registered before recovering, so an ending during recovery already keeps the work.
    toolkit::set_keep_work(keep_unsaved_work);
    // Recovery comes after the baseline, so what it loads differs from the baseline and counts as
    // unsaved.
    if (recover) recover_newest_work();
}

void note_bank_kept() {
    // The palette is noted too, since a sprite file carries it.
    state.kept.bank = bank_without_palette();
    note_palette_kept();
}

void note_palette_kept() { state.kept.palette = bank().palette; }

void note_picture_kept() { state.kept.picture = picture_pixels(); }

void note_work_sprite_kept() { state.kept.work_image = work_sprite().work_image; }

void keep_unsaved_work() {
    if (!state.started || state.ended) return;
    // Set before any writing, so an ending during this one does nothing and autosaving stops.
    state.ended = true;
    const std::vector<KeptFile> files = changed_files();
    if (files.empty()) {
        remove_autosave();
        return;
    }
    const fs::path root = state_folder("recovery");
    std::string error = "no home folder to keep it in";
    // The new folder is named by the time of the ending; on failure, write_new_folder leaves its
    // reason in error.
    const auto folder = root.empty() ? std::nullopt : write_new_folder(root, folder_stamp(std::time(nullptr)), files, error);
    if (!folder) {
        // The autosave folder, if any, stays: it is the best left.
        tell("cannot keep the unsaved work: " + error);
        return;
    }
    keep_newest_folders(root, kept_recovery_folders);
    // The recovery folder now holds the work, so this run's autosave is no longer needed.
    remove_autosave();
    tell("unsaved work kept in " + folder->string());
}

void autosave_if_due() {
    if (!state.started || state.ended || seconds_since_last_look() < autosave_interval_s) return;
    // The look time moves on before the refresh, whether or not the refresh succeeds, so a failing
    // autosave is retried a minute later rather than at every poll.
    state.last_look_s = toolkit::platform().seconds_of_day() % seconds_per_day;
    refresh_autosave();
}

std::uint32_t ms_until_autosave() {
    const std::uint32_t since = seconds_since_last_look();
    // Example: 45 seconds since the last look gives (60 - 45) * 1000 = 15000; 60 or more gives 0.
    return since >= autosave_interval_s ? 0 : (autosave_interval_s - since) * 1000;
}

void recover_newest_work() {
    const fs::path roots[] = {state_folder("recovery"), state_folder("autosave")};
    const std::optional<fs::path> folder = newest_folder(roots);
    if (!folder) {
        tell("no kept work to recover in " + roots[0].string() + " or " + roots[1].string());
        return;
    }
    const auto bank_palette = recover_bank(*folder);
    const auto work_palette = recover_work_sprite(*folder);
    const auto picture_palette = recover_picture(*folder);
    // The bank's palette wins, then the work sprite's, then the picture's; each is present only
    // when its file loaded.
    const auto palette = bank_palette ? bank_palette : work_palette ? work_palette : picture_palette;
    if (palette) {
        bank().palette = *palette;
        toolkit::set_palette(0, 255, bank().palette.data());
        // A palette brought only by a picture or the work sprite counts as kept; a bank palette
        // stays unsaved along with its bank.
        if (!bank_palette) note_palette_kept();
    }
    // The slot row is redrawn for the new bank and current slot.
    move_knob();
    draw_thumbnails();
    tell("recovered the work kept in " + folder->string());
}

}  // namespace app
