#pragma once
// Saving pictures to the photo library: a PNG in the user's pictures folder, written to a
// temporary name and renamed into place (never over another file). The work runs on the thread
// pool; the completion comes later on the GUI thread.
#include "platform/system/AlertPresenter.h"
#include "platform/system/PlatformError.h"
#include <QImage>
#include <filesystem>
#include <functional>
#include <optional>

namespace tarvo {

// The folder cannot be made or written (the "access" domain); the message names the folder.
inline constexpr const char* kPhotoLibraryAccessErrorDomain = "tarvo.photolibrary.access";
// Any other failure (no picture, a full disk, an encoder error).
inline constexpr const char* kPhotoLibraryErrorDomain = "tarvo.photolibrary";

enum PhotoLibraryErrorCode : int {
    PhotoLibraryErrorAccessDenied = -3311, // access domain: the folder cannot be written
    PhotoLibraryErrorInvalidImage = 1,     // a null picture
    PhotoLibraryErrorWriteFailed = 2,      // writing or renaming failed
};

struct PhotoSaveResult {
    std::optional<PlatformError> error; // none: saved
    std::filesystem::path file;         // the saved file (empty on error)
};

class PhotoLibrary {
public:
    using Completion = std::function<void(const PhotoSaveResult& result)>;
    // Saves `image` (see the header comment); `completion` (may be empty) runs on the GUI thread.
    static void saveImageToPhotosAlbum(QImage image, Completion completion);
    // The same work, done now on the calling thread.
    static PhotoSaveResult saveImageNow(const QImage& image);
};

// The alert that tells the user a screenshot was not saved and why: the folder that cannot be
// written (the access domain, with what to do about it), a full disk, a folder that is a file, a
// picture that cannot be encoded. This desktop has no photo-library permission to send them to.
Alert screenshotFailureAlert(const PlatformError& error);

} // namespace tarvo
