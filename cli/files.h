#pragma once
// Reading inputs and writing outputs for the commands: every failure becomes a Failure
// naming the file, and outputs replace their target only once completely written.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/byte_reader.h"

namespace cli {

// The file's bytes; a Failure when it is missing, a folder, unreadable or larger than max_bytes.
std::vector<std::uint8_t> read_input(const std::string& path, std::size_t max_bytes = formats::max_file_bytes);

// Replaces `path` with `bytes` through a temporary file beside it; a Failure leaves an
// existing file as it was.
void write_output(const std::string& path, std::span<const std::uint8_t> bytes);

// A Failure when `output` names one of `inputs`, however it is spelled (links, "./", "..").
void refuse_overwriting_inputs(const std::string& output, std::span<const std::string> inputs);

// The extension with its dot, in lower case: "pic.PCX" gives ".pcx"; "" when there is none.
std::string lower_extension(const std::string& path);

// The file name without its folders and its extension: "out/hero.spr" gives "hero".
std::string title_of(const std::string& path);

}  // namespace cli
