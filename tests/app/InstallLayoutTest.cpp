// `cmake --install` puts the program where a Linux desktop finds it.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

namespace tarvo {
namespace {

// Every string in the program that starts with the build folder, except names of source files: the
// sanitizer runtimes keep each compiled file's name as the compiler was given it (generated files live
// in the build folder), which names no folder the program reads from.
std::string buildFolderPathsOtherThanSources(const QByteArray& bytes) {
    const QByteArray folder = QByteArrayLiteral(TARVO_BUILD_DIR "/");
    std::string found;
    for (qsizetype at = bytes.indexOf(folder); at >= 0; at = bytes.indexOf(folder, at + 1)) {
        qsizetype end = at;
        while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] < 0x7f)
            ++end;
        const QByteArray path = bytes.mid(at, end - at);
        if (path.endsWith(".cpp") || path.endsWith(".h"))
            continue;
        found += path.toStdString() + "\n";
    }
    return found;
}

TEST(InstallLayout, ProgramDesktopEntryIconAndAutostartEntries) {
    QTemporaryDir prefix;
    QProcess install;
    install.start(QStringLiteral(TARVO_CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(TARVO_BUILD_DIR), QStringLiteral("--prefix"),
                   prefix.path(), QStringLiteral("--strip")});
    ASSERT_TRUE(install.waitForFinished(60000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

    const QDir root(prefix.path());
    EXPECT_TRUE(QFileInfo(root.filePath(QStringLiteral("bin/tarvo"))).isExecutable());
    // Its data beside it, and no folder of the build machine named in it (a data file could otherwise be
    // read from a build folder, say a temporary one, on a user's machine). Installed stripped, as a package
    // is: line tables name the folders the build compiled in.
    EXPECT_TRUE(QFile::exists(root.filePath(QStringLiteral("share/tarvo/timezones.bin"))));
    // the modules loaded on first use, where the installed program looks for them
    for (const char* module : {"libtarvo_video_encoder.so", "libtarvo_camera_capture.so", "libtarvo_map_tiles.so",
                               "libtarvo_panorama_tags.so"})
        EXPECT_TRUE(QFile::exists(root.filePath(QStringLiteral(TARVO_MODULE_INSTALL_DIR "/") + QLatin1String(module))))
            << module;
    QFile program(root.filePath(QStringLiteral("bin/tarvo")));
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    const QByteArray bytes = program.readAll();
    EXPECT_EQ(buildFolderPathsOtherThanSources(bytes), "") << "the program names its build folder";
    const QString entry = root.filePath(QStringLiteral("share/applications/tarvo.desktop"));
    ASSERT_TRUE(QFile::exists(entry));
    EXPECT_TRUE(QFile::exists(root.filePath(QStringLiteral("share/icons/hicolor/scalable/apps/tarvo.svg"))));
    const QString metainfo = root.filePath(QStringLiteral("share/metainfo/org.tarvo.Tarvo.metainfo.xml"));
    EXPECT_TRUE(QFile::exists(metainfo));

    QStringList entries = {entry};
    // Every other entry of assets/desktop/ starts something at login.
    const QDir source(QStringLiteral(TARVO_SOURCE_DIR_PATH "/assets/desktop"));
    for (const QString& name : source.entryList({QStringLiteral("*.desktop")}, QDir::Files)) {
        if (name == QLatin1String("tarvo.desktop"))
            continue;
        const QString autostart = root.filePath(QStringLiteral("etc/xdg/autostart/") + name);
        EXPECT_TRUE(QFile::exists(autostart)) << name.toStdString();
        EXPECT_FALSE(QFile::exists(root.filePath(QStringLiteral("share/applications/") + name))) << name.toStdString();
        entries << autostart;
    }
    // The installed metainfo and its desktop entry, validated together as the software centre reads them.
    const QString appstream = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
    if (!appstream.isEmpty()) {
        QProcess validate;
        validate.start(appstream, {QStringLiteral("validate-tree"), QStringLiteral("--no-net"), prefix.path()});
        ASSERT_TRUE(validate.waitForFinished(60000));
        EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
    }
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        return;
    for (const QString& file : entries) {
        QProcess validate;
        validate.start(validator, {file});
        ASSERT_TRUE(validate.waitForFinished(20000));
        EXPECT_EQ(validate.exitCode(), 0)
            << file.toStdString() << ": " << validate.readAllStandardOutput().toStdString();
    }
}

// What the modules load (FFmpeg, Qt Multimedia, Qt Network, exiv2, and what they bring) is not loaded
// with the program.
TEST(InstallLayout, TheProgramLoadsNoneOfTheLibrariesOfItsModules) {
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {QStringLiteral(TARVO_BINARY)});
    ASSERT_TRUE(ldd.waitForFinished(20000));
    ASSERT_EQ(ldd.exitCode(), 0);
    const QString libraries = QString::fromLocal8Bit(ldd.readAllStandardOutput());
    for (const char* library :
         {"libavcodec", "libavformat", "libswscale", "libQt6Multimedia", "libpulse", "libsndfile", "libFLAC",
          "libvorbis", "libopus", "libmpg123", "libQt6Network", "libproxy", "libkrb5", "libgssapi", "libexiv2"})
        EXPECT_FALSE(libraries.contains(QLatin1String(library))) << library;
}

} // namespace
} // namespace tarvo
