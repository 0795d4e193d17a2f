/*
 * Encodes an animation into an in-memory GIF through giflib. encode_animated_gif sizes the logical
 * screen to the largest frame. It then opens an encoder whose output callback appends to the
 * result's bytes. It writes the screen descriptor with the palette and the looping extension, then
 * for each frame a graphics control block and full-screen image lines. The first failed step skips
 * the rest, and the result of closing the encoder also decides success.
 */
#include "cli/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <memory>

namespace cli {

namespace {

// giflib hands each chunk of output here; returning the full length tells it the whole chunk was
// taken.
int append_output(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

struct GifCloser {
    void operator()(GifFileType* gif) const { EGifCloseFile(gif, nullptr); }
};
using GifPtr = std::unique_ptr<GifFileType, GifCloser>;

struct MapFreer {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

std::unique_ptr<ColorMapObject, MapFreer> color_map(const RgbPalette& palette) {
    // The map has palette_colors entries filled from flat RGB triples: entry i takes bytes 3i,
    // 3i+1 and 3i+2. A failed allocation comes back as a null map.
    std::unique_ptr<ColorMapObject, MapFreer> map(GifMakeMapObject(palette_colors, nullptr));
    if (!map) return map;
    for (int i = 0; i < palette_colors; ++i)
        map->Colors[i] = {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
    return map;
}

// "NETSCAPE2.0" with the number of times the animation repeats.
bool put_loop_count(GifFileType* gif, int loop_count) {
    static constexpr char application[] = "NETSCAPE2.0";
    // The sub-block is the id 1 followed by the count in little-endian order: 300 gives 1, 44, 1.
    const std::uint8_t loop[3] = {1, std::uint8_t(loop_count & 0xFF), std::uint8_t(loop_count >> 8 & 0xFF)};
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif, 11, application) == GIF_OK && EGifPutExtensionBlock(gif, 3, loop) == GIF_OK &&
           EGifPutExtensionTrailer(gif) == GIF_OK;
}

// Each frame is cleared to the background before the next: otherwise the transparent
// pixels of a frame would show the one before it.
bool put_frame_control(GifFileType* gif, const GifAnimation& animation) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_BACKGROUND;
    control.UserInputFlag = false;
    // Clamped to the 16 bits a GIF delay field holds.
    control.DelayTime = std::clamp(animation.delay_centiseconds, 0, 0xFFFF);
    control.TransparentColor = animation.transparent_index ? *animation.transparent_index : NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&control, extension);
    return EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_OK;
}

bool put_frame(GifFileType* gif, const toolkit::Block& frame, int width, int height, std::uint8_t fill) {
    // Every frame covers the whole screen from the top left, not interlaced and without a local
    // colour table.
    if (EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_ERROR) return false;
    std::vector<GifPixelType> row(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        // Pixels to the right of and below the sprite take the fill index, so a smaller sprite
        // sits at the top left of the canvas.
        std::fill(row.begin(), row.end(), fill);
        if (y < frame.height())
            std::copy_n(frame.pixels() + std::size_t(y) * frame.width(), frame.width(), row.begin());
        if (EGifPutLine(gif, row.data(), width) == GIF_ERROR) return false;
    }
    return true;
}

std::string gif_error(int code) {
    const char* message = GifErrorString(code);
    return message ? message : "giflib error " + std::to_string(code);
}

}  // namespace

GifEncoding encode_animated_gif(const GifAnimation& animation) {
    GifEncoding result;
    // Starting at 1 keeps the screen at least 1x1 even when every frame is empty.
    int width = 1;
    int height = 1;
    for (const toolkit::Block* frame : animation.frames) {
        width = std::max<int>(width, frame->width());
        height = std::max<int>(height, frame->height());
    }
    int error = 0;
    GifPtr gif(EGifOpen(&result.bytes, append_output, &error));
    const auto map = color_map(animation.palette);
    // With no giflib code, as when only the map allocation failed, the error reads as lack of
    // memory.
    if (!gif || !map) return {{}, gif_error(error ? error : E_GIF_ERR_NOT_ENOUGH_MEM)};
    // Version 89a is needed for the application and graphics control extensions written below.
    EGifSetGifVersion(gif.get(), true);
    // The fill is also the screen's background index, which DISPOSE_BACKGROUND clears each frame
    // to.
    const std::uint8_t fill = animation.transparent_index.value_or(0);
    bool ok = EGifPutScreenDesc(gif.get(), width, height, 8, fill, map.get()) == GIF_OK &&
              put_loop_count(gif.get(), animation.loop_count);
    for (const toolkit::Block* frame : animation.frames) {
        if (!ok) break;
        ok = put_frame_control(gif.get(), animation) && put_frame(gif.get(), *frame, width, height, fill);
    }
    // The encoder's last error is saved first, because closing frees the encoder; the close call
    // may replace it with its own code.
    error = gif->Error;
    // release() hands the encoder to EGifCloseFile, so the GifPtr does not close it a second time.
    if (EGifCloseFile(gif.release(), &error) == GIF_ERROR) ok = false;
    if (!ok) return {{}, gif_error(error)};
    return result;
}

}  // namespace cli
