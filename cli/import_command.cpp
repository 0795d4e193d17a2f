/*
 * Adds the "import" subcommand, which puts sprites into a bank. There are three ways in: a sheet
 * with JSON frame data, a sheet cut into a grid, or separate frame PNGs. run_import checks the
 * file counts, opens the bank or starts a new one, and sends an Import state to one of the three
 * readers. Each reader turns its pictures into Pieces. store_pieces checks the Pieces, makes one
 * entry map for each PNG, and stores the cut sprites in the slots that slot_for hands out. The
 * bank file is written only after every piece has been stored.
 */
#include "cli/import_command.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>

#include "cli/failure.h"
#include "cli/files.h"
#include "cli/frame_names.h"
#include "cli/pictures.h"
#include "cli/png_indices.h"
#include "cli/sheet_data.h"

namespace cli {

namespace {

namespace fs = std::filesystem;


enum class GridOrder { rows, columns };

struct ImportOptions {
    std::string into;
    int first_slot = 0;  // 0: not given
    std::vector<std::string> files;
    std::string data;
    std::string grid;
    std::string offset;
    int spacing = 0;
    GridOrder order = GridOrder::rows;
    bool ignore_empty = false;
    PaletteMode palette = PaletteMode::keep;
};

// One sprite to store: where it comes from and the slot its file names (0: none).
struct Piece {
    // The rectangle in picture pixels; with a scale above 1 it covers scale x scale squares per
    // sprite pixel.
    Region region;
    int named_slot = 0;
    // Names the piece in failure messages, such as a frame name or a grid cell.
    std::string label;
};

// What the bank's palette has become in `take` mode: the first PNG's, grown by the new
// colours of later RGB files.
struct TakenPalette {
    bool taken = false;
    RgbPalette colours{};
    // How many entries of colours are taken so far; entries grown from later files are added after
    // them.
    int size = 0;
};

// The working state of one import run. It refers to the options and the bank, both of which
// run_import keeps alive for the whole run.
struct Import {
    const ImportOptions& options;
    formats::SpriteBank& bank;
    // A bank that did not exist always takes the first PNG's palette, whatever --palette says.
    bool new_bank = false;
    TakenPalette taken;
    // The slot for the next piece that names no slot of its own, or whose named slot is overridden
    // by --first-slot.
    int next_slot = 1;
};

// Both numbers must fill their halves exactly and be non-negative. For example, "16x24" with 'x'
// gives {16, 24}. "16x24px", "-1x2" and "16" are refused, and so is a number too large for
// std::stoi, which is caught. Every refusal becomes a CLI11 validation error named after the
// option.
std::pair<int, int> parse_pair(const std::string& text, char separator, const char* option) {
    const std::size_t at = text.find(separator);
    try {
        std::size_t used_first = 0;
        std::size_t used_second = 0;
        const int first = std::stoi(text.substr(0, at), &used_first);
        const int second = at == std::string::npos ? -1 : std::stoi(text.substr(at + 1), &used_second);
        if (at != std::string::npos && used_first == at && at + 1 + used_second == text.size() && first >= 0 &&
            second >= 0)
            return {first, second};
    } catch (const std::exception&) {
    }
    throw CLI::ValidationError(option, "\"" + text + "\" is not of the form A" + std::string(1, separator) + "B");
}

// Takes the first text chunk under the frame-slot keyword that holds a single slot. Ranges of more
// than one slot, or text that cannot be parsed, are passed over. Returns 0 when no chunk
// qualifies.
int named_slot(const std::vector<std::pair<std::string, std::string>>& texts) {
    for (const auto& [key, text] : texts) {
        if (key != frame_slot_keyword) continue;
        if (const auto range = parse_slot_range(text); range && range->first == range->last) return range->first;
    }
    return 0;
}

// The PNG's pixels as entries; in `take` mode an RGB file's new colours join the palette
// taken so far. `slot` takes the slot the file names (0: none).
IndexedView read_view(Import& im, const std::string& path, int* slot = nullptr) {
    // A PNG that cannot be decoded stops the import, with the decoder's message.
    PngDecodeResult decoded = decode_png(read_input(path));
    if (!decoded.image) fail(path, decoded.error);
    if (slot) *slot = named_slot(decoded.image->texts);
    // Only when the taken palette exists and this file has RGB pixels are the colours taken so far
    // passed on, so that the file's new colours are added to them. Otherwise the file is indexed
    // from an empty start.
    const bool grows_taken = im.taken.taken && !decoded.image->indexed;
    return index_pixels(path, std::move(*decoded.image), grows_taken ? im.taken.colours : RgbPalette{},
                        grows_taken ? im.taken.size : 0);
}

// Decides how the entries of one PNG reach bank indices, taking its palette into the bank
// where that is the rule, and checks that every pixel to be imported has an index.
EntryMap entry_map(Import& im, const std::string& path, const IndexedView& view, const std::vector<Region>& regions) {
    // A new bank forces take mode. Otherwise --palette decides.
    const PaletteMode mode = im.new_bank ? PaletteMode::take : im.options.palette;
    // In take mode, the first PNG takes the palette. So does every RGB file, whose palette was
    // built on the colours taken so far in read_view. A later indexed file takes nothing here.
    const bool takes = mode == PaletteMode::take && (!im.taken.taken || !view.indexed);
    if (takes) {
        im.taken = {true, view.palette, view.palette_size};
        im.bank.palette = narrow_palette(view.palette);
    } else if (mode == PaletteMode::take && view.palette_size > im.taken.size) {
        // A later indexed file may hold more entries than those taken so far: they join.
        const auto from = view.palette.begin() + 3 * im.taken.size;
        // For example, if 16 entries have been taken and a later indexed file has 20, its entries
        // 16 to 19 (bytes 48 to 59) are copied to the same positions. Its first 16 entries are not
        // compared with the ones already taken.
        std::copy(from, view.palette.begin() + 3 * view.palette_size, im.taken.colours.begin() + 3 * im.taken.size);
        im.taken.size = view.palette_size;
        im.bank.palette = narrow_palette(im.taken.colours);
    }
    // A take-mode file that did not take the palette is mapped as keep, so its colours must
    // already be in the bank's palette. Keep and remap pass through unchanged.
    const EntryMap map = map_entries(view, takes ? PaletteMode::take : mode == PaletteMode::take ? PaletteMode::keep : mode,
                                     im.bank.palette);
    // Only pixels inside the given regions need an index, so colours outside every piece are not
    // checked.
    require_mapped(path, view, map, regions);
    return map;
}

// Uses long sums so that a large x plus width cannot overflow int. Scale turns picture pixels into
// sprite pixels: a 64 x 48 region at scale 2 gives a 32 x 24 sprite.
void check_region(const std::string& path, const IndexedView& view, const Piece& piece, int scale) {
    const Region& r = piece.region;
    if (long(r.x) + r.width > long(view.width) || long(r.y) + r.height > long(view.height))
        fail(path, piece.label + " lies outside the " + std::to_string(view.width) + " x " +
                       std::to_string(view.height) + " picture");
    if (r.width % scale != 0 || r.height % scale != 0)
        fail(path, piece.label + " is not a whole number of " + std::to_string(scale) + "-pixel squares");
    if (r.width / scale > largest_sprite_width || r.height / scale > largest_sprite_height)
        fail(path, piece.label + " is " + std::to_string(r.width / scale) + " x " + std::to_string(r.height / scale) +
                       ", larger than a sprite can be (320 x 200)");
}

int slot_for(Import& im, const std::string& path, const Piece& piece) {
    // A slot named by the file counts only when --first-slot is not given. Setting next_slot to
    // slot + 1 makes unnamed pieces follow the last slot used. For example, a frame naming slot 5
    // and then an unnamed frame go to 5 and 6.
    const int slot = im.options.first_slot == 0 && piece.named_slot > 0 ? piece.named_slot : im.next_slot;
    if (slot > formats::sprite_slot_count)
        fail(path, piece.label + " would go to slot " + std::to_string(slot) + "; the bank has 1000 slots");
    im.next_slot = slot + 1;
    return slot;
}

void store_pieces(Import& im, const std::string& path, const IndexedView& view, const std::vector<Piece>& pieces,
                  int scale) {
    // Every region is checked before entry_map touches the palette and before any slot is filled.
    std::vector<Region> regions;
    for (const Piece& piece : pieces) {
        check_region(path, view, piece, scale);
        regions.push_back(piece.region);
    }
    // One map per PNG, shared by all of its pieces.
    const EntryMap map = entry_map(im, path, view, regions);
    for (const Piece& piece : pieces) {
        const int slot = slot_for(im, path, piece);
        toolkit::BlockPtr sprite = cut_sprite(view, map, piece.region, scale);
        if (!sprite) fail(path, "out of memory");
        // Any sprite already in the slot is replaced.
        im.bank.sprites[slot] = std::move(sprite);
    }
}

// The JSON data is parsed before the sheet is decoded, and its scale applies to every frame.
void import_with_data(Import& im) {
    const std::string& sheet = im.options.files.front();
    const std::vector<std::uint8_t> bytes = read_input(im.options.data);
    const ReadFrames data = parse_sheet_data(im.options.data, std::string(bytes.begin(), bytes.end()));
    const IndexedView view = read_view(im, sheet);
    std::vector<Piece> pieces;
    for (const FrameData& f : data.frames) pieces.push_back({f.frame, f.slot, "frame \"" + f.name + "\""});
    store_pieces(im, sheet, view, pieces, data.scale);
}

void import_grid(Import& im) {
    const std::string& sheet = im.options.files.front();
    const auto [cell_width, cell_height] = parse_pair(im.options.grid, 'x', "--grid");
    // Zero-sized cells are refused: with no spacing they would make a step of 0 in the divisions
    // below.
    if (cell_width == 0 || cell_height == 0) throw CLI::ValidationError("--grid", "cells need a size of at least 1 x 1");
    const auto [left, top] = im.options.offset.empty() ? std::pair{0, 0} : parse_pair(im.options.offset, ',', "--offset");
    const IndexedView view = read_view(im, sheet);
    const long step_x = long(cell_width) + im.options.spacing;
    const long step_y = long(cell_height) + im.options.spacing;
    // Counts the whole cells that fit across. For example, with width 100, offset 2, cell 16 and
    // spacing 4 the step is 20, and (100 - 2 - 16) / 20 + 1 = 5 cells; the last one starts at 82
    // and ends at 98.
    const long columns = long(view.width) >= left + cell_width ? (long(view.width) - left - cell_width) / step_x + 1 : 0;
    const long rows = long(view.height) >= top + cell_height ? (long(view.height) - top - cell_height) / step_y + 1 : 0;
    if (columns * rows == 0) fail(sheet, "holds no whole " + im.options.grid + " cell");

    std::vector<Piece> pieces;
    // Turns the cell number i into a column and row. In a 3 x 2 grid, i = 4 is cell (1, 1) in row
    // order and cell (2, 0) in column order.
    for (long i = 0; i < columns * rows; ++i) {
        const bool by_rows = im.options.order == GridOrder::rows;
        const long column = by_rows ? i % columns : i / rows;
        const long row = by_rows ? i / columns : i % rows;
        const Region cell{int(left + column * step_x), int(top + row * step_y), cell_width, cell_height};
        // A skipped empty cell takes no slot.
        if (im.options.ignore_empty && region_is_blank(view, cell)) continue;
        // The next piece would go to next_slot + pieces.size(), so the sheet fails as soon as that
        // slot would lie past the bank's last slot.
        if (long(pieces.size()) + im.next_slot > formats::sprite_slot_count)
            fail(sheet, "holds more cells than the bank has slots from slot " + std::to_string(im.next_slot));
        pieces.push_back({cell, 0, "cell (" + std::to_string(column) + ", " + std::to_string(row) + ")"});
    }
    store_pieces(im, sheet, view, pieces, 1);
}

void import_frames(Import& im) {
    std::vector<std::string> files = im.options.files;
    // Natural order sorts "frame2" before "frame10". Being stable, it keeps equal names in the
    // order given.
    std::stable_sort(files.begin(), files.end(), natural_less);
    for (const std::string& path : files) {
        int slot = 0;
        const IndexedView view = read_view(im, path, &slot);
        // Clamping keeps the unsigned size in range for int. A picture that large still fails the
        // size check in check_region.
        const Region whole{0, 0, int(std::min<std::uint32_t>(view.width, 0x7FFF)),
                           int(std::min<std::uint32_t>(view.height, 0x7FFF))};
        // Each file gets its own call, so each gets its own entry map and, in take mode, its own
        // turn at growing the palette.
        store_pieces(im, path, view, {{whole, slot, "the picture"}}, 1);
    }
}

void run_import(const ImportOptions& o) {
    if (o.files.empty()) throw CLI::RequiredError("a sheet or frame files");
    // --data and --grid each read exactly one sheet. Frame mode takes any number of files.
    if ((!o.data.empty() || !o.grid.empty()) && o.files.size() != 1)
        throw CLI::ValidationError(o.data.empty() ? "--grid" : "--data", "takes exactly one sheet");
    // The JSON data file is also an input that the output must not overwrite.
    std::vector<std::string> inputs = o.files;
    if (!o.data.empty()) inputs.push_back(o.data);
    refuse_overwriting_inputs(o.into, inputs);

    std::unique_ptr<formats::SpriteBank> bank;
    // A missing bank file means a new bank, which then takes the palette of the imported pictures.
    const bool new_bank = !fs::exists(o.into);
    bank = new_bank ? std::make_unique<formats::SpriteBank>() : read_bank(o.into);
    // With --first-slot, numbering starts there and named slots are ignored; otherwise it starts
    // at 1.
    Import im{o, *bank, new_bank, {}, o.first_slot > 0 ? o.first_slot : 1};
    if (!o.data.empty()) {
        import_with_data(im);
    } else if (!o.grid.empty()) {
        import_grid(im);
    } else {
        import_frames(im);
    }
    // Only reached when every piece was stored, so a failure leaves the bank file as it was.
    write_bank(o.into, *bank);
}

}  // namespace

void add_import_command(CLI::App& app) {
    auto o = std::make_shared<ImportOptions>();
    CLI::App* cmd = app.add_subcommand(
        "import", "Put sprites into a bank from a sheet and its JSON data, a sheet cut into a grid, or frame PNGs");
    cmd->add_option("--into", o->into, "The bank (.spr) to import into; made when it does not exist")->required();
    // 1 to 1000 matches the bank's slot count as given in slot_for's message.
    cmd->add_option("--first-slot", o->first_slot,
                    "Slot of the first sprite (default: the slots the data or frame files name, else 1)")
        ->check(CLI::Range(1, 1000));
    cmd->add_option("files", o->files, "SHEET.png with --data or --grid, else frame PNGs (taken in natural order)");
    auto* data = cmd->add_option("--data", o->data, "The sheet's JSON data (Aseprite's sheet format, hash or array)");
    auto* grid = cmd->add_option("--grid", o->grid, "Cut the sheet into cells of WxH pixels");
    // --data and --grid cannot be given together; with neither, the files are taken as frames.
    data->excludes(grid);
    cmd->add_option("--offset", o->offset, "X,Y of the first cell (default 0,0)")->needs(grid);
    cmd->add_option("--spacing", o->spacing, "Pixels between cells")->needs(grid)->check(CLI::Range(0, 65535));
    // CheckedTransformer turns each name into its enum value and refuses any other word.
    const std::map<std::string, GridOrder> orders{{"rows", GridOrder::rows}, {"columns", GridOrder::columns}};
    cmd->add_option("--order", o->order, "rows (default) or columns: the order cells go into slots")
        ->needs(grid)
        ->transform(CLI::CheckedTransformer(orders));
    cmd->add_flag("--ignore-empty", o->ignore_empty, "Skip cells that are all background")->needs(grid);
    const std::map<std::string, PaletteMode> modes{
        {"keep", PaletteMode::keep}, {"take", PaletteMode::take}, {"remap", PaletteMode::remap}};
    // For a new bank this choice is overruled: the bank takes the pictures' palette.
    cmd->add_option("--palette", o->palette,
                    "For an existing bank: keep (default; colours must be in the bank's palette), take (the PNG's "
                    "palette replaces the bank's) or remap (nearest bank colour)")
        ->transform(CLI::CheckedTransformer(modes));
    cmd->callback([o] { run_import(*o); });
}

}  // namespace cli
