#include "platform/system/FileUtilities.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvo {

namespace {
// Must be called right after the failing call, because strerror reads the current errno.
std::string errnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

// write may take fewer bytes than asked or be interrupted by a signal. The loop advances past what
// was written and retries on EINTR, so a short write is neither success nor failure. A size of
// zero returns true without writing.
bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}
} // namespace

// Falls through when HOME is unset or empty; an empty HOME would otherwise make every derived path
// relative to the current folder.
std::filesystem::path homeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home);
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir)
        return std::filesystem::path(pw->pw_dir);
    return std::filesystem::current_path();
}

// XDG_DATA_HOME must start with '/'. TARVO_DATA_HOME only has to be non-empty, and "tarvo" is not
// appended to it.
std::filesystem::path applicationDataDirectory() {
    if (const char* own = std::getenv("TARVO_DATA_HOME"); own && *own)
        return std::filesystem::path(own);
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return std::filesystem::path(xdg) / "tarvo";
    return homeDirectory() / ".local" / "share" / "tarvo";
}

std::optional<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& file, std::size_t maxBytes,
                                                       std::string* error, int* errorNumber) {
    // Cleared up front, so a failure that is not an errno failure (not regular, too large) leaves
    // 0.
    if (errorNumber)
        *errorNumber = 0;
    auto fail = [&](const std::string& message) -> std::optional<std::vector<std::uint8_t>> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    auto failErrno = [&](const std::string& what) {
        if (errorNumber)
            *errorNumber = errno;
        return fail(errnoText(what));
    };
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below as not regular.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return failErrno("cannot open " + file.string());
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail("not a regular file: " + file.string());
    }
    // Checked before any read, so an oversized file is refused without allocating; st_size also
    // sizes the reserve below.
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return fail("file too large: " + file.string());
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            auto result = failErrno("cannot read " + file.string());
            ::close(fd);
            return result;
        }
        if (n == 0)
            break;
        // Checked again per chunk because the file can grow after fstat. With maxBytes 100 and a
        // file that grew to 150 bytes, the first read returns 150, 0 + 150 > 100, and the call
        // fails as too large.
        if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
            ::close(fd);
            return fail("file too large: " + file.string());
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return bytes;
}

bool writeFileAtomically(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes,
                         std::string* error) {
    auto fail = [&](const std::string& message) {
        if (error)
            *error = message;
        return false;
    };
    // A bare name such as "settings.json" has no parent, so "." is used for both the existence
    // check and the final folder flush.
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    std::error_code ec;
    // Only a folder made here is set to 0700, and only the last one; missing parents made by
    // create_directories and a folder that already stood keep their modes.
    if (!std::filesystem::exists(folder, ec)) {
        std::filesystem::create_directories(folder, ec);
        if (ec)
            return fail("cannot create " + folder.string() + ": " + ec.message());
        ::chmod(folder.c_str(), 0700);
    }
    // mkstemp creates the file exclusively (O_EXCL) with mode 0600, so a name planted in advance,
    // symlink or not, is never written through, and concurrent writers never share a file.
    std::string pattern = file.string() + ".tmp-XXXXXX";
    // mkostemp replaces the six X's inside pattern's own buffer, so pattern then holds the real
    // temporary name. O_CLOEXEC keeps the descriptor out of child processes.
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(errnoText("cannot create a temporary file for " + file.string()));
    const std::filesystem::path temp = pattern;
    // The data is flushed before the rename so the new name never points at content still
    // unwritten; otherwise a crash could leave the file replaced but empty.
    if (!writeAll(fd, bytes.data(), bytes.size()) || ::fsync(fd) != 0) {
        std::string message = errnoText("cannot write " + temp.string());
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(message);
    }
    // close can report a delayed write error, so its failure also discards the temporary file.
    if (::close(fd) != 0) {
        std::string message = errnoText("cannot write " + temp.string());
        ::unlink(temp.c_str());
        return fail(message);
    }
    // Within one folder the rename swaps the content in a single step. On failure the temporary
    // file is unlinked so it is not left for the cleaner.
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        std::string message = errnoText("cannot replace " + file.string());
        ::unlink(temp.c_str());
        return fail(message);
    }
    // Flushes the folder so that the rename itself survives a crash. A folder that cannot be
    // opened is skipped, and the write still counts as done.
    if (int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void removeStaleTemporaryFiles(const std::filesystem::path& file) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    removeStaleTemporaryFiles(file, now.tv_sec);
}

