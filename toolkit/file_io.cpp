#include "toolkit/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pthread.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string_view>
#include <utility>

namespace toolkit {

namespace {

class FileIoCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "brimlo file"; }
    std::string message(int) const override { return "not a regular file"; }
};

std::error_code errno_code(int error) { return {error, std::generic_category()}; }

bool fail(std::error_code& why, std::error_code reason) {
    why = reason;
    return false;
}

bool fail_with_errno(std::error_code& why) { return fail(why, errno_code(errno)); }

// Closes its descriptor when it goes; close() reports what closing found (an error of a
// delayed write shows only there on some file systems).
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
    Descriptor& operator=(Descriptor&&) = delete;

    int get() const { return fd_; }
    bool is_open() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }
    bool close(std::error_code& why) { return ::close(release()) == 0 || fail_with_errno(why); }

private:
    int fd_;
};

// Holds SIGTERM, SIGINT and SIGHUP back for its lifetime; one that arrives meanwhile is
// delivered when the old mask comes back. Files that must not outlive the process are
// created and removed inside one of these.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t ending;
        sigemptyset(&ending);
        for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&ending, signal);
        pthread_sigmask(SIG_BLOCK, &ending, &previous_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous_;
};

bool is_regular_file(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Up to and including the last "/"; empty for a bare name.
std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool is_regular(const struct stat& st, std::error_code& why) {
    if (S_ISREG(st.st_mode)) return true;
    return fail(why, S_ISDIR(st.st_mode) ? std::make_error_code(std::errc::is_a_directory) : not_a_regular_file());
}

// Opens only what a stat shows to be a regular file, and checks again on the open file in
// case the entry was swapped in between; O_NONBLOCK keeps even that case from waiting.
Descriptor open_regular_file(const std::string& path, std::error_code& why) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        fail_with_errno(why);
        return Descriptor();
    }
    if (!is_regular(st, why)) return Descriptor();
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.is_open() || ::fstat(fd.get(), &st) != 0) {
        fail_with_errno(why);
        return Descriptor();
    }
    return is_regular(st, why) ? std::move(fd) : Descriptor();
}

bool write_all(int fd, std::span<const std::uint8_t> bytes, std::error_code& why) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail_with_errno(why);
        if (n == 0) return fail(why, errno_code(EIO));
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads until the end or until more than max_bytes have come.
bool read_all(int fd, std::size_t max_bytes, std::vector<std::uint8_t>& bytes, std::error_code& why) {
    std::uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail_with_errno(why);
        if (n == 0) return true;
        if (bytes.size() + static_cast<std::size_t>(n) > max_bytes)
            return fail(why, std::make_error_code(std::errc::file_too_large));
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
}

bool sync(int fd, std::error_code& why) { return ::fsync(fd) == 0 || fail_with_errno(why); }

// The whole of `from` becomes the whole of `to`, on disk when this returns true.
bool copy_contents(int from, int to, std::error_code& why) {
    if (::lseek(from, 0, SEEK_SET) != 0 || ::lseek(to, 0, SEEK_SET) != 0) return fail_with_errno(why);
    std::uint8_t chunk[65536];
    off_t copied = 0;
    for (;;) {
        const ssize_t n = ::read(from, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail_with_errno(why);
        if (n == 0) break;
        if (!write_all(to, {chunk, static_cast<std::size_t>(n)}, why)) return false;
        copied += n;
    }
    return (::ftruncate(to, copied) == 0 || fail_with_errno(why)) && sync(to, why);
}

// A new file ".brimlo-" plus six random letters and digits in the folder of `target`,
// created exclusively: a short name, whatever the length of the target's.
Descriptor create_beside(const std::string& target, mode_t mode, std::string& name, std::error_code& why) {
    static constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6];
        if (::getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
            const auto seed = static_cast<unsigned long>(std::time(nullptr)) ^ static_cast<unsigned long>(::getpid());
            for (std::size_t i = 0; i < sizeof random; ++i)
                random[i] = static_cast<unsigned char>((seed >> (5 * i)) + static_cast<unsigned long>(attempt * 7 + i));
        }
        name = folder_of(target) + ".brimlo-";
        for (unsigned char r : random) name += letters[r % letters.size()];
        Descriptor fd(::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode));
        if (fd.is_open()) return fd;
        if (errno != EEXIST) {
            fail_with_errno(why);
            return Descriptor();
        }
    }
    fail(why, errno_code(EEXIST));
    return Descriptor();
}

// The file a chain of symbolic links ends at, or `path` itself when it is no link; a
// dangling link ends at the file a save creates.
std::optional<std::string> end_of_links(std::string path, std::error_code& why) {
    constexpr int max_hops = 40;
    for (int hop = 0; hop < max_hops; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        const std::filesystem::path to = std::filesystem::read_symlink(path, why);
        if (why) return std::nullopt;
        path = to.is_absolute() ? to.string() : folder_of(path) + to.string();
    }
    fail(why, std::make_error_code(std::errc::too_many_symbolic_link_levels));
    return std::nullopt;
}

// The old file's owner and group where the process may give them, and its permission
// bits; the set-id and sticky bits only together with the owner.
bool carry_over_attributes(int fd, const struct stat& old, std::error_code& why) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    struct stat now {};
    if (::fstat(fd, &now) != 0) return fail_with_errno(why);
    const mode_t kept = now.st_uid == old.st_uid ? 07777 : 0777;
    return ::fchmod(fd, old.st_mode & kept) == 0 || fail_with_errno(why);
}

