#include "platform/core/MappedFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace tarvo;

namespace {

std::filesystem::path writeFile(const std::string& name, const std::string& bytes) {
    const auto path = std::filesystem::path(testing::TempDir()) / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

} // namespace

// A regular file is mapped; what cannot be mapped is read; what cannot be read says why.
TEST(MappedFile, MapsReadsOrSaysWhy) {
    const std::string text = std::string("line one\n\0binary\xff tail", 22);
    const MappedFile regular(writeFile("mapped-file-regular", text).string());
    EXPECT_TRUE(regular.isOpen());
    EXPECT_TRUE(regular.isMapped());
    EXPECT_EQ(regular.bytes(), text);

    const MappedFile empty(writeFile("mapped-file-empty", "").string());
    EXPECT_TRUE(empty.isOpen());
    EXPECT_TRUE(empty.bytes().empty());
    EXPECT_TRUE(empty.error().empty());

    // /proc's files say they are empty but are not: read to their end.
    const MappedFile proc("/proc/self/status");
    EXPECT_TRUE(proc.isOpen());
    EXPECT_FALSE(proc.isMapped());
    EXPECT_NE(proc.bytes().find("Name:"), std::string_view::npos);

    const MappedFile missing((std::filesystem::path(testing::TempDir()) / "mapped-file-missing").string());
    EXPECT_FALSE(missing.isOpen());
    EXPECT_TRUE(missing.bytes().empty());
    EXPECT_NE(missing.error().find("cannot be opened"), std::string::npos) << missing.error();

    const MappedFile folder(testing::TempDir());
    EXPECT_FALSE(folder.isOpen());
    EXPECT_NE(folder.error().find("cannot be read"), std::string::npos) << folder.error();
}

// The bytes go with the object when it moves, mapped or read (a short read file lives inside it).
TEST(MappedFile, BytesMoveWithTheObject) {
    const std::string text = "a mapped file's bytes";
    MappedFile mapped(writeFile("mapped-file-moved", text).string());
    MappedFile moved(std::move(mapped));
    EXPECT_EQ(moved.bytes(), text);
    EXPECT_TRUE(mapped.bytes().empty());

    MappedFile proc("/proc/self/comm");
    const std::string before(proc.bytes());
    MappedFile assigned;
    assigned = std::move(proc);
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(assigned.bytes(), before);
}

// A file replaced by renaming a new one over it (as packages are updated) leaves the mapping intact.
TEST(MappedFile, KeepsTheOldBytesWhenTheFileIsReplaced) {
    const auto path = writeFile("mapped-file-replaced", "old contents");
    const MappedFile file(path.string());
    const auto next = writeFile("mapped-file-replacement", "new contents, longer than the old");
    std::filesystem::rename(next, path);
    EXPECT_EQ(file.bytes(), "old contents");
}
