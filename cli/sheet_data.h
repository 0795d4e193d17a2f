#pragma once
// The JSON beside a sprite sheet, in the layout Aseprite writes and packers and engines
// read: `frames` (a hash keyed by name, or an array with `filename`) and `meta`. Brimlo's
// own fields (`slot` per frame, `palette` and `transparentIndex` in meta) ride along;
// readers of the common format ignore them.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/colour.h"
#include "cli/png_indices.h"

namespace cli {

enum class DataFormat { json_hash, json_array };

struct FrameData {
    std::string name;
    int slot = 0;
    Region frame;
    int duration = 100;
};

struct SheetMeta {
    std::string image;
    long width = 0;
    long height = 0;
    int scale = 1;
    RgbPalette palette{};
    std::optional<int> transparent_index;
};

nlohmann::ordered_json sheet_data(const std::vector<FrameData>& frames, const SheetMeta& meta, DataFormat format);

// The data as text laid out as Aseprite lays it out: one line per frame and per meta field.
std::string sheet_data_text(const nlohmann::ordered_json& data);

struct ReadFrames {
    // The slots are 0 where the data names none.
    std::vector<FrameData> frames;
    int scale = 1;
};

// The frames of sheet data in either format; a Failure naming `path` for anything that is
// not sheet data (a missing or mistyped field, a rectangle of no size).
ReadFrames parse_sheet_data(const std::string& path, const std::string& text);

}  // namespace cli
