#include "app/recovery_folders.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace app {

namespace fs = std::filesystem;

namespace {

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    // Closes now, so that a failed close is seen.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

std::string failure(const fs::path& path) { return path.string() + ": " + std::strerror(errno); }

std::string home_folder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home == '/') return home;
    const passwd* user = ::getpwuid(::getuid());
    return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "";
}

// Makes the folders of `folder` that are missing, readable by the user only: the work
// kept there is theirs.
bool make_folders(const fs::path& folder, std::string& error) {
    fs::path built;
    for (const fs::path& part : folder) {
        built /= part;
        if (::mkdir(built.c_str(), 0700) != 0 && errno != EEXIST) {
            error = failure(built);
            return false;
        }
    }
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        error = folder.string() + ": not a folder";
        return false;
    }
    return true;
}

bool sync_folder(const fs::path& folder) {
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.get() >= 0 && ::fsync(fd.get()) == 0;
}

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes = bytes.subspan(std::size_t(written));
    }
    return true;
}

// Each file reaches the disk before the folder is renamed into place.
bool write_file(const fs::path& folder, const KeptFile& file, std::string& error) {
    const fs::path path = folder / file.name;
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd.get() < 0 || !write_all(fd.get(), file.bytes) || ::fsync(fd.get()) != 0 || !fd.close()) {
        error = failure(path);
        return false;
    }
    return true;
}

// A hidden folder of its own beside the place it is meant for, holding `files`; none with
// `error` set, nothing left behind.
std::optional<fs::path> write_temporary_folder(const fs::path& parent, std::span<const KeptFile> files,
                                               std::string& error) {
    if (!make_folders(parent, error)) return std::nullopt;
    std::string pattern = (parent / ".tmp-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        error = failure(parent);
        return std::nullopt;
    }
    const fs::path temporary = pattern;
    bool written = true;
    for (const KeptFile& file : files) written = written && write_file(temporary, file, error);
    if (written && !sync_folder(temporary)) {
        error = failure(temporary);
        written = false;
    }
    if (written) return temporary;
    std::error_code ignored;
    fs::remove_all(temporary, ignored);
    return std::nullopt;
}

bool is_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The order of a folder named by folder_stamp, with its count after a second folder of
// the same second; none for any other name.
struct StampOrder {
    std::string stamp;
    unsigned long count = 1;

    bool operator<(const StampOrder& other) const {
        return stamp != other.stamp ? stamp < other.stamp : count < other.count;
    }
};

std::optional<StampOrder> stamp_order(std::string_view name) {
    constexpr std::size_t stamp_length = 15;
    if (name.size() < stamp_length || !is_digits(name.substr(0, 8)) || name[8] != '-' ||
        !is_digits(name.substr(9, 6)))
        return std::nullopt;
    StampOrder order{std::string(name.substr(0, stamp_length))};
    if (name.size() == stamp_length) return order;
    const std::string_view count = name.substr(stamp_length + 1);
    if (name[stamp_length] != '-' || !is_digits(count) || count.size() > 9) return std::nullopt;
    order.count = std::stoul(std::string(count));
    return order;
}

// The folders in `parent`, the hidden (temporary) ones left out; none when it cannot be read.
std::vector<fs::path> folders_in(const fs::path& parent) {
    std::vector<fs::path> folders;
    std::error_code ec;
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code type_error;
        if (!it->path().filename().string().starts_with('.') && it->is_directory(type_error))
            folders.push_back(it->path());
    }
    return folders;
}

}  // namespace

fs::path state_folder(std::string_view kind) {
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is invalid and ignored, as the base-directory rules say.
    if (state != nullptr && *state == '/') return fs::path(state) / "brimlo" / kind;
    const std::string home = home_folder();
    if (home.empty()) return {};
    return fs::path(home) / ".local" / "state" / "brimlo" / kind;
}

std::string folder_stamp(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

std::optional<fs::path> write_new_folder(const fs::path& parent, const std::string& stamp,
                                         std::span<const KeptFile> files, std::string& error) {
    const std::optional<fs::path> temporary = write_temporary_folder(parent, files, error);
    if (!temporary) return std::nullopt;
    // rename() never replaces a folder that holds files, so a name taken meanwhile is safe.
    for (int count = 1; count < 1000; ++count) {
        const fs::path folder = parent / (count == 1 ? stamp : stamp + "-" + std::to_string(count));
        if (::rename(temporary->c_str(), folder.c_str()) == 0) {
            sync_folder(parent);
            return folder;
        }
        if (errno != EEXIST && errno != ENOTEMPTY && errno != ENOTDIR) break;
    }
    error = failure(parent / stamp);
    std::error_code ignored;
    fs::remove_all(*temporary, ignored);
    return std::nullopt;
}

bool replace_folder(const fs::path& folder, std::span<const KeptFile> files, std::string& error) {
    const fs::path parent = folder.parent_path();
    const std::optional<fs::path> temporary = write_temporary_folder(parent, files, error);
    if (!temporary) return false;
    std::error_code ignored;
    // The new folder and the old change places at once; the old one is then removed.
    int result = ::renameat2(AT_FDCWD, temporary->c_str(), AT_FDCWD, folder.c_str(), RENAME_EXCHANGE);
    if (result != 0 && errno == ENOENT) {
        result = ::rename(temporary->c_str(), folder.c_str());
    } else if (result != 0 && errno == EINVAL) {
        // A file system without the exchange: the old folder steps aside first.
        std::string aside = (parent / ".old-XXXXXX").string();
        result = ::mkdtemp(aside.data()) != nullptr && ::rename(folder.c_str(), aside.c_str()) == 0 ? 0 : -1;
        if (result == 0) result = ::rename(temporary->c_str(), folder.c_str());
        fs::remove_all(aside, ignored);
    }
    if (result != 0) error = failure(folder);
    fs::remove_all(*temporary, ignored);
    if (result == 0) sync_folder(parent);
    return result == 0;
}

void keep_newest_folders(const fs::path& parent, std::size_t keep) {
    std::vector<std::pair<StampOrder, fs::path>> folders;
    for (const fs::path& folder : folders_in(parent))
        if (const auto order = stamp_order(folder.filename().string())) folders.emplace_back(*order, folder);
    if (folders.size() <= keep) return;
    std::sort(folders.begin(), folders.end(), [](const auto& a, const auto& b) { return b.first < a.first; });
    std::error_code ignored;
    for (std::size_t i = keep; i < folders.size(); ++i) fs::remove_all(folders[i].second, ignored);
}

std::optional<fs::path> newest_folder(std::span<const fs::path> parents) {
    std::optional<std::pair<fs::file_time_type, fs::path>> newest;
    for (const fs::path& parent : parents)
        for (const fs::path& folder : folders_in(parent)) {
            std::error_code ec;
            const std::pair candidate{fs::last_write_time(folder, ec), folder};
            if (!ec && (!newest || *newest < candidate)) newest = candidate;
        }
    if (!newest) return std::nullopt;
    return newest->second;
}

}  // namespace app
