/*
 * Moves files into media folders without ever replacing an existing file.
 * placeFileWithoutReplacing makes the folder, asks unusedFileName for a free name and tries a
 * no-replace rename. When the folder is on another file system, it first copies the source into a
 * hidden staging file beside the target and then renames that copy. The source is removed only
 * once the target exists. A fresh name is picked after every clash, because another writer may
 * take a name between the check and the rename. Errors come back as a message plus the system's
 * error code, through optional out-pointers.
 */
#include "platform/recording/MediaFolders.h"
#include "platform/system/FileUtilities.h"
#include <QDateTime>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace tarvo {

namespace fs = std::filesystem;

namespace {
// Either out-pointer may be null; the message joins `what` with the system's text for `number`.
void setError(std::string* error, int* errorNumber, const std::string& what, int number) {
    if (error)
        *error = what + ": " + std::strerror(number);
    if (errorNumber)
        *errorNumber = number;
}

// Copies `source` to `target` (made new, mode 0600 as the recordings are) and flushes it; false with errno set.
bool copyFileTo(const fs::path& source, const fs::path& target) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    // O_EXCL means the target must be new, so any file already under that name has to be removed
    // before calling.
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        // close may change errno, so the open error is kept across it for the caller.
        const int saved = errno;
        ::close(in);
        errno = saved;
        return false;
    }
    char buffer[1 << 16];
    bool ok = true;
    for (;;) {
        // Reads 64 KiB at a time; 0 means end of file, and a read cut short by a signal is
        // retried.
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        // write may take only part of the chunk, so this loops until all n bytes are out, retrying
        // after EINTR.
        for (ssize_t written = 0; written < n;) {
            const ssize_t w = ::write(out, buffer + written, static_cast<std::size_t>(n - written));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                ok = false;
                break;
            }
            written += w;
        }
        if (!ok)
            break;
    }
    // The copy is flushed to disk before the caller renames it into place.
    if (ok && ::fsync(out) != 0)
        ok = false;
    const int saved = errno;
    ::close(in);
    // A close error on the target fails the copy too, and is reported with close's errno.
    if (::close(out) != 0 && ok)
        return false;
    errno = saved;
    return ok;
}
// Moves `from` to `target` unless `target` exists: 0, or the system's error code.
int moveWithoutReplacing(const fs::path& from, const fs::path& target) {
    // RENAME_NOREPLACE makes the kernel refuse with EEXIST when `target` exists, with no gap
    // between a check and the rename.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL or ENOSYS mean the file system or kernel lacks the flag; other errors, such as EEXIST
    // or EXDEV, go straight back to the caller.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // a file system without the no-replace rename: a hard link refuses an existing name too
    if (::link(from.c_str(), target.c_str()) != 0)
        return errno;
    ::unlink(from.c_str());
    // Once linked, the file is reachable under the new name, so this reports success whatever the
    // unlink of the old name did.
    return 0;
}
} // namespace

fs::path unusedFileName(const fs::path& folder, const std::string& stem, const std::string& extension) {
    for (int n = 1;; ++n) {
        const std::string name = n == 1 ? stem + extension : stem + " " + std::to_string(n) + extension;
        std::error_code ec;
        // exists follows links, so a dangling symbolic link reads as absent; is_symlink catches
        // it, so its name is not reused.
        if (!fs::exists(folder / name, ec) && !fs::is_symlink(folder / name, ec))
            return folder / name;
    }
}

std::string mediaFileStem() {
    // Seconds are the finest unit, so two files made in the same second share a stem and differ
    // only by the number unusedFileName adds.
    return QDateTime::currentDateTime().toString(QStringLiteral("'Tarvo 'yyyy-MM-dd' at 'HH.mm.ss")).toStdString();
}

bool makeFolder(const fs::path& folder, std::string* error, int* errorNumber) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        setError(error, errorNumber, "Cannot make the folder " + folder.string(), ec.value());
        return false;
    }
    // create_directories also succeeds when the folder already exists; a file in its place is
    // caught here and reported as ENOTDIR.
    if (!fs::is_directory(folder, ec)) {
        setError(error, errorNumber, folder.string() + " is not a folder", ENOTDIR);
        return false;
    }
    return true;
}

fs::path placeFileWithoutReplacing(const fs::path& source, const fs::path& folder, const std::string& stem,
                                   const std::string& extension, std::string* error, int* errorNumber) {
    if (!makeFolder(folder, error, errorNumber))
        return {};
    fs::path staged; // a copy beside the target, when the file systems differ
    // After a cross-file-system failure, `from` switches to the staged copy, so later renames stay
    // within the folder.
    const fs::path* from = &source;
    // Each attempt picks a fresh name, since a name found free may be taken before the rename;
    // 1000 attempts bound the retries.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const fs::path target = unusedFileName(folder, stem, extension);
        const int e = moveWithoutReplacing(*from, target);
        if (e == 0) {
            // The original is removed only when a staged copy was renamed in; a plain rename has
            // already moved it.
            if (!staged.empty())
                ::unlink(source.c_str());
            return target;
        }
        if (e == EEXIST)
            continue; // taken meanwhile: the next name
        // The copy is made at most once: a second EXDEV, from the staged file, falls through to
        // the general failure.
        if (e == EXDEV && staged.empty()) {
            // another file system (or one without hard links): copy beside the target first
            staged = folder / ("." + stem + extension + ".partial");
            ::unlink(staged.c_str());
            if (!copyFileTo(source, staged)) {
                const int copyError = errno;
                ::unlink(staged.c_str());
                setError(error, errorNumber, "Cannot write into " + folder.string(), copyError);
                return {};
            }
            from = &staged;
            continue;
        }
        // Any other error ends the placement and removes the staged copy; `source` itself is
        // untouched.
        if (!staged.empty())
            ::unlink(staged.c_str());
        setError(error, errorNumber, "Cannot write into " + folder.string(), e);
        return {};
    }
    if (!staged.empty())
        ::unlink(staged.c_str());
    setError(error, errorNumber, "No free file name in " + folder.string(), EEXIST);
    return {};
}

} // namespace tarvo
