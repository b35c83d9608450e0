#pragma once
// The user's media folders: pictures (our photo library) and videos, as the XDG user directories
// name them. $TARVO_PICTURES_DIR and $TARVO_VIDEOS_DIR, when set, take their place (tests).
// Recordings are written first to a working folder: $TARVO_RECORDINGS_DIR, else
// $XDG_CACHE_HOME/tarvo/recordings (~/.cache/tarvo/recordings).
#include <filesystem>
#include <string>

namespace tarvo {

std::filesystem::path picturesDirectory();
std::filesystem::path videosDirectory();
std::filesystem::path recordingsWorkingDirectory();

// A name in `folder` that no file has yet: "<stem><extension>", else "<stem> 2<extension>", ...
std::filesystem::path unusedFileName(const std::filesystem::path& folder, const std::string& stem,
                                     const std::string& extension);

// "Tarvo 2026-12-13 at 16.47.13" for the local time now.
std::string mediaFileStem();

// Puts the file `source` into `folder` under the first unused name of `stem` and `extension`
// (never over another file) and removes `source`: a rename where both are on one file system,
// else a copy written and flushed beside the target first, then renamed. Returns the new path, or an empty path with
// `error` (and `errorNumber`, the system's error code) set; `source` is then left as it was.
std::filesystem::path placeFileWithoutReplacing(const std::filesystem::path& source,
                                                const std::filesystem::path& folder, const std::string& stem,
                                                const std::string& extension, std::string* error,
                                                int* errorNumber = nullptr);

// Makes `folder` (and its parents) when missing; false with `error` and `errorNumber` otherwise.
bool makeFolder(const std::filesystem::path& folder, std::string* error, int* errorNumber = nullptr);

} // namespace tarvo
