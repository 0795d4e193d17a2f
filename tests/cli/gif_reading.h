#pragma once
// Animated GIFs as giflib's reader sees them, and the canvas a sprite frame should fill:
// shared by the tests of the GIF writer and of the gif command.
#include <gif_lib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/block.h"

namespace cli_test {

struct GifFrames {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> palette;  // the global colour table, red, green, blue
    std::vector<std::vector<std::uint8_t>> frames;
    std::vector<GraphicsControlBlock> controls;
    std::vector<bool> local_tables;  // per frame: whether it has a colour table of its own
    int loop_count = -1;             // the NETSCAPE2.0 loop count, -1 when there is none
};

inline int netscape_loop_count(const SavedImage& image) {
    for (int e = 0; e + 1 < image.ExtensionBlockCount; ++e) {
        const ExtensionBlock& block = image.ExtensionBlocks[e];
        const ExtensionBlock& data = image.ExtensionBlocks[e + 1];
        if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
            std::string(reinterpret_cast<const char*>(block.Bytes), 11) == "NETSCAPE2.0" && data.ByteCount == 3 &&
            data.Bytes[0] == 1)
            return data.Bytes[1] | data.Bytes[2] << 8;
    }
    return -1;
}

inline GifFrames read_gif(const std::string& path) {
    GifFrames out;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return out;
    if (DGifSlurp(gif) == GIF_OK) {
        out.width = gif->SWidth;
        out.height = gif->SHeight;
        for (int i = 0; gif->SColorMap && i < gif->SColorMap->ColorCount; ++i)
            out.palette.insert(out.palette.end(), {gif->SColorMap->Colors[i].Red, gif->SColorMap->Colors[i].Green,
                                                   gif->SColorMap->Colors[i].Blue});
        for (int f = 0; f < gif->ImageCount; ++f) {
            const SavedImage& image = gif->SavedImages[f];
            out.frames.emplace_back(image.RasterBits, image.RasterBits + image.ImageDesc.Width * image.ImageDesc.Height);
            GraphicsControlBlock control{};
            DGifSavedExtensionToGCB(gif, f, &control);
            out.controls.push_back(control);
            out.local_tables.push_back(image.ImageDesc.ColorMap != nullptr);
        }
        if (gif->ImageCount > 0) out.loop_count = netscape_loop_count(gif->SavedImages[0]);
    }
    DGifCloseFile(gif, &error);
    return out;
}

// A width x height canvas of `fill` with the frame at its top left.
inline std::vector<std::uint8_t> canvas_of(const toolkit::Block& frame, int width, int height, std::uint8_t fill) {
    std::vector<std::uint8_t> canvas(std::size_t(width * height), fill);
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            canvas[std::size_t(y * width + x)] = frame.pixels()[y * frame.width() + x];
    return canvas;
}

}  // namespace cli_test