// Makes a finished rename last through a power cut; a folder that cannot be opened for
// this (one that may be entered but not read) is left to the system.
void sync_folder_of(const std::string& target) {
    const std::string folder = folder_of(target);
    Descriptor fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.is_open()) ::fsync(fd.get());
}

// The new bytes go to a file of their own beside the target, which is renamed over it
// once they are on disk. `old` describes the file replaced; none for a new one, which gets
// the permissions an ordinary create would give it.
bool replace_through_temporary(const std::string& target, std::span<const std::uint8_t> bytes, const struct stat* old,
                               std::error_code& why) {
    const SignalsHeld held;
    std::string temporary;
    Descriptor fd = create_beside(target, old ? 0600 : 0666, temporary, why);
    if (!fd.is_open()) return false;
    bool ok = write_all(fd.get(), bytes, why) && (!old || carry_over_attributes(fd.get(), *old, why)) &&
              sync(fd.get(), why);
    ok = fd.close(why) && ok;
    if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) ok = fail_with_errno(why);
    if (!ok) ::unlink(temporary.c_str());
    if (ok) sync_folder_of(target);
    return ok;
}

// The bytes become the file's whole contents in place. Room is taken first, so a full
// disk fails before anything is overwritten where the file system allows it.
bool write_in_place(int fd, std::span<const std::uint8_t> bytes, std::error_code& why) {
    if (::lseek(fd, 0, SEEK_SET) != 0) return fail_with_errno(why);
    if (!bytes.empty() && ::fallocate(fd, 0, 0, static_cast<off_t>(bytes.size())) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS)
        return fail_with_errno(why);
    return write_all(fd, bytes, why) && (::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 || fail_with_errno(why)) &&
           sync(fd, why);
}

// Every hard link of the file sees the new bytes. The old contents wait in a file beside
// it until the new ones are on disk; when the write fails they are put back.
bool rewrite_in_place(const std::string& target, int writer, std::span<const std::uint8_t> bytes, std::error_code& why) {
    const Descriptor reader = open_regular_file(target, why);
    if (!reader.is_open()) return false;
    const SignalsHeld held;
    std::string aside_name;
    Descriptor aside = create_beside(target, 0600, aside_name, why);
    if (!aside.is_open()) return false;
    if (!copy_contents(reader.get(), aside.get(), why)) {
        ::unlink(aside_name.c_str());
        return false;
    }
    std::error_code restore_failure;
    const bool ok = write_in_place(writer, bytes, why);
    if (ok || copy_contents(aside.get(), writer, restore_failure)) ::unlink(aside_name.c_str());
    return ok;
}

bool save(const std::string& path, std::span<const std::uint8_t> bytes, std::error_code& why) {
    if (path.empty()) return fail(why, std::make_error_code(std::errc::no_such_file_or_directory));
    const std::optional<std::string> target = end_of_links(path, why);
    if (!target) return false;
    struct stat st {};
    if (::stat(target->c_str(), &st) != 0) {
        if (errno != ENOENT) return fail_with_errno(why);
        return replace_through_temporary(*target, bytes, nullptr, why);
    }
    if (!is_regular(st, why)) return false;
    // The permission the save needs is the one an ordinary open for writing checks: the
    // file's mode and ACLs, a read-only mount, an immutable flag.
    Descriptor writer(::open(target->c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!writer.is_open()) return fail_with_errno(why);
    if (::fstat(writer.get(), &st) != 0) return fail_with_errno(why);
    if (!is_regular(st, why)) return false;
    if (st.st_nlink > 1) return rewrite_in_place(*target, writer.get(), bytes, why);
    return writer.close(why) && replace_through_temporary(*target, bytes, &st, why);
}

}  // namespace

bool same_ignoring_case(std::string_view a, std::string_view b) {
    const auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

std::error_code not_a_regular_file() {
    static const FileIoCategory category;
    return {1, category};
}

std::string resolve_name_case(const std::string& name) {
    struct stat st {};
    if (name.empty() || ::lstat(name.c_str(), &st) == 0) return name;
    const std::string folder = folder_of(name);
    const std::string base = name.substr(folder.size());
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()), ::closedir);
    if (!dir) return name;
    while (const dirent* e = ::readdir(dir.get())) {
        const std::string candidate = folder + e->d_name;
        if (same_ignoring_case(e->d_name, base) && is_regular_file(candidate)) return candidate;
    }
    return name;
}

int open_for_reading(const std::string& path, std::error_code* why) {
    std::error_code error;
    Descriptor fd = open_regular_file(resolve_name_case(path), error);
    if (!fd.is_open() && why) *why = error;
    return fd.release();
}

std::optional<std::vector<std::uint8_t>> read_file(const std::string& path, std::size_t max_bytes,
                                                   std::error_code* why) {
    std::error_code error;
    Descriptor fd(open_for_reading(path, &error));
    std::vector<std::uint8_t> bytes;
    if (fd.is_open() && read_all(fd.get(), max_bytes, bytes, error)) return bytes;
    if (why) *why = error;
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> read_stream(const std::string& path, std::size_t max_bytes,
                                                     std::error_code* why) {
    std::error_code error;
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    std::vector<std::uint8_t> bytes;
    if (!fd.is_open()) {
        fail_with_errno(error);
    } else if (read_all(fd.get(), max_bytes, bytes, error)) {
        return bytes;
    }
    if (why) *why = error;
    return std::nullopt;
}

bool write_file_atomically(const std::string& path, std::span<const std::uint8_t> bytes, std::error_code* why) {
    std::error_code error;
    const bool ok = save(path, bytes, error);
    if (!ok && why) *why = error;
    return ok;
}

}  // namespace toolkit
