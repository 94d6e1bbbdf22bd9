// Moving and copying hot-folder entries: a link goes as the link, within a
// file system and across file systems, and never as a copy of its target.
#include "hotfolder/move_entry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "hotfolder/tests/hot_folder_test_support.h"

namespace {

namespace fs = std::filesystem;
using hotfolder_test::ScratchFolder;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// name also forms the /dev/shm folder name, so rows that use another file system each get their
// own folder.
struct EntryRow {
    const char* name;
    bool link;
    bool otherFileSystem;  // the target folder on /dev/shm
    bool copy;             // CopyEntry instead of MoveEntry
};

class MoveEntryTest : public ::testing::TestWithParam<EntryRow> {};

// The link points at a file kept under private/, so each row checks that the destination is the
// link itself with the same target path, and that the target still reads "secret".
TEST_P(MoveEntryTest, LinksStayLinks) {
    const EntryRow& row = GetParam();
    ScratchFolder hot("move_entry_hot");
    const std::string secret = hot.File("private/secret.txt", "secret");
    std::unique_ptr<ScratchFolder> other;
    std::string folder = hot.Folder("out");
    if (row.otherFileSystem) {
        struct stat shm {};
        struct stat here {};
        // The row is skipped unless /dev/shm exists, is writable and sits on a different device
        // from the scratch folder; otherwise it would only repeat a same-file-system row.
        if (::stat("/dev/shm", &shm) != 0 || ::stat(hot.Path().c_str(), &here) != 0 ||
            shm.st_dev == here.st_dev || ::access("/dev/shm", W_OK) != 0)
            GTEST_SKIP() << "no writable /dev/shm on another file system";
        folder = "/dev/shm/move_entry_" + std::to_string(::getpid()) + "_" + row.name;
        fs::create_directories(folder);
    }
    const std::string from = hot.At("entry.jpg");
    if (row.link) {
        ASSERT_EQ(::symlink(secret.c_str(), from.c_str()), 0);
    } else {
        hot.File("entry.jpg", "photo");
    }
    const std::string to = folder + "/entry.jpg";
    // A move is called without replace. A copy leaves the source in place and a move removes it,
    // which the next check tests with symlink_status so that a link is looked at itself and not
    // through its target.
    const int error = row.copy ? CopyEntry(from, to) : MoveEntry(from, to, false);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(fs::exists(fs::symlink_status(from)), row.copy);
    if (row.link) {
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(to)));
        EXPECT_EQ(fs::read_symlink(to).string(), secret);
    } else {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(to)));
        EXPECT_EQ(ReadAll(to), "photo");
    }
    EXPECT_EQ(ReadAll(secret), "secret");
    // Without replace an existing target is kept.
    if (!row.copy) {
        // A second move onto the now occupied destination must fail with EEXIST.
        hot.File("again.jpg", "again");
        EXPECT_EQ(MoveEntry(hot.At("again.jpg"), to, false), EEXIST);
    }
    // ScratchFolder removes only its own directory, so the /dev/shm folder is removed here.
    if (row.otherFileSystem) fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Rows, MoveEntryTest,
                         ::testing::Values(EntryRow{"FileMoved", false, false, false},
                                           EntryRow{"LinkMoved", true, false, false},
                                           EntryRow{"LinkMovedAcrossFileSystems", true, true, false},
                                           EntryRow{"FileMovedAcrossFileSystems", false, true, false},
                                           EntryRow{"LinkCopied", true, false, true},
                                           EntryRow{"LinkCopiedAcrossFileSystems", true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
