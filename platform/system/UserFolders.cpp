/*
 * Resolves the user folders the program writes into, each checked first against its environment
 * variable. fromEnvironment treats an unset and an empty variable alike as absent. standardFolder
 * asks QStandardPaths and falls back to a named folder under homeDirectory.
 */
#include "platform/system/UserFolders.h"
#include "platform/system/FileUtilities.h"
#include <QStandardPaths>
#include <cstdlib>

namespace tarvo {

namespace fs = std::filesystem;

namespace {
fs::path fromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    // An empty value counts as unset, so TARVO_PICTURES_DIR= falls back the same way an unset
    // variable does.
    return (value && *value) ? fs::path(value) : fs::path();
}

fs::path standardFolder(QStandardPaths::StandardLocation location, const char* fallback) {
    const QString path = QStandardPaths::writableLocation(location);
    if (!path.isEmpty())
        return fs::path(path.toStdString());
    // Used only when Qt reports no writable location.
    return homeDirectory() / fallback;
}
} // namespace

fs::path picturesDirectory() {
    const fs::path forced = fromEnvironment("TARVO_PICTURES_DIR");
    return forced.empty() ? standardFolder(QStandardPaths::PicturesLocation, "Pictures") : forced;
}

fs::path videosDirectory() {
    const fs::path forced = fromEnvironment("TARVO_VIDEOS_DIR");
    return forced.empty() ? standardFolder(QStandardPaths::MoviesLocation, "Videos") : forced;
}

fs::path recordingsWorkingDirectory() {
    if (const fs::path forced = fromEnvironment("TARVO_RECORDINGS_DIR"); !forced.empty())
        return forced;
    // TARVO_CACHE_HOME is taken as given, relative or not.
    if (const fs::path cache = fromEnvironment("TARVO_CACHE_HOME"); !cache.empty())
        return cache / "recordings";
    const fs::path cache = fromEnvironment("XDG_CACHE_HOME");
    // A relative or unset XDG_CACHE_HOME is ignored. For example, XDG_CACHE_HOME=cache gives
    // homeDirectory()/.cache/tarvo/recordings.
    return (cache.is_absolute() ? cache : homeDirectory() / ".cache") / "tarvo" / "recordings";
}

} // namespace tarvo
