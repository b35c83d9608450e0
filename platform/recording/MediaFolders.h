#pragma once
// Files placed into the user's media folders (platform/system/UserFolders.h says which folders:
// pictures, videos, and the working folder where recordings are made first).
#include "platform/system/UserFolders.h"
#include <filesystem>
#include <string>

namespace tarvo {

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
