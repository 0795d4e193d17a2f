/*
 * Resolves a data file name to the path to open. The name as given wins when it is a readable
 * regular file. Otherwise the first readable candidate is taken, in this order: beside the running
 * program, in ../share/brimlo next to it, then under BRIMLO_DATA_DIR.
 */
#include "app/data_files.h"

#include <unistd.h>

#include <array>
#include <filesystem>
#include <system_error>

namespace app {

namespace {

std::filesystem::path program_directory() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // When /proc/self/exe cannot be read, the directory is empty. The search loop then skips every
    // candidate, including the BRIMLO_DATA_DIR one.
    return ec ? std::filesystem::path{} : exe.parent_path();
}

bool is_readable_file(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec) && ::access(p.c_str(), R_OK) == 0;
}

}  // namespace

std::string find_data_file(const std::string& name) {
    if (is_readable_file(name)) return name;
    const std::filesystem::path program = program_directory();
    const std::array<std::filesystem::path, 3> places{
        program / name,
        program / ".." / "share" / "brimlo" / name,
        std::filesystem::path(BRIMLO_DATA_DIR) / name,
    };
    // Example: a program in /opt/x/bin looks in /opt/x/bin/name, then
    // /opt/x/bin/../share/brimlo/name.
    for (const auto& p : places)
        if (!program.empty() && is_readable_file(p)) return p.string();
    return name;
}

}  // namespace app
