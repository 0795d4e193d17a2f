// brimlo-tool's reader of sheet JSON on any text: frames come back with rectangles of some
// size and slots inside the bank, or the text is refused with a Failure.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cli/failure.h"
#include "cli/sheet_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const cli::ReadFrames read = cli::parse_sheet_data("fuzz.json", std::string(reinterpret_cast<const char*>(data), size));
        if (read.scale < 1 || read.scale > 64) std::abort();
        for (const cli::FrameData& f : read.frames) {
            if (f.frame.width <= 0 || f.frame.height <= 0 || f.frame.x < 0 || f.frame.y < 0) std::abort();
            if (f.slot < 0 || f.slot > 1000) std::abort();
        }
    } catch (const cli::Failure&) {
    }
    return 0;
}
