#pragma once
// Where kept work lives on disk: folders of files under $XDG_STATE_HOME/brimlo (by default
// ~/.local/state/brimlo). Every folder is written whole under a temporary name beside its
// place and only then renamed into it, so no folder is ever seen half-written.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct KeptFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// $XDG_STATE_HOME/brimlo/`kind` when XDG_STATE_HOME is an absolute path, else
// $HOME/.local/state/brimlo/`kind`; empty when no home folder is known.
std::filesystem::path state_folder(std::string_view kind);

// The local time as YYYYMMDD-HHMMSS, the name of a recovery folder.
std::string folder_stamp(std::time_t when);

// Writes `files` into a new folder of `parent` named `stamp` (stamp-2, stamp-3, ... when
// that exists), making `parent` as needed, readable by the user only. The new folder; none
// with `error` set when it could not be written, and then nothing is left behind.
std::optional<std::filesystem::path> write_new_folder(const std::filesystem::path& parent, const std::string& stamp,
                                                      std::span<const KeptFile> files, std::string& error);

// Makes `folder` hold exactly `files`, in one step: whoever looks finds the old folder
// whole or the new one whole. false with `error` set when it could not, the old one left.
bool replace_folder(const std::filesystem::path& folder, std::span<const KeptFile> files, std::string& error);

// Removes all but the `keep` newest of the folders of `parent` named by folder_stamp.
void keep_newest_folders(const std::filesystem::path& parent, std::size_t keep);

// The folder written last among the folders of `parents`; temporary ones are not counted.
std::optional<std::filesystem::path> newest_folder(std::span<const std::filesystem::path> parents);

}  // namespace app
