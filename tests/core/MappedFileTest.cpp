#include "platform/core/MappedFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace tarvo;

namespace {

std::filesystem::path writeFile(const std::string& name, const std::string& bytes) {
    const auto path = std::filesystem::path(testing::TempDir()) / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

} // namespace

// A regular file is read whole, and so is one whose size says nothing; what cannot be read says why.
TEST(MappedFile, ReadsOrSaysWhy) {
    const std::string text = std::string("line one\n\0binary\xff tail", 22);
    const MappedFile regular(writeFile("mapped-file-regular", text).string());
    EXPECT_TRUE(regular.isOpen());
    EXPECT_EQ(regular.bytes(), text);

    const MappedFile empty(writeFile("mapped-file-empty", "").string());
    EXPECT_TRUE(empty.isOpen());
    EXPECT_TRUE(empty.bytes().empty());
    EXPECT_TRUE(empty.error().empty());

    // /proc's files say they are empty but are not: read to their end.
    const MappedFile proc("/proc/self/status");
    EXPECT_TRUE(proc.isOpen());
    EXPECT_NE(proc.bytes().find("Name:"), std::string_view::npos);

    const MappedFile missing((std::filesystem::path(testing::TempDir()) / "mapped-file-missing").string());
    EXPECT_FALSE(missing.isOpen());
    EXPECT_TRUE(missing.bytes().empty());
    EXPECT_NE(missing.error().find("cannot be opened"), std::string::npos) << missing.error();

    const MappedFile folder(testing::TempDir());
    EXPECT_FALSE(folder.isOpen());
    EXPECT_NE(folder.error().find("cannot be read"), std::string::npos) << folder.error();

    // A bound on the size: a file past it is not read, be its size declared or found on reading.
    EXPECT_EQ(MappedFile(writeFile("mapped-file-bounded", text).string(), text.size()).bytes(), text);
    const MappedFile larger(writeFile("mapped-file-larger", text).string(), text.size() - 1);
    EXPECT_FALSE(larger.isOpen());
    EXPECT_TRUE(larger.bytes().empty());
    EXPECT_NE(larger.error().find("is larger than 21 bytes"), std::string::npos) << larger.error();
    const MappedFile longProc("/proc/self/status", 16);
    EXPECT_FALSE(longProc.isOpen());
    EXPECT_NE(longProc.error().find("is larger than 16 bytes"), std::string::npos) << longProc.error();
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

// Whatever happens to the file once it was read (replaced by a rename as packages are updated, cut
// short or emptied in place, rewritten in place as `cp` over it does), the bytes stay as they were
// read: a mapping of a file cut short took the program down on its next read of a lost page.
TEST(MappedFile, KeepsWhatItReadWhenTheFileIsCutShortOrRewritten) {
    const std::string old(3 * 4096 + 100, 'o');
    const auto path = writeFile("mapped-file-changed", old);
    const MappedFile file(path.string());
    const auto touchEveryPage = [&] {
        unsigned sum = 0;
        for (const char c : file.bytes())
            sum += static_cast<unsigned char>(c);
        return sum;
    };
    const unsigned expected = touchEveryPage();

    std::filesystem::resize_file(path, 4096);
    EXPECT_EQ(touchEveryPage(), expected);
    std::filesystem::resize_file(path, 0);
    EXPECT_EQ(touchEveryPage(), expected);
    {
        // in place, same inode: what `cp` over an installed file does
        const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
        ASSERT_GE(fd, 0);
        const std::string zeros(old.size(), '\0');
        ASSERT_EQ(::write(fd, zeros.data(), zeros.size()), static_cast<ssize_t>(zeros.size()));
        ::close(fd);
    }
    EXPECT_EQ(touchEveryPage(), expected);
    const auto next = writeFile("mapped-file-replacement", "new contents");
    std::filesystem::rename(next, path);
    EXPECT_EQ(file.bytes(), old);
}
