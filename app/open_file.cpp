/*
 * Opens the file named at start-up. Its kind comes from the extension, matched against a table
 * ignoring case, or failing that from a sprite-file signature. A picture is refused when there is
 * no picture screen. Otherwise the bank or picture loader runs, and any status other than ok
 * becomes a one-line console reason followed by a refusal beep.
 */
#include "app/open_file.h"

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "app/editor.h"
#include "app/picture_screen.h"
#include "app/sprite_bank.h"
#include "formats/byte_reader.h"
#include "toolkit/file_io.h"
#include "toolkit/platform.h"

namespace app {

namespace {

struct FileKind {
    std::string_view extension;
    std::string_view name;
    bool bank;
    PictureFormat picture;
};

constexpr FileKind kinds[] = {
    {".spr", "sprite", true, PictureFormat::blk},     {".blk", "BLK", false, PictureFormat::blk},
    {".pak", "PAK", false, PictureFormat::pak},       {".pcx", "PCX", false, PictureFormat::pcx},
    {".cel", "CEL", false, PictureFormat::cel},       {".gif", "GIF", false, PictureFormat::gif},
};

// A file under another name is still a sprite file when it begins as one.
bool has_sprite_signature(const std::string& path) {
    // The signature must sit at bytes 2..14, exactly the 15 bytes read. A shorter file gives
    // false.
    constexpr std::string_view signature = " Sprite File ";
    const int fd = toolkit::open_for_reading(path);
    if (fd < 0) return false;
    char head[15] = {};
    const ssize_t got = ::read(fd, head, sizeof head);
    ::close(fd);
    return got == ssize_t(sizeof head) && std::string_view(head + 2, signature.size()) == signature;
}

// The extension wins even when the file does not exist; the loader then reports cannot_open.
std::optional<FileKind> kind_of(const std::string& path) {
    const std::string extension = std::filesystem::path(path).extension().string();
    for (const FileKind& kind : kinds)
        if (toolkit::same_ignoring_case(extension, kind.extension)) return kind;
    if (has_sprite_signature(path)) return kinds[0];
    return std::nullopt;
}

// The system's own words for why the file does not open, as the loaders open it; none
// when it opens.
std::optional<std::string> open_failure(const std::string& path) {
    std::error_code why;
    const int fd = toolkit::open_for_reading(path, &why);
    if (fd < 0) return why.message();
    ::close(fd);
    return std::nullopt;
}

std::string reason(formats::ReadStatus status, const FileKind& kind, const std::string& path) {
    switch (status) {
    case formats::ReadStatus::cannot_open:
        // A file that opens here but failed in the loader still gets a reason.
        return open_failure(path).value_or("cannot be read");
    case formats::ReadStatus::not_this_format:
        return "not a " + std::string(kind.name) + " file";
    case formats::ReadStatus::bad_size:
        return "its size is one no picture can have";
    case formats::ReadStatus::damaged:
        return "damaged: nothing in it could be used";
    case formats::ReadStatus::partial:
        return "damaged: only part of it could be read";
    case formats::ReadStatus::ok:
        break;
    }
    return {};
}

void report(const std::string& path, const std::string& why) {
    toolkit::platform().console_error("brimlo: " + path + ": " + why + "\n");
    beep_refusal();
}

}  // namespace

void open_file_at_start(const std::string& path) {
    const std::optional<FileKind> kind = kind_of(path);
    if (!kind) {
        // With no known kind, a file that cannot open reports the system's reason instead of the
        // list of formats.
        report(path, open_failure(path).value_or("not a file Brimlo opens (.spr, .blk, .pak, .pcx, .cel or .gif)"));
        return;
    }
    // Checked before loading, so nothing is read.
    if (!kind->bank && !editor().picture_screen) {
        report(path, "the editor was started without a picture screen");
        return;
    }
    const formats::ReadStatus status = kind->bank ? open_sprite_bank(path) : open_picture(kind->picture, path);
    if (status != formats::ReadStatus::ok) report(path, reason(status, *kind, path));
}

}  // namespace app
