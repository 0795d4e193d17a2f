/*
 * Adds the "info" subcommand, which describes files. describe finds each file's kind and merges
 * the file name and format with the details from a helper for banks, PNGs, palette files or other
 * pictures. With --json the objects are collected and printed as one array; otherwise print_text
 * turns each object into a line. A failing file is reported and counted without stopping the
 * others.
 */
#include "cli/info_command.h"

#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "cli/failure.h"
#include "cli/files.h"
#include "cli/palette_formats.h"
#include "cli/pictures.h"
#include "cli/png_file.h"

namespace cli {

namespace {

using Json = nlohmann::ordered_json;

struct InfoOptions {
    std::vector<std::string> files;
    bool json = false;
};

Json bank_info(const std::string& path) {
    const auto bank = read_bank(path);
    // Lists only the slots that hold a sprite, from 1 to the last slot.
    Json slots = Json::array();
    for (int slot = 1; slot <= formats::sprite_slot_count; ++slot) {
        if (const toolkit::Block* b = bank->sprites[slot].get())
            slots.push_back({{"slot", slot}, {"width", b->width()}, {"height", b->height()}});
    }
    // Always marks a bank as having a palette.
    return {{"palette", true}, {"slotCount", formats::sprite_slot_count}, {"slots", std::move(slots)}};
}

Json png_info(const std::string& path) {
    const PngDecodeResult decoded = decode_png(read_input(path));
    if (!decoded.image) fail(path, decoded.error);
    const PngImage& image = *decoded.image;
    // paletteEntries is added only for indexed PNGs. A true-colour PNG shows just "no palette".
    Json info = {{"width", image.width}, {"height", image.height}, {"palette", image.indexed}};
    if (image.indexed) info["paletteEntries"] = image.palette_size;
    return info;
}

// The VGA layout's components may be 6 or 8 bits; which of them it was read as is told.
Json palette_file_info(const std::string& path) {
    // The depth is detected from the bytes, never forced, and componentBits reports what was
    // detected for the VGA layout.
    const PaletteFile file = read_palette_file(path, InputDepth::detect);
    Json info = {{"palette", true}, {"paletteEntries", file.count}, {"paletteFormat", file.format}};
    if (file.format == "vga") info["componentBits"] = file.depth;
    return info;
}

// Covers every kind not handled by a case above. palette is true when the picture carries one.
Json picture_info(const std::string& path) {
    const Picture picture = read_picture(path);
    return {{"width", picture.block->width()},
            {"height", picture.block->height()},
            {"palette", picture.palette.has_value()}};
}

// What one file is, as the JSON object both outputs are made from.
Json describe(const std::string& path) {
    const FileKind kind = known_kind_of(path);
    Json info = {{"file", path}, {"format", kind_name(kind)}};
    Json details;
    switch (kind) {
    case FileKind::bank: details = bank_info(path); break;
    case FileKind::png: details = png_info(path); break;
    case FileKind::palette: details = palette_file_info(path); break;
    default: details = picture_info(path); break;
    }
    // Adds the detail keys after file and format; ordered_json keeps that insertion order in the
    // printed JSON.
    info.update(details);
    return info;
}

// Builds the line from whichever keys describe set. Every branch sets "palette", so the fallback
// read cannot miss. A bank prints its slot lines after the summary and returns early, because its
// newline is already written.
void print_text(const Json& info) {
    std::cout << info["file"].get<std::string>() << ": " << info["format"].get<std::string>();
    if (info.contains("paletteFormat")) {
        std::cout << " (" << info["paletteFormat"].get<std::string>();
        if (info.contains("componentBits")) std::cout << ", read as " << info["componentBits"] << "-bit";
        std::cout << ")";
    }
    if (info.contains("width")) std::cout << ", " << info["width"] << " x " << info["height"];
    if (info.contains("paletteEntries")) {
        std::cout << ", palette of " << info["paletteEntries"] << " colours";
    } else {
        std::cout << (info["palette"].get<bool>() ? ", palette" : ", no palette");
    }
    if (info.contains("slots")) {
        const Json& slots = info["slots"];
        std::cout << ", " << slots.size() << " of " << info["slotCount"] << " slots used\n";
        for (const Json& slot : slots)
            std::cout << "  slot " << slot["slot"] << ": " << slot["width"] << " x " << slot["height"] << '\n';
        return;
    }
    std::cout << '\n';
}

// Every file is described even when an earlier one fails; the failures are reported on
// stderr and make the exit status 1.
void run_info(const InfoOptions& options) {
    Json all = Json::array();
    int failures = 0;
    for (const std::string& path : options.files) {
        try {
            // Only Failure is caught per file; any other exception ends the whole command.
            Json info = describe(path);
            if (options.json) {
                all.push_back(std::move(info));
            } else {
                print_text(info);
            }
        } catch (const Failure& e) {
            report_failure(e);
            ++failures;
        }
    }
    // The array is printed after the loop and holds only the files that were described.
    if (options.json) std::cout << all.dump(2) << '\n';
    // The failures are already printed, so main only sets the exit status.
    if (failures > 0) throw ReportedFailure{};
}

}  // namespace

void add_info_command(CLI::App& app) {
    auto options = std::make_shared<InfoOptions>();
    CLI::App* info = app.add_subcommand("info", "Describe sprite banks, pictures and palette files");
    info->add_option("files", options->files, "Files to describe (.spr .blk .pak .pcx .cel .gif .png .pal)")
        ->required();
    info->add_flag("--json", options->json, "Print a JSON array with one object per file");
    info->callback([options] { run_info(*options); });
}

}  // namespace cli
