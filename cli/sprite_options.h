#pragma once
// Command-line readers shared by the commands that name bank slots and indices.
#include <CLI/CLI.hpp>

#include <optional>
#include <string>

namespace cli {

// Accepts "A-B" or "N" with slots 1..1000.
const CLI::Validator& slot_range_validator();

// "none" or an index 0..255.
const CLI::Validator& index_or_none_validator();
std::optional<int> index_or_none(const std::string& text);

}  // namespace cli
