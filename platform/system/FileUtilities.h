#pragma once
// File helpers shared by the stores of this folder.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tarvo {

// The user's home folder ($HOME, else the password database, else the current folder).
std::filesystem::path homeDirectory();

// The application's data folder: $TARVO_DATA_HOME when set (used as is), else $XDG_DATA_HOME/tarvo
// (a relative XDG path is invalid and ignored), else ~/.local/share/tarvo.
std::filesystem::path applicationDataDirectory();

// The whole file, or nullopt (with `error`) when it cannot be read or is larger than `maxBytes`.
std::optional<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& file, std::size_t maxBytes,
                                                       std::string* error = nullptr);

// Replaces `file` with `bytes` so that a crash leaves either the old or the new content: the bytes
// go to "<file>.tmp" (mode 0600), are flushed to disk, and the temporary file is renamed over
// `file`; the folder (made with mode 0700 when missing) is flushed too. A temporary file left by
// an earlier crash is simply overwritten.
bool writeFileAtomically(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes,
                         std::string* error = nullptr);

} // namespace tarvo
