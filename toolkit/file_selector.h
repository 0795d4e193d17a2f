#pragma once
// The modal file selector: the subdirectories and the matching files of the current
// directory, scrolling, entering directories, choosing a row or typing a name, Cancel.
// It draws on the current Surface and leaves the screen as it is when it returns; the
// directory the user walked into stays current afterwards.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

// The attribute of a directory entry that is a directory; files have 0.
inline constexpr std::uint16_t directory_attribute = 16;
// The listing holds at most this many entries; further ones are not shown.
inline constexpr int max_listed_entries = 599;
// Rows of the list on screen.
inline constexpr int list_rows = 14;
// Room for a name in a row, in characters; longer names are cut on screen only.
inline constexpr std::size_t listed_name_length = 12;

struct DirEntry {
    std::string name;
    std::string size;  // the file size as decimal text
    std::uint16_t attribute = 0;
};

struct FileSelectorState {
    // Entries 1..n in the order found; entry 0 holds nothing, so the list's row r shows
    // entry list_top + r.
    std::vector<DirEntry> entries{DirEntry{}};
    std::int16_t entry_count = 1;  // n + 1
    std::int16_t list_top = 1;
    std::int16_t highlight_row = 0;
    // 1 after the user chose Cancel, 0 after any other outcome.
    std::int16_t file_select_cancelled = 0;
};

FileSelectorState& file_selector();
void reset_file_selector();

// Runs the dialog: the chosen or typed name, relative to the current directory at return;
// none on Cancel. A typed name is returned exactly as typed but for surrounding spaces (a
// blank field gives an empty name, which no open or create accepts); opening it finds a
// file whose name differs only in case (toolkit/file_io.h), a save never does.
std::optional<std::string> file_select(const char* title, const char* pattern);

// Lists the current directory: first every directory ("." and ".." among them), then every
// entry that matches `pattern`, each pass in the order the directory gives them. A
// directory that cannot be read lists "." and ".." only.
void read_directory(const char* pattern);

// A DOS wildcard: "*" any run of characters, "?" one character, letters without regard to
// case; a pattern ending in ".*" also takes names without a dot ("*.*" takes every name).
bool wildcard_match(std::string_view pattern, std::string_view name);

}  // namespace toolkit
