#pragma once
// Runs the real brimlo-tool in a scratch folder of its own, and the small fixtures its
// tests share: banks, pictures and the bytes of files.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "formats/sprite_file.h"

namespace cli_test {

using Bytes = std::vector<std::uint8_t>;

struct ToolResult {
    int status = -1;
    std::string out;
    std::string error;
};

class ToolRun {
public:
    ToolRun();
    ~ToolRun();
    ToolRun(const ToolRun&) = delete;
    ToolRun& operator=(const ToolRun&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    std::string file(const std::string& name) const { return (dir_ / name).string(); }

    // Runs brimlo-tool (or `program`) with `arguments` in the scratch folder.
    ToolResult run(const std::vector<std::string>& arguments) const;
    // Runs any program with `arguments` in the scratch folder.
    ToolResult run_program(const std::string& program, const std::vector<std::string>& arguments) const;

private:
    std::filesystem::path dir_;
};

Bytes read_bytes(const std::filesystem::path& p);
void write_bytes(const std::filesystem::path& p, const Bytes& b);

// A Block whose pixels follow a pattern of `seed`, so that no two fixtures look alike.
toolkit::BlockPtr patterned_block(int width, int height, int seed);
// A palette in which every component differs from its neighbours, all 0..63.
toolkit::Palette patterned_palette();

}  // namespace cli_test
