// The user's private data (settings, the photo index, the tile cache, reminders) is kept owner-only:
// files 0600, the folders made for them 0700, also where the folder already stood open to others.
#include "platform/map/NetworkTileSource.h"
#include "platform/notifications/NotificationStore.h"
#include "platform/panorama/PanoramaIndex.h"
#include "platform/system/PreferenceStore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>

using namespace tarvo;
namespace fs = std::filesystem;

namespace {
unsigned modeOf(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}
} // namespace

TEST(PrivateDataModes, StoresAreOwnerOnlyInOwnerOnlyFolders) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& root)> use;
        std::vector<fs::path> folders; // relative to root, expected 0700
        std::vector<fs::path> files;   // expected 0600
    };
    const std::vector<Case> cases = {
        {"settings",
         [](const fs::path& root) {
             PreferenceStore store(root / "config/tarvo/preferences.plist");
             store.startWatchingForOutsideChanges();
             store.setString("k", "v");
         },
         {"config/tarvo"},
         {"config/tarvo/preferences.plist"}},
        {"panorama index",
         [](const fs::path& root) {
             fs::create_directories(root / "photos");
             PanoramaIndex index(root / "cache/tarvo/panoramas.sqlite");
             index.update(root / "photos");
         },
         {"cache/tarvo"},
         {"cache/tarvo/panoramas.sqlite"}},
        {"tile cache",
         [](const fs::path& root) {
             NetworkTileSource source(QStringLiteral("http://127.0.0.1:9/{z}/{x}/{y}.png"),
                                      QString::fromStdString((root / "cache/tarvo/tiles/local").string()));
         },
         {"cache/tarvo/tiles", "cache/tarvo/tiles/local"},
         {}},
        {"reminders",
         [](const fs::path& root) {
             std::string error;
             ASSERT_TRUE(NotificationStore::open(root / "data/tarvo/notifications.sqlite", &error)) << error;
         },
         {"data/tarvo"},
         {"data/tarvo/notifications.sqlite"}},
    };
    for (const bool folderStoodOpen : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (folderStoodOpen ? ", folder already 0755" : ""));
            QTemporaryDir dir;
            const fs::path root = dir.path().toStdString();
            if (folderStoodOpen)
                for (const fs::path& folder : c.folders) {
                    fs::create_directories(root / folder);
                    ::chmod((root / folder).c_str(), 0755);
                }
            c.use(root);
            for (const fs::path& folder : c.folders)
                EXPECT_EQ(modeOf(root / folder), 0700u) << folder;
            for (const fs::path& file : c.files)
                EXPECT_EQ(modeOf(root / file), 0600u) << file;
        }
    }
}

// A folder the user names in a folder variable is the user's, not ours: it keeps its mode (only what
// the program makes in it is narrowed), also where its name looks like ours.
TEST(PrivateDataModes, AFolderNamedByTheUserKeepsItsMode) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path root = dir.path().toStdString();
    const fs::path documents = root / "Documents", cache = root / "tarvo";
    for (const fs::path& folder : {documents, cache}) {
        fs::create_directories(folder);
        ::chmod(folder.c_str(), 0755);
    }
    ::setenv("TARVO_CONFIG_HOME", documents.c_str(), 1);
    ::setenv("TARVO_CACHE_HOME", cache.c_str(), 1);
    {
        PreferenceStore settings(PreferenceStore::configDirectory() / "preferences.plist");
        settings.startWatchingForOutsideChanges();
        settings.setString("k", "v");
        PanoramaIndex index(defaultPanoramaIndexFile());
        index.update(documents);
    }
    ::unsetenv("TARVO_CONFIG_HOME");
    ::unsetenv("TARVO_CACHE_HOME");
    EXPECT_EQ(modeOf(documents), 0755u);
    EXPECT_EQ(modeOf(cache), 0755u);
    EXPECT_EQ(modeOf(documents / "preferences.plist"), 0600u);
    EXPECT_EQ(modeOf(cache / "panoramas.sqlite"), 0600u);
}

// A shared folder (sticky and open to everyone, as /tmp is) that private data lands in directly
// keeps its mode: only folders of our own are narrowed.
TEST(PrivateDataModes, ASharedFolderKeepsItsMode) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path shared = fs::path(dir.path().toStdString()) / "shared";
    fs::create_directories(shared);
    ::chmod(shared.c_str(), 01777);
    PanoramaIndex index(shared / "panoramas.sqlite");
    index.update(shared);
    EXPECT_EQ(modeOf(shared), 0777u);
    EXPECT_EQ(modeOf(shared / "panoramas.sqlite"), 0600u);
}
