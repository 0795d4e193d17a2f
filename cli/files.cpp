#include "cli/files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "cli/failure.h"
#include "toolkit/file_io.h"

namespace cli {

namespace fs = std::filesystem;

std::vector<std::uint8_t> read_input(const std::string& path, std::size_t max_bytes) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status)) fail(path, "no such file");
    if (fs::is_directory(status)) fail(path, "is a folder, not a file");
    errno = 0;
    auto bytes = toolkit::read_file(path, max_bytes);
    if (bytes) return std::move(*bytes);
    const int error = errno;
    if (fs::is_regular_file(status) && fs::file_size(path, ec) > max_bytes)
        fail(path, "larger than " + std::to_string(max_bytes) + " bytes");
    fail(path, std::string("cannot be read") + (error ? ": " + std::string(std::strerror(error)) : ""));
}

void write_output(const std::string& path, std::span<const std::uint8_t> bytes) {
    errno = 0;
    if (toolkit::write_file_atomically(path, bytes)) return;
    const int error = errno;
    fail(path, std::string("cannot be written") + (error ? ": " + std::string(std::strerror(error)) : ""));
}

void refuse_overwriting_inputs(const std::string& output, std::span<const std::string> inputs) {
    for (const std::string& input : inputs) {
        std::error_code ec;
        if (fs::equivalent(output, input, ec) && !ec) fail(output, "is also an input (" + input + "); refusing to overwrite it");
    }
}

std::string lower_extension(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

std::string title_of(const std::string& path) { return fs::path(path).stem().string(); }

}  // namespace cli
