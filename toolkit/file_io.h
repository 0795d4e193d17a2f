#pragma once
// Opening files for reading without ever waiting, whole-file reads with a size cap, and
// saves that replace a file only once the new contents are completely on disk.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace toolkit {

// The reason given for a path that names something other than a regular file (a FIFO, a
// device, a socket); a directory gives std::errc::is_a_directory instead.
std::error_code not_a_regular_file();

// Whether two names are the same but for the case of ASCII letters.
bool same_ignoring_case(std::string_view a, std::string_view b);

// `name` when an entry of that name exists; otherwise the first regular file of its
// directory whose name differs from it only in the case of letters; otherwise `name`.
// Only opening looks names up this way: a save uses the name exactly as given.
std::string resolve_name_case(const std::string& name);

// A descriptor open for reading on the regular file `path`, found as resolve_name_case
// finds it; -1 otherwise, with the reason in `why`. Never blocks: a FIFO, a device, a
// socket or a directory is refused without being waited on.
int open_for_reading(const std::string& path, std::error_code* why = nullptr);

// The file's bytes, opened as open_for_reading does; none when it cannot be opened or
// read, or holds more than max_bytes, with the reason in `why`.
std::optional<std::vector<std::uint8_t>> read_file(const std::string& path, std::size_t max_bytes,
                                                   std::error_code* why = nullptr);

// The bytes of `path` read to its end, for input named to the program itself (a script):
// the name is taken exactly as given, and a pipe or FIFO is read as any command-line
// program reads its input, waiting for the writer. None for a directory, a file that
// cannot be read or more than max_bytes, with the reason in `why`.
std::optional<std::vector<std::uint8_t>> read_stream(const std::string& path, std::size_t max_bytes,
                                                     std::error_code* why = nullptr);

// Saves the bytes as `path`. false on any failure, with the reason in `why`; the file at
// `path` is then exactly as it was. What the save keeps:
// - a file the process may not open for writing (write-protected, on a read-only mount)
//   is refused, as opening it for writing would be, even where its folder is writable;
// - a symbolic link stays a link: the file it points to receives the bytes;
// - the old file's permission bits carry over, and its owner and group where the process
//   may set them;
// - a file with several hard links is rewritten in place, so that every name sees the new
//   bytes; its old contents wait in a file beside it until the new ones are on disk (if
//   even putting them back fails, that file is left, holding them);
// - anything else is written to a file of a short name of its own in the same folder and
//   renamed over the old one.
// SIGTERM, SIGINT and SIGHUP are held back while such a file exists, so a signal ends the
// process only once it is gone.
bool write_file_atomically(const std::string& path, std::span<const std::uint8_t> bytes,
                           std::error_code* why = nullptr);

}  // namespace toolkit
