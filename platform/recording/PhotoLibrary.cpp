/*
 * Saves a picture as a PNG in the pictures folder. saveImageNow encodes it in memory and writes
 * and flushes it to a uniquely named hidden staging file in that folder. It then hands the file to
 * placeFileWithoutReplacing, which renames it under the first free timestamped name.
 * saveImageToPhotosAlbum runs the same work on the global thread pool and delivers the result on
 * the main thread. Failures become PlatformError values, with permission and read-only errors in
 * the access domain so the alert can name the folder to fix.
 */
#include "platform/recording/PhotoLibrary.h"
#include "platform/recording/MediaFolders.h"
#include "platform/system/MainThread.h"
#include <QBuffer>
#include <QThreadPool>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tarvo {

namespace fs = std::filesystem;

namespace {
// Permission refusals and a read-only file system count as access errors; anything else, such as a
// full disk, is a write failure.
bool isAccessError(int number) { return number == EACCES || number == EPERM || number == EROFS; }

// An access error names the folder that cannot be written, and why.
PhotoSaveResult failure(int number, const std::string& message, const fs::path& folder) {
    PhotoSaveResult result;
    if (isAccessError(number))
        result.error =
            PlatformError{kPhotoLibraryAccessErrorDomain, PhotoLibraryErrorAccessDenied,
                          "The folder " + folder.string() + " cannot be written (" + std::strerror(number) + ")."};
    else
        result.error = PlatformError{kPhotoLibraryErrorDomain, PhotoLibraryErrorWriteFailed, message};
    return result;
}

// Writes `bytes` to a new file and flushes it; 0 or the system's error code.
int writeNewFile(const fs::path& file, const QByteArray& bytes) {
    // O_EXCL turns an existing file into an EEXIST error instead of overwriting it; pictures get
    // mode 0644.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno;
    const char* data = bytes.constData();
    std::size_t left = static_cast<std::size_t>(bytes.size());
    int result = 0;
    // Loops over partial writes, retrying after EINTR, and stops at the first real error with its
    // errno.
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            result = errno;
            break;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    if (result == 0 && ::fsync(fd) != 0)
        result = errno;
    // A close error counts only when nothing failed before it, so the first error is the one
    // returned.
    if (::close(fd) != 0 && result == 0)
        result = errno;
    return result;
}
} // namespace

PhotoSaveResult PhotoLibrary::saveImageNow(const QImage& image) {
    if (image.isNull()) {
        PhotoSaveResult result;
        result.error =
            PlatformError{kPhotoLibraryErrorDomain, PhotoLibraryErrorInvalidImage, "There is no picture to save."};
        return result;
    }
    const fs::path folder = picturesDirectory();
    std::string message;
    int number = 0;
    // The folder is made first, so its failure is reported as such before any encoding work.
    if (!makeFolder(folder, &message, &number))
        return failure(number, message, folder);

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Encoding into memory means an encoder failure is found before anything is written to disk.
    if (!image.save(&buffer, "PNG")) {
        PhotoSaveResult result;
        result.error =
            PlatformError{kPhotoLibraryErrorDomain, PhotoLibraryErrorWriteFailed, "The picture could not be encoded."};
        return result;
    }

    const std::string stem = mediaFileStem();
    // saves may run side by side: each writes its own staging file
    static std::atomic<unsigned> serial = 0;
    const fs::path staging =
        folder / ("." + stem + ".png." + std::to_string(::getpid()) + "." + std::to_string(++serial) + ".tmp");
    ::unlink(staging.c_str());
    if (const int e = writeNewFile(staging, png)) {
        ::unlink(staging.c_str());
        return failure(e, "Cannot write into " + folder.string() + ": " + std::strerror(e), folder);
    }
    // Staging file and target share a folder, so this is normally a rename; the stem gives the
    // visible name, with " 2" and so on after a clash.
    const fs::path saved = placeFileWithoutReplacing(staging, folder, stem, ".png", &message, &number);
    if (saved.empty()) {
        ::unlink(staging.c_str());
        return failure(number, message, folder);
    }
    PhotoSaveResult result;
    result.file = saved;
    return result;
}

void PhotoLibrary::saveImageToPhotosAlbum(QImage image, Completion completion) {
    // The picture and completion are moved into the task; the result is moved again into a second
    // task posted to the main thread, which calls the completion if one is set.
    QThreadPool::globalInstance()->start([image = std::move(image), completion = std::move(completion)] {
        PhotoSaveResult result = saveImageNow(image);
        runOnMainThread([completion, result = std::move(result)] {
            if (completion)
                completion(result);
        });
    });
}

Alert screenshotFailureAlert(const PlatformError& error) {
    Alert alert;
    alert.title = "Screenshot Not Saved";
    alert.message = "The screenshot could not be saved. " + error.message;
    // Only access errors get the hint about permissions or another pictures folder.
    if (error.domain == kPhotoLibraryAccessErrorDomain)
        *alert.message += " Allow writing there, or choose another folder for pictures (TARVO_PICTURES_DIR).";
    alert.addAction("Okay", AlertActionStyle::Cancel);
    return alert;
}

} // namespace tarvo
