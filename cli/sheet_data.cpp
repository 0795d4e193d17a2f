/*
 * Builds and reads the JSON beside a sprite sheet. sheet_data assembles frames and meta as an
 * ordered JSON value, and sheet_data_text prints it line by line. parse_sheet_data reads either
 * layout back through frame_of, int_field and scale_of, turning their std::invalid_argument and
 * the parser's errors into a Failure naming the file.
 */
#include "cli/sheet_data.h"

#include "cli/failure.h"
#include "formats/sprite_file.h"

namespace cli {

namespace {

using Json = nlohmann::ordered_json;

Json rectangle(const Region& r) { return {{"x", r.x}, {"y", r.y}, {"w", r.width}, {"h", r.height}}; }

Json frame_fields(const FrameData& f) {
    // Frames are always written unrotated and untrimmed, so spriteSourceSize is the whole frame at
    // 0,0 and sourceSize equals the frame's size.
    return {{"frame", rectangle(f.frame)},
            {"rotated", false},
            {"trimmed", false},
            {"spriteSourceSize", rectangle({0, 0, f.frame.width, f.frame.height})},
            {"sourceSize", {{"w", f.frame.width}, {"h", f.frame.height}}},
            {"duration", f.duration},
            {"slot", f.slot}};
}

Json palette_triples(const RgbPalette& palette) {
    Json triples = Json::array();
    // One [r, g, b] triple per three bytes of the palette.
    for (std::size_t i = 0; i < palette.size(); i += 3) triples.push_back({palette[i], palette[i + 1], palette[i + 2]});
    return triples;
}

int int_field(const Json& object, const char* name, const std::string& where) {
    const auto it = object.find(name);
    if (it == object.end() || !it->is_number_integer()) throw std::invalid_argument(where + " has no whole number \"" + name + "\"");
    const auto value = it->get<long long>();
    // Refuses negatives and anything above 0x7FFFFFFF, the largest 32-bit int, before narrowing.
    if (value < 0 || value > 0x7FFFFFFF) throw std::invalid_argument(where + " has \"" + name + "\" out of range");
    return static_cast<int>(value);
}

FrameData frame_of(const Json& entry, std::string name) {
    const std::string where = "frame \"" + name + "\"";
    if (!entry.is_object() || !entry.contains("frame") || !entry["frame"].is_object())
        throw std::invalid_argument(where + " has no \"frame\" rectangle");
    const Json& rect = entry["frame"];
    FrameData f;
    f.name = std::move(name);
    f.frame = {int_field(rect, "x", where), int_field(rect, "y", where), int_field(rect, "w", where),
               int_field(rect, "h", where)};
    // int_field has already refused negative sizes, so only zero is left to check.
    if (f.frame.width == 0 || f.frame.height == 0) throw std::invalid_argument(where + " is empty");
    // Slot and duration are optional: an absent slot stays 0 and an absent duration keeps
    // FrameData's default of 100.
    if (entry.contains("slot")) {
        f.slot = int_field(entry, "slot", where);
        if (f.slot < 1 || f.slot > formats::sprite_slot_count) throw std::invalid_argument(where + " names no bank slot");
    }
    if (entry.contains("duration")) f.duration = int_field(entry, "duration", where);
    return f;
}

// "2" or 2; Aseprite writes the scale as text.
int scale_of(const Json& data) {
    // No meta or no scale means scale 1.
    if (!data.contains("meta") || !data["meta"].is_object() || !data["meta"].contains("scale")) return 1;
    const Json& scale = data["meta"]["scale"];
    long value = 0;
    if (scale.is_number_integer()) {
        value = scale.get<long>();
    } else if (scale.is_string()) {
        const std::string text = scale.get<std::string>();
        std::size_t used = 0;
        try {
            value = std::stol(text, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        // The whole string must be the number: "2" gives 2, but "2x" stops after one character and
        // is refused. Any other type, such as 2.0, also leaves value 0 and is refused.
        if (used != text.size()) value = 0;
    }
    if (value < 1 || value > 64) throw std::invalid_argument("\"meta\" has a scale that is not a whole number 1..64");
    return static_cast<int>(value);
}

}  // namespace

Json sheet_data(const std::vector<FrameData>& frames, const SheetMeta& meta, DataFormat format) {
    Json all_frames = format == DataFormat::json_hash ? Json::object() : Json::array();
    for (const FrameData& f : frames) {
        if (format == DataFormat::json_hash) {
            // ordered_json keeps insertion order, and a repeated name replaces the earlier frame
            // in place.
            all_frames[f.name] = frame_fields(f);
        } else {
            // filename comes first, and the shared fields are merged in after it.
            Json entry = {{"filename", f.name}};
            entry.update(frame_fields(f));
            all_frames.push_back(std::move(entry));
        }
    }
    Json meta_json = {{"app", "brimlo-tool"},
                      {"version", BRIMLO_VERSION},
                      {"image", meta.image},
                      {"format", "I8"},
                      {"size", {{"w", meta.width}, {"h", meta.height}}},
                      {"scale", std::to_string(meta.scale)},
                      {"palette", palette_triples(meta.palette)}};
    // transparentIndex is written only when one is given.
    if (meta.transparent_index) meta_json["transparentIndex"] = *meta.transparent_index;
    return {{"frames", std::move(all_frames)}, {"meta", std::move(meta_json)}};
}

std::string sheet_data_text(const Json& data) {
    // Laid out by hand rather than with dump's indentation, so each frame stays on one line.
    std::string text = "{ \"frames\": ";
    const Json& frames = data["frames"];
    text += frames.is_array() ? "[\n" : "{\n";
    bool first = true;
    // For an array, the keys from items() are positions, which are not printed.
    for (const auto& [name, entry] : frames.items()) {
        text += first ? "   " : ",\n   ";
        if (frames.is_object()) text += Json(name).dump() + ": ";
        text += entry.dump();
        first = false;
    }
    text += frames.is_array() ? "\n ],\n" : "\n },\n";
    text += " \"meta\": {\n";
    first = true;
    for (const auto& [name, value] : data["meta"].items()) {
        text += (first ? "  " : ",\n  ") + Json(name).dump() + ": " + value.dump();
        first = false;
    }
    text += "\n }\n}\n";
    return text;
}

ReadFrames parse_sheet_data(const std::string& path, const std::string& text) {
    try {
        const Json data = Json::parse(text);
        if (!data.is_object() || !data.contains("frames")) throw std::invalid_argument("no \"frames\"");
        const Json& frames = data["frames"];
        ReadFrames result;
        result.scale = scale_of(data);
        if (frames.is_object()) {
            for (const auto& [name, entry] : frames.items()) result.frames.push_back(frame_of(entry, name));
        } else if (frames.is_array()) {
            for (const Json& entry : frames) {
                const bool named = entry.is_object() && entry.contains("filename") && entry["filename"].is_string();
                // Array entries without a string filename get an empty name.
                result.frames.push_back(frame_of(entry, named ? entry["filename"].get<std::string>() : ""));
            }
        } else {
            throw std::invalid_argument("\"frames\" is neither a hash nor an array");
        }
        return result;
    } catch (const nlohmann::json::exception& e) {
        fail(path, std::string("not JSON: ") + e.what());
    } catch (const std::invalid_argument& e) {
        fail(path, std::string("not sprite sheet data: ") + e.what());
    }
}

}  // namespace cli