// Ages are compared in whole seconds of the system's own 64-bit time: std::filesystem's clock counts
// nanoseconds in 64 bits and overflows past the year 2262 (and for files stamped that far).
void removeStaleTemporaryFiles(const std::filesystem::path& file, std::int64_t nowSeconds) {
    const std::string prefix = file.filename().string() + ".tmp";
    constexpr std::int64_t kStaleAfterSeconds = 60;
    std::error_code ec;
    // An unreadable folder or an iteration error ends the loop quietly, so cleanup is best effort.
    for (std::filesystem::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const bool ours = name == prefix || (name.size() == prefix.size() + 7 &&
                                             name.compare(0, prefix.size(), prefix) == 0 && name[prefix.size()] == '-');
        struct stat info {};
        // lstat rather than stat, so a symlink with a matching name is skipped, not followed, and
        // only regular files are removed.
        if (!ours || ::lstat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        // a file stamped in the future (a clock set back) is left alone
        const std::int64_t written = info.st_mtim.tv_sec;
        // Must be strictly older than 60 seconds: with now at 1000, a file written at 940 stays
        // and one written at 939 goes.
        if (written <= nowSeconds && nowSeconds - written > kStaleAfterSeconds) {
            std::error_code removeError;
            std::filesystem::remove(it->path(), removeError);
        }
    }
}

namespace {
// A folder the user named in one of the folder variables.
bool namedByTheUser(const std::filesystem::path& folder) {
    // equivalent compares the files themselves, so another spelling of the same folder, or a
    // symlink to it, still counts. A variable naming a path that does not exist never matches, and
    // its error is dropped.
    for (const char* variable : kFolderVariables) {
        const char* named = std::getenv(variable);
        std::error_code ec;
        if (named && *named && std::filesystem::equivalent(folder, named, ec))
            return true;
    }
    return false;
}

// Any path component exactly "tarvo" counts, wherever it sits: "/home/u/.cache/tarvo/tiles" does,
// "/home/u/tarvo-notes" does not.
bool insideOwnFolder(const std::filesystem::path& folder) {
    for (const auto& part : folder)
        if (part == "tarvo")
            return true;
    return false;
}
} // namespace

bool makePrivateFolder(const std::filesystem::path& folder, std::string* error) {
    // An empty path counts as success without touching the disk.
    if (folder.empty())
        return true;
    std::filesystem::path made;
    bool madeHere = false;
    // Tries mkdir on each growing prefix, one component at a time; EEXIST means that part stood
    // already. madeHere is overwritten on each pass, so at the end it tells only whether the last
    // component, folder itself, was made by this call.
    for (const auto& part : folder) {
        made /= part;
        madeHere = ::mkdir(made.c_str(), 0700) == 0;
        if (!madeHere && errno != EEXIST) {
            if (error)
                *error = errnoText("cannot make " + made.string());
            return false;
        }
    }
    struct stat info {};
    // stat follows symlinks, so a link to a folder is accepted; anything else standing at the path
    // fails here.
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        if (error)
            *error = folder.string() + " is not a folder";
        return false;
    }
    if (madeHere)
        return true; // made 0700 (less the umask's bits)
    // Only a folder of our own is narrowed: one the user named, or a shared one (sticky or writable by
    // others, like /tmp), keeps its mode.
    const bool shared = (info.st_mode & (S_ISVTX | S_IWOTH)) != 0;
    // A folder owned by the user, with mode 0755, under ~/.config/tarvo and not named in a
    // variable gives 0755 & 077 = 055, so it is narrowed. A folder already at 0700 gives 0, and
    // chmod is skipped.
    if (info.st_uid == ::geteuid() && !shared && (info.st_mode & 077) != 0 && insideOwnFolder(folder) &&
        !namedByTheUser(folder))
        ::chmod(folder.c_str(), 0700);
    return true;
}

std::filesystem::path setAsideAsCorrupt(const std::filesystem::path& file) {
    // Tries up to 20 names, ".corrupt" and then ".corrupt-2" to ".corrupt-20". When all are taken,
    // the file stays where it is and an empty path is returned.
    for (int n = 1; n <= 20; ++n) {
        std::filesystem::path aside = file;
        aside += n == 1 ? std::string(".corrupt") : ".corrupt-" + std::to_string(n);
        // Never over an earlier damaged copy: that one is kept too.
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
            return aside;
        // EINVAL or ENOSYS means the no-replace rename is unsupported; the plain rename runs only
        // when access finds nothing at the name. When the name exists, errno still holds EINVAL or
        // ENOSYS, so the loop moves on to the next name.
        if ((errno == EINVAL || errno == ENOSYS) && ::access(aside.c_str(), F_OK) != 0 &&
            ::rename(file.c_str(), aside.c_str()) == 0)
            return aside; // a file system without the no-replace rename
        // Any other error, such as a missing file or no permission, ends the search with an empty
        // path; EEXIST moves on to the next name.
        if (errno != EEXIST && errno != EINVAL && errno != ENOSYS)
            return {};
    }
    return {};
}

FileLock::FileLock(const std::filesystem::path& file) {
    // O_NOFOLLOW refuses a symlink at the lock path, and O_CREAT makes the lock file when missing.
    // On failure fd_ stays negative and isLocked reports false.
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0)
        return;
    // Blocks until no other descriptor holds the lock. A signal interrupting the wait retries,
    // while any other error leaves the object unlocked.
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
    }
}

FileLock::~FileLock() {
    if (fd_ >= 0)
        ::close(fd_); // closing releases the lock
}

} // namespace tarvo
