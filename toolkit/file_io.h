#pragma once
// Whole-file reads with a size cap, and writes that replace a file only once the new
// contents are completely on disk.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace toolkit {

// The file's bytes; none when it cannot be opened or read, or holds more than max_bytes.
std::optional<std::vector<std::uint8_t>> read_file(const std::string& path, std::size_t max_bytes);

// Writes the bytes to a temporary file beside `path`, then renames it over `path`.
// false on any failure; an existing file at `path` is then left as it was.
bool write_file_atomically(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace toolkit
