/*
 * Turns a SourceExport into source text: c_header builds a C header and nasm_source builds NASM
 * data, both from the same helpers. Each walks the sprites in the order of source.sprites, writing
 * one data block per sprite, then a table of their names, a table of their slot numbers and the
 * palette bytes. append_lines does all the line breaking for hex bytes and for names, and the only
 * difference it makes between C and NASM is the trailing comma. identifier_from_file_name and
 * is_c_identifier make or check the prefix that every emitted name starts with.
 */
#include "cli/source_export.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <span>

#include "cli/files.h"

namespace cli {

namespace {

// Byte data goes sixteen values to a line; name and slot tables go eight to a line.
constexpr std::size_t values_per_line = 16;

std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

// `count` items, `per_line` to a line, each line opened by `lead`; C wants a comma after
// every item, NASM between them.
template <typename ItemText>
void append_lines(std::string& out, std::size_t count, ItemText item_text, const char* lead, bool c_style,
                  std::size_t per_line) {
    // For example, count 20 with per_line 16 gives one line with items 0..15 and one with items
    // 16..19; count 0 writes nothing, not even the lead.
    for (std::size_t at = 0; at < count; at += per_line) {
        out += lead;
        const std::size_t end = std::min(count, at + per_line);
        for (std::size_t i = at; i < end; ++i) {
            out += item_text(i);
            // In C every item ends with a comma, which an initializer list allows after its last
            // item, so "0x01, 0x02," is fine; NASM's db and dw want commas only between values, so
            // each NASM line ends bare.
            if (i + 1 < end) out += ", ";
            else if (c_style) out += ",";
        }
        out += "\n";
    }
}

void append_bytes(std::string& out, std::span<const std::uint8_t> bytes, const char* lead, bool c_style) {
    const auto hex = [&](std::size_t i) {
        char value[8];
        // Gives "0x" plus two lowercase hex digits, such as "0x0a"; the 8-byte buffer holds the
        // four characters and the terminator.
        std::snprintf(value, sizeof value, "0x%02x", bytes[i]);
        return std::string(value);
    };
    append_lines(out, bytes.size(), hex, lead, c_style, values_per_line);
}

void append_names(std::string& out, const std::vector<std::string>& names, const char* lead, bool c_style) {
    append_lines(out, names.size(), [&](std::size_t i) { return names[i]; }, lead, c_style, 8);
}

// For example, prefix "ship" and slot 7 give "ship_7"; two sprites with the same slot number get
// the same name.
std::string slot_name(const SourceExport& source, const SourceSprite& sprite) {
    return source.prefix + "_" + std::to_string(sprite.slot);
}

std::string size_text(const toolkit::Block& b) {
    return std::to_string(b.width()) + " x " + std::to_string(b.height());
}

std::string summary(const SourceExport& source) {
    return std::to_string(source.sprites.size()) + " sprites and the palette of " + source.source_name +
           ", written by brimlo-tool";
}

std::vector<std::string> sprite_names(const SourceExport& source) {
    std::vector<std::string> names;
    for (const SourceSprite& sprite : source.sprites) names.push_back(slot_name(source, sprite));
    return names;
}

std::vector<std::string> slot_numbers(const SourceExport& source) {
    std::vector<std::string> slots;
    for (const SourceSprite& sprite : source.sprites) slots.push_back(std::to_string(sprite.slot));
    return slots;
}

}  // namespace

std::string c_header(const SourceExport& source) {
    // The unused macro expands to the GCC/Clang unused attribute and to nothing elsewhere; it and
    // the include guard take the prefix in upper case.
    const std::string unused = upper(source.prefix) + "_UNUSED";
    const std::string guard = upper(source.prefix) + "_H_INCLUDED";
    std::string out = "/* " + source.prefix + ": " + summary(source) + ".\n" +
                      "   Each sprite is its slot record: width and height as 16-bit little-endian numbers,\n"
                      "   then width x height palette indices row by row. The palette holds 256 entries of\n"
                      "   red, green and blue, 6-bit values ready for the VGA DAC. */\n";
    out += "#ifndef " + guard + "\n#define " + guard + "\n\n";
    out += "#if defined(__GNUC__) || defined(__clang__)\n#define " + unused + " __attribute__((unused))\n#else\n#define " +
           unused + "\n#endif\n\n";
    out += "#define " + upper(source.prefix) + "_SPRITE_COUNT " + std::to_string(source.sprites.size()) + "\n\n";
    for (const SourceSprite& sprite : source.sprites) {
        out += "/* slot " + std::to_string(sprite.slot) + ": " + size_text(*sprite.block) + " */\n";
        out += "static const unsigned char " + slot_name(source, sprite) + "[] " + unused + " = {\n";
        append_bytes(out, sprite.block->bytes(), "    ", true);
        out += "};\n\n";
    }
    // The names are listed in the same order as the arrays above, so entry i of _sprites and entry
    // i of _slots describe the same sprite.
    out += "static const unsigned char *const " + source.prefix + "_sprites[] " + unused + " = {\n";
    append_names(out, sprite_names(source), "    ", true);
    out += "};\n\n";
    out += "static const unsigned short " + source.prefix + "_slots[] " + unused + " = {\n";
    append_names(out, slot_numbers(source), "    ", true);
    out += "};\n\n";
    out += "static const unsigned char " + source.prefix + "_palette[768] " + unused + " = {\n";
    append_bytes(out, source.palette, "    ", true);
    out += "};\n\n#endif\n";
    return out;
}

std::string nasm_source(const SourceExport& source) {
    std::string out = "; " + source.prefix + ": " + summary(source) + ".\n" +
                      "; Each sprite is its slot record: width and height as 16-bit little-endian numbers,\n"
                      "; then width x height palette indices row by row. The palette holds 256 entries of\n"
                      "; red, green and blue, 6-bit values ready for the VGA DAC.\n\n";
    out += upper(source.prefix) + "_SPRITE_COUNT equ " + std::to_string(source.sprites.size()) + "\n\n";
    for (const SourceSprite& sprite : source.sprites) {
        const toolkit::Block& b = *sprite.block;
        out += slot_name(source, sprite) + ":    ; slot " + std::to_string(sprite.slot) + ": " + size_text(b) + "\n";
        out += "    dw " + std::to_string(b.width()) + ", " + std::to_string(b.height()) + "\n";
        // Here the record is written as a dw of width and height, then pixel_span as db lines,
        // whereas the C array takes the Block's bytes() whole.
        append_bytes(out, b.pixel_span(), "    db ", false);
    }
    // Each entry is a sprite label under dw, so the table holds 16-bit offsets.
    out += "\n" + source.prefix + "_sprites:\n";
    append_names(out, sprite_names(source), "    dw ", false);
    out += source.prefix + "_slots:\n";
    append_names(out, slot_numbers(source), "    dw ", false);
    out += source.prefix + "_palette:\n";
    append_bytes(out, source.palette, "    db ", false);
    return out;
}

// Each character of the title that is not a letter or digit becomes '_'. For example, a title of
// "3d-ship" becomes "3d_ship", and because it starts with a digit the result is "sprites_3d_ship".
// An empty title gives "sprites_".
std::string identifier_from_file_name(std::string_view path) {
    std::string name = title_of(std::string(path));
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) name = "sprites_" + name;
    return name;
}

// "ship_1" passes; "1ship" fails on its leading digit and "my-ship" fails on its '-'.
bool is_c_identifier(std::string_view name) {
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return c == '_' || std::isalnum(static_cast<unsigned char>(c)); });
}

}  // namespace cli
