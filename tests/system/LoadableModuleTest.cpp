// Modules come only from absolute folders, and files, of this user's or root's that nobody else may
// write: a library planted anywhere else never runs (its constructor would run as it loads, before
// its table could be refused).
#include "platform/system/LoadableModule.h"
#include "tests/system/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPlantedFile = "libtarvo_planted.so";

// Sets (or with nullopt removes) an environment variable while it lives.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name))
            previous_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedVariable() {
        if (previous_)
            ::setenv(name_, previous_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> previous_;
};

// The working folder changed while it lives.
class ScopedWorkingFolder {
public:
    explicit ScopedWorkingFolder(const fs::path& folder) : previous_(fs::current_path()) { fs::current_path(folder); }
    ~ScopedWorkingFolder() { fs::current_path(previous_); }

private:
    fs::path previous_;
};

TEST(LoadableModule, LoadsOnlyFromFoldersAndFilesNobodyElseMayWrite) {
    test::TempFolder root;
    const fs::path marker = root / "constructor-ran";
    const ScopedVariable markerVariable("TARVO_PLANTED_MARKER", marker.string());
    const auto plant = [&](const std::string& name, fs::perms folderMode, fs::perms fileMode) {
        const fs::path folder = root / name;
        fs::create_directory(folder);
        fs::copy_file(TARVO_PLANTED_MODULE, folder / kPlantedFile);
        fs::permissions(folder / kPlantedFile, fileMode);
        fs::permissions(folder, folderMode);
        return folder;
    };
    using P = fs::perms;
    // The only folder mode that passes in this test: the owner alone may write. Each refused
    // folder below either adds group write or uses P::all.
    const P ownerOnly = P::owner_all | P::group_read | P::group_exec | P::others_read | P::others_exec; // 0755
    const P readable = P::owner_read | P::owner_write | P::group_read | P::others_read;                 // 0644
    // "good" passes every placement check. It serves as the symbolic link's target and, at the
    // end, as the folder the library really loads from.
    const fs::path good = plant("good", ownerOnly, readable);
    const bool asRoot = ::geteuid() == 0; // only root can give a folder to another user
    const uid_t nobody = 65534;

    // folderVariable, when set, goes into the module-folder variable and nullopt unsets it. A
    // non-empty file is passed to setFile. A non-empty workingFolder is entered for the case. why
    // is a substring the error must contain.
    struct Case {
        const char* name;
        std::optional<std::string> folderVariable; // else the module's file is named with setFile
        fs::path file;
        const char* why;
        fs::path workingFolder = {};
    };
    // The sticky-bit case is refused like any other folder that others may write: the sticky bit
    // does not make it acceptable.
    std::vector<Case> cases = {
        {"a folder anyone may write", plant("open", P::all, readable).string(), {}, "can be written by others"},
        {"a folder its group may write",
         plant("group", ownerOnly | P::group_write, readable).string(),
         {},
         "can be written by others"},
        {"a shared folder with the sticky bit, as /tmp",
         plant("sticky", P::all | P::sticky_bit, readable).string(),
         {},
         "can be written by others"},
        {"a module file anyone may write",
         plant("open-file", ownerOnly, P::all).string(),
         {},
         "can be written by others"},
        {"a relative path", std::string("good"), {}, "is not an absolute path", root.path()},
        {"the working folder", std::string("."), {}, "is not an absolute path", good},
        {"a module file named with a relative path", std::nullopt, "good/libtarvo_planted.so",
         "is not an absolute path", root.path()},
        {"a module file named directly in a folder anyone may write", std::nullopt, root / "open" / kPlantedFile,
         "can be written by others"},
    };
    {
        // Swaps the copied file for a symbolic link to the accepted file in "good". The target
        // itself would pass, so the refusal can only come from the file being a link.
        const fs::path linked = plant("linked", ownerOnly, readable);
        fs::remove(linked / kPlantedFile);
        fs::create_symlink(good / kPlantedFile, linked / kPlantedFile);
        cases.push_back({"a module file that is a symbolic link", linked.string(), {}, "is a symbolic link"});
    }
    // Giving a folder or file to another uid needs chown, so these two cases exist only when
    // running as root. An ordinary user's run ends with the symbolic-link case.
    if (asRoot) {
        const fs::path others = plant("others", ownerOnly, readable);
        ASSERT_EQ(::chown(others.c_str(), nobody, nobody), 0);
        cases.push_back({"a folder of another user", others.string(), {}, "belongs to another user"});
        const fs::path othersFile = plant("others-file", ownerOnly, readable);
        ASSERT_EQ(::chown((othersFile / kPlantedFile).c_str(), nobody, nobody), 0);
        cases.push_back({"a module file of another user", othersFile.string(), {}, "belongs to another user"});
    }
    // Every case must return null, give the common prefix and the case's reason, and leave no
    // marker. The marker persists once written, so one load from a bad place also fails every
    // later case's last check.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An optional, so cases without a working folder keep the current one. emplace enters the
        // folder, and leaving the loop body returns to the previous one.
        std::optional<ScopedWorkingFolder> working;
        if (!c.workingFolder.empty())
            working.emplace(c.workingFolder);
        // A nullopt folderVariable unsets the variable, so the setFile cases cannot pick up a
        // folder left by an earlier case or the environment.
        const ScopedVariable folder(kModuleFolderVariable, c.folderVariable);
        LoadableModule module({kPlantedFile, "tarvo_planted_module", "The planted module", "planted module",
                               [](const void*) { return true; }});
        if (!c.file.empty())
            module.setFile(c.file);
        std::string error;
        // A refused load returns null and writes its reason into error.
        EXPECT_EQ(module.load(&error), nullptr);
        EXPECT_TRUE(error.starts_with("The planted module cannot be loaded: ")) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        EXPECT_FALSE(fs::exists(marker)) << "the planted library ran";
    }

    // The same library from a folder that is the user's alone loads (its constructor runs), and is
    // then refused for its table.
    const ScopedVariable folder(kModuleFolderVariable, good.string());
    // The same descriptor as in the loop, now with the folder variable naming "good", the test's
    // own working folder and no setFile.
    LoadableModule module({kPlantedFile, "tarvo_planted_module", "The planted module", "planted module",
                           [](const void*) { return true; }});
    std::string error;
    EXPECT_EQ(module.load(&error), nullptr);
    // The marker appears only because loading ran the library's constructor. This shows that the
    // marker's absence in the loop meant no load took place.
    EXPECT_TRUE(fs::exists(marker));
    // The message names the full path of the file that was loaded, rebuilt here from good and
    // kPlantedFile.
    EXPECT_NE(error.find((good / kPlantedFile).string() + " is not a planted module."), std::string::npos) << error;
}

} // namespace
} // namespace tarvo
