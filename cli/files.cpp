/*
 * Wraps the toolkit's file reading and writing so that each problem throws a Failure naming the
 * path, and derives lower-case extensions and bare titles from paths.
 */
#include "cli/files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "cli/failure.h"
#include "toolkit/file_io.h"

namespace cli {

namespace fs = std::filesystem;

std::vector<std::uint8_t> read_input(const std::string& path, std::size_t max_bytes) {
    std::error_code ec;
    // The status error code is ignored on purpose: a path whose status cannot be found counts as
    // missing.
    const fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status)) fail(path, "no such file");
    if (fs::is_directory(status)) fail(path, "is a folder, not a file");
    std::error_code why;
    auto bytes = toolkit::read_file(path, max_bytes, &why);
    if (bytes) return std::move(*bytes);
    // Only a size refusal gets its own wording; every other read error shows the system's message.
    if (why == std::errc::file_too_large) fail(path, "larger than " + std::to_string(max_bytes) + " bytes");
    fail(path, "cannot be read: " + why.message());
}

void write_output(const std::string& path, std::span<const std::uint8_t> bytes) {
    std::error_code why;
    if (toolkit::write_file_atomically(path, bytes, &why)) return;
    fail(path, "cannot be written: " + why.message());
}

void refuse_overwriting_inputs(const std::string& output, std::span<const std::string> inputs) {
    for (const std::string& input : inputs) {
        std::error_code ec;
        // When the output does not exist yet, equivalent gives false or sets an error, and either
        // way the check passes.
        if (fs::equivalent(output, input, ec) && !ec) fail(output, "is also an input (" + input + "); refusing to overwrite it");
    }
}

std::string lower_extension(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    // Each byte goes through unsigned char so that tolower never receives a negative value.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

std::string title_of(const std::string& path) { return fs::path(path).stem().string(); }

}  // namespace cli
