/*
 * Implements the export subcommand, which writes a bank's sprites either as one indexed PNG sheet,
 * optionally with JSON frame data, or as one indexed PNG per sprite in a folder. Parsed options
 * land in a shared ExportOptions; run_export refuses outputs that would overwrite inputs, reads
 * the bank, and lets sprites_to_export choose the slots, keeping empty ones as placeholders unless
 * --ignore-empty is given. Both writers share frame_names, draw_scaled and indexed_png and widen
 * the bank's 6-bit palette to 8 bits. The sheet writer places cells with lay_out_sheet and records
 * where each sprite landed for the data file.
 */
#include "cli/export_command.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "cli/failure.h"
#include "cli/files.h"
#include "cli/frame_names.h"
#include "cli/pictures.h"
#include "cli/png_file.h"
#include "cli/sheet_data.h"
#include "cli/sheet_layout.h"
#include "cli/sprite_options.h"

namespace cli {

namespace {

namespace fs = std::filesystem;

constexpr const char* default_frame_name = "{title}-{slot000}.png";

struct ExportOptions {
    std::string bank;
    std::string sheet;
    std::string data;
    std::string split;
    std::string slots;
    SheetOptions layout;
    bool ignore_empty = false;
    int scale = 1;
    // Either "none" or an index, turned into an optional by index_or_none.
    std::string transparent = "none";
    DataFormat format = DataFormat::json_hash;
    std::string filename_format = default_frame_name;
    int duration = 100;
};

struct Sprite {
    int slot = 0;
    const toolkit::Block* block = nullptr;  // none: an empty slot that keeps its cell
};

std::vector<Sprite> sprites_to_export(const ExportOptions& o, const formats::SpriteBank& bank) {
    // {0, -1} marks that no used slot has been seen yet; as a reversed range it would also make
    // the loop below empty.
    SlotRange range{0, -1};
    if (const auto given = parse_slot_range(o.slots)) {
        range = *given;
    } else {
        // Without --slots the range runs from the first to the last used slot: sprites in slots 3,
        // 7 and 9 give 3–9, and slots 4–6 and 8 become empty cells unless --ignore-empty is set.
        for (int slot = 1; slot <= formats::sprite_slot_count; ++slot) {
            if (!bank.sprites[slot]) continue;
            if (range.first == 0) range.first = slot;
            range.last = slot;
        }
        if (range.first == 0) fail(o.bank, "holds no sprites");
    }
    std::vector<Sprite> sprites;
    bool any = false;
    for (int slot = range.first; slot <= range.last; ++slot) {
        const toolkit::Block* b = bank.sprites[slot].get();
        any = any || b;
        if (b || !o.ignore_empty) sprites.push_back({slot, b});
    }
    // Fails whenever the range holds no sprite, even when --ignore-empty would have removed every
    // entry anyway.
    if (!any) fail(o.bank, "slots " + std::to_string(range.first) + "-" + std::to_string(range.last) + " hold no sprites");
    return sprites;
}

// Copies `sprite` into `target` (target_width pixels a row) at (x, y), each pixel as a
// scale x scale square.
void draw_scaled(const toolkit::Block& sprite, int scale, std::vector<std::uint8_t>& target, std::size_t target_width,
                 int x, int y) {
    // Source row r lands on target lines y + r × scale onward. Each pixel is first spread across
    // one line, then that line is copied scale − 1 times below; with scale 3, pixel i of row r
    // fills columns x + 3i to x + 3i + 2 on lines y + 3r to y + 3r + 2. The caller must size
    // target to hold the scaled sprite.
    const std::size_t width = sprite.width();
    for (std::size_t row = 0; row < sprite.height(); ++row) {
        const std::uint8_t* in = sprite.pixels() + row * width;
        std::uint8_t* first_line = target.data() + (std::size_t(y) + row * scale) * target_width + std::size_t(x);
        if (scale == 1) {
            // At scale 1 the row is copied straight across, with no widening or line copies.
            std::copy_n(in, width, first_line);
            continue;
        }
        for (std::size_t i = 0; i < width; ++i) std::fill_n(first_line + i * scale, scale, in[i]);
        for (int copy = 1; copy < scale; ++copy)
            std::copy_n(first_line, width * scale, first_line + std::size_t(copy) * target_width);
    }
}

std::vector<std::uint8_t> indexed_png(const std::string& path, std::uint32_t width, std::uint32_t height,
                                      const std::vector<std::uint8_t>& pixels, const RgbPalette& palette,
                                      std::optional<int> transparent,
                                      std::vector<std::pair<std::string, std::string>> texts = {}) {
    IndexedPng png;
    png.width = width;
    png.height = height;
    png.indices = pixels;
    png.palette = palette;
    // The transparent index is set only when one was given; otherwise the PNG field keeps its
    // default.
    if (transparent) png.transparent_index = std::uint8_t(*transparent);
    png.texts = std::move(texts);
    std::vector<std::uint8_t> bytes = encode_indexed_png(png);
    // An empty result from the encoder is treated as failure.
    if (bytes.empty()) fail(path, "cannot be encoded as PNG");
    return bytes;
}

// Names the frames, refusing two frames of one name (they would overwrite each other).
std::vector<std::string> frame_names(const ExportOptions& o, const std::vector<Sprite>& sprites) {
    const std::string title = title_of(o.bank);
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const Sprite& s : sprites) {
        // Names are made only for slots that hold a sprite, so the k-th name belongs to the k-th
        // non-empty sprite and not to sprites[k]; both writers index names with their own counter
        // for this reason.
        if (!s.block) continue;
        names.push_back(frame_name(o.filename_format, title, s.slot));
        // set::insert reports a duplicate through .second; a format without {slot}, such as
        // "{title}.png", names every frame the same.
        if (!seen.insert(names.back()).second)
            fail(o.bank, "--filename-format \"" + o.filename_format + "\" gives two frames the name \"" + names.back() +
                             "\"; add {slot}");
    }
    return names;
}

void export_sheet(const ExportOptions& o, const formats::SpriteBank& bank, const std::vector<Sprite>& sprites) {
    std::vector<CellSize> cells;
    // An empty slot passes a zero-size cell with its flag set, so layout.positions stays in step
    // with `sprites` and is indexed by i below.
    for (const Sprite& s : sprites)
        cells.push_back(s.block ? CellSize{s.block->width() * o.scale, s.block->height() * o.scale, false}
                                : CellSize{0, 0, true});
    const SheetLayout layout = lay_out_sheet(cells, o.layout);
    // The product is taken in size_t so it cannot overflow int, and it is checked before the pixel
    // buffer is allocated.
    if (std::size_t(layout.width) * std::size_t(layout.height) > default_max_png_pixels)
        fail(o.sheet, "would be " + std::to_string(layout.width) + " x " + std::to_string(layout.height) +
                          " pixels, more than " + std::to_string(default_max_png_pixels));

    const std::optional<int> transparent = index_or_none(o.transparent);
    // The background is filled with the transparent index when there is one, else with 0.
    std::vector<std::uint8_t> pixels(std::size_t(layout.width) * std::size_t(layout.height),
                                     std::uint8_t(transparent.value_or(0)));
    const std::vector<std::string> names = frame_names(o, sprites);
    std::vector<FrameData> frames;
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        const toolkit::Block* b = sprites[i].block;
        if (!b) continue;
        const Position at = layout.positions[i];
        draw_scaled(*b, o.scale, pixels, std::size_t(layout.width), at.x, at.y);
        // frames.size() counts the sprites drawn so far, which picks the matching name; the region
        // records the scaled size.
        frames.push_back({names[frames.size()], sprites[i].slot,
                          Region{at.x, at.y, b->width() * o.scale, b->height() * o.scale}, o.duration});
    }
    const RgbPalette palette = widen_palette(bank.palette);
    const auto png = indexed_png(o.sheet, std::uint32_t(layout.width), std::uint32_t(layout.height), pixels, palette,
                                 transparent);
    write_output(o.sheet, png);
    if (o.data.empty()) return;
    // The data records only the sheet's file name, without its folder.
    const SheetMeta meta{fs::path(o.sheet).filename().string(), layout.width, layout.height, o.scale, palette,
                         transparent};
    const std::string text = sheet_data_text(sheet_data(frames, meta, o.format));
    write_output(o.data, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void export_split(const ExportOptions& o, const formats::SpriteBank& bank, const std::vector<Sprite>& sprites) {
    const std::vector<std::string> names = frame_names(o, sprites);
    std::vector<std::string> paths;
    for (const std::string& name : names) paths.push_back((fs::path(o.split) / name).string());
    // Every path is built and checked against the bank before the folder is made or any file
    // written, so a refusal leaves nothing behind.
    for (const std::string& path : paths) refuse_overwriting_inputs(path, std::span(&o.bank, 1));
    std::error_code ec;
    fs::create_directories(o.split, ec);
    // The error from create_directories alone does not decide anything; is_directory does, so a
    // folder that already exists is accepted.
    if (!fs::is_directory(o.split)) fail(o.split, "cannot be made a folder" + (ec ? ": " + ec.message() : ""));

    const std::optional<int> transparent = index_or_none(o.transparent);
    const RgbPalette palette = widen_palette(bank.palette);
    std::size_t next = 0;
    for (const Sprite& s : sprites) {
        if (!s.block) continue;
        const std::uint32_t width = s.block->width() * std::uint32_t(o.scale);
        const std::uint32_t height = s.block->height() * std::uint32_t(o.scale);
        std::vector<std::uint8_t> pixels(std::size_t(width) * height);
        draw_scaled(*s.block, o.scale, pixels, width, 0, 0);
        const std::string& path = paths[next++];
        // Each PNG carries its slot number as a text entry under frame_slot_keyword.
        write_output(path, indexed_png(path, width, height, pixels, palette, transparent,
                                       {{frame_slot_keyword, std::to_string(s.slot)}}));
    }
}

void run_export(const ExportOptions& o) {
    // CLI11's excludes stops both options being given together but not neither, so at least one is
    // required here.
    if (o.sheet.empty() && o.split.empty()) throw CLI::RequiredError("--sheet or --split");
    if (!o.sheet.empty()) refuse_overwriting_inputs(o.sheet, std::span(&o.bank, 1));
    if (!o.data.empty()) {
        // The data file may not overwrite the bank or the sheet; identical sheet and data names
        // get a message of their own.
        const std::string taken[] = {o.bank, o.sheet};
        refuse_overwriting_inputs(o.data, taken);
        if (o.data == o.sheet) fail(o.data, "is named for both the sheet and its data");
    }
    const auto bank = read_bank(o.bank);
    const std::vector<Sprite> sprites = sprites_to_export(o, *bank);
    // The two options exclude each other, so exactly one writer runs.
    if (!o.sheet.empty()) {
        export_sheet(o, *bank, sprites);
    } else {
        export_split(o, *bank, sprites);
    }
}

}  // namespace

void add_export_command(CLI::App& app) {
    auto o = std::make_shared<ExportOptions>();
    CLI::App* cmd = app.add_subcommand("export", "Write a bank's sprites as an indexed PNG sprite sheet with JSON "
                                                 "data, or as one indexed PNG per sprite");
    cmd->add_option("bank", o->bank, "The sprite bank (.spr)")->required();
    auto* sheet = cmd->add_option("--sheet", o->sheet, "The sheet to write: one 8-bit indexed PNG, the bank's palette");
    auto* split = cmd->add_option("--split", o->split, "A folder to write one indexed PNG per sprite into");
    sheet->excludes(split);
    // needs(sheet) allows --data only together with --sheet.
    cmd->add_option("--data", o->data, "The sheet's JSON data (Aseprite's sheet format)")->needs(sheet);
    cmd->add_option("--slots", o->slots, "Slots to export, A-B or N (default: first to last used slot)")
        ->check(slot_range_validator());
    // CheckedTransformer maps these words onto the enum and rejects any other word.
    const std::map<std::string, SheetType> types{{"rows", SheetType::rows},
                                                 {"columns", SheetType::columns},
                                                 {"horizontal", SheetType::horizontal},
                                                 {"vertical", SheetType::vertical},
                                                 {"packed", SheetType::packed}};
    cmd->add_option("--sheet-type", o->layout.type, "rows, columns, horizontal, vertical or packed (default rows)")
        ->transform(CLI::CheckedTransformer(types));
    cmd->add_option("--sheet-columns", o->layout.columns, "Columns of a rows or columns sheet")
        ->check(CLI::PositiveNumber);
    cmd->add_option("--sheet-rows", o->layout.rows, "Rows of a rows or columns sheet")->check(CLI::PositiveNumber);
    cmd->add_option("--border-padding", o->layout.border_padding, "Pixels around the whole sheet")
        ->check(CLI::Range(0, 4096));
    cmd->add_option("--shape-padding", o->layout.shape_padding, "Pixels between sprites")->check(CLI::Range(0, 4096));
    cmd->add_flag("--ignore-empty", o->ignore_empty, "Skip empty slots instead of keeping their cells");
    // Together with the pixel limit in export_sheet, this range bounds the size of the scaled
    // output.
    cmd->add_option("--scale", o->scale, "Enlarge every pixel N times (nearest neighbour)")->check(CLI::Range(1, 64));
    cmd->add_option("--transparent-index", o->transparent, "Index written as transparent (tRNS), or none (default)")
        ->check(index_or_none_validator());
    const std::map<std::string, DataFormat> formats{{"json-hash", DataFormat::json_hash},
                                                    {"json-array", DataFormat::json_array}};
    cmd->add_option("--format", o->format, "json-hash (default) or json-array")
        ->transform(CLI::CheckedTransformer(formats));
    cmd->add_option("--filename-format", o->filename_format,
                    "Frame names: {title} (the bank's name), {slot}, {slot000} (zero padded); default " +
                        std::string(default_frame_name));
    // The duration is only copied into every frame's JSON entry; it does not affect the pixels.
    cmd->add_option("--duration", o->duration, "Each frame's duration in the JSON, ms (default 100)")
        ->check(CLI::Range(0, 1000000));
    cmd->callback([o] { run_export(*o); });
}

}  // namespace cli
