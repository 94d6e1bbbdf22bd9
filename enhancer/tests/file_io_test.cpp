// Whole-file reads and the crash-safe replacement of outputs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "file_io.h"
#include "testing/temp_file.h"

namespace {

namespace fs = std::filesystem;

class FileIoTest : public testing_support::TempFileTest {
  protected:
    FileIoTest() : TempFileTest("enhancer_file_io_", "out.jpg") {}
    // Names in the folder of `path_`, to see that no temporary file stays.
    std::vector<std::string> Names(const fs::path& folder) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        return names;
    }
};

TEST_F(FileIoTest, CreatesTheFoldersAndTheFile) {
    const std::string target = (dir_ / "a" / "b" / "out.jpg").string();
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(target, "new", 3, error)) << error;
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(ReadWholeFile(target, 100, bytes, error)) << error;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new");
    EXPECT_EQ(Names(dir_ / "a" / "b"), std::vector<std::string>{"out.jpg"});
}

TEST_F(FileIoTest, ReplacesAnExistingFileWithNewPermissions) {
    Write("old contents");
    ::chmod(path_.c_str(), 0600);
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path_, "new", 3, error)) << error;
    EXPECT_EQ(Read(), "new");
    struct stat info {};
    ASSERT_EQ(::stat(path_.c_str(), &info), 0);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
    EXPECT_EQ(Names(dir_), std::vector<std::string>{"out.jpg"});
}

TEST_F(FileIoTest, FailureKeepsTheExistingFileAndLeavesNoTemporary) {
    // A folder under the output's name cannot be replaced by a file.
    fs::create_directory(path_);
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(path_, "new", 3, error));
    EXPECT_NE(error.find("cannot rename"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(path_));
    EXPECT_EQ(Names(dir_), std::vector<std::string>{"out.jpg"});
}

TEST_F(FileIoTest, FolderThatCannotBeCreatedIsReported) {
    Write("a file where a folder should be");
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(path_ + "/x/out.jpg", "new", 3, error));
    EXPECT_NE(error.find("cannot create folder"), std::string::npos) << error;
}

TEST_F(FileIoTest, ReadRefusesLargerFilesAndFolders) {
    Write("12345");
    std::vector<unsigned char> bytes;
    std::string error;
    EXPECT_FALSE(ReadWholeFile(path_, 4, bytes, error));
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
    EXPECT_TRUE(ReadWholeFile(path_, 5, bytes, error)) << error;
    EXPECT_FALSE(ReadWholeFile(dir_.string(), 100, bytes, error));
}

// Sources are whatever lies in a hot folder: anything but a regular file is
// refused at once. Opening a FIFO that nobody writes would wait for ever.
TEST_F(FileIoTest, ReadRefusesWhatIsNotARegularFileWithoutWaiting) {
    Write("photo bytes");
    const std::string fifo = (dir_ / "x.jpg").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string fifoLink = (dir_ / "fifo-link.jpg").string();
    const std::string photoLink = (dir_ / "caf\xC3\xA9-link.jpg").string();
    fs::create_symlink(fifo, fifoLink);
    fs::create_symlink(path_, photoLink);
    struct Row {
        std::string path;
        bool readable;
    };
    for (const Row& row : {Row{fifo, false}, Row{fifoLink, false}, Row{"/dev/null", false},
                           Row{dir_.string(), false}, Row{photoLink, true}}) {
        SCOPED_TRACE(row.path);
        std::vector<unsigned char> bytes{1, 2, 3};
        std::string error;
        EXPECT_EQ(ReadWholeFile(row.path, 100, bytes, error), row.readable) << error;
        if (row.readable) {
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "photo bytes");
        } else {
            EXPECT_TRUE(bytes.empty());
            EXPECT_NE(error.find("not a regular file: " + row.path), std::string::npos) << error;
        }
    }
}

TEST_F(FileIoTest, SameFileFollowsLinksAndNeedsBothFiles) {
    Write("x");
    const std::string link = (dir_ / "link.jpg").string();
    fs::create_symlink(path_, link);
    EXPECT_TRUE(IsSameFile(path_, link));
    EXPECT_TRUE(IsSameFile(path_, (dir_ / "." / "out.jpg").string()));
    EXPECT_FALSE(IsSameFile(path_, (dir_ / "absent.jpg").string()));
}

}  // namespace
