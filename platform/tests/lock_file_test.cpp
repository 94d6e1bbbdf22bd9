// Lock files: exclusive claims, the content, removal on release and the
// take-over of a file whose holder has gone.
#include "platform/lockfile/lock_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

class LockFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("platform_lock_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / "item.jpg.lock").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Content() const {
        std::ifstream in(path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path dir_;
    std::string path_;
};

TEST_F(LockFileTest, SecondClaimantIsRefusedUntilRelease) {
    platform::LockFile first;
    platform::LockFile second;
    ASSERT_TRUE(first.Acquire(path_, "one"));
    EXPECT_TRUE(first.ContentWritten());
    EXPECT_EQ(Content(), "one");
    EXPECT_FALSE(second.Acquire(path_, "two"));
    EXPECT_EQ(second.ErrorNumber(), EWOULDBLOCK);
    EXPECT_FALSE(second.IsHeld());
    EXPECT_EQ(Content(), "one");
    first.Release();
    EXPECT_FALSE(std::filesystem::exists(path_));
    EXPECT_TRUE(second.Acquire(path_, "two"));
    EXPECT_EQ(Content(), "two");
}

TEST_F(LockFileTest, DestructionRemovesTheFile) {
    {
        platform::LockFile lock;
        ASSERT_TRUE(lock.Acquire(path_, ""));
        EXPECT_TRUE(std::filesystem::exists(path_));
    }
    EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(LockFileTest, HolderRefusesASecondAcquire) {
    platform::LockFile lock;
    ASSERT_TRUE(lock.Acquire(path_, ""));
    EXPECT_FALSE(lock.Acquire(path_, ""));
    EXPECT_EQ(lock.ErrorNumber(), EBUSY);
    EXPECT_TRUE(lock.IsHeld());
}

// A file left behind without lock (its holder ended without removing it) is
// taken over, and the new content replaces the old, longer one.
TEST_F(LockFileTest, StaleFileIsTakenOver) {
    std::ofstream(path_) << "left behind by an ended process";
    platform::LockFile lock;
    ASSERT_TRUE(lock.Acquire(path_, "new"));
    EXPECT_EQ(Content(), "new");
}

// A process that dies while holding the lock leaves the file; the kernel has
// dropped its lock, so the next claimant gets it.
TEST_F(LockFileTest, LockOfAnEndedProcessIsTakenOver) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        platform::LockFile lock;
        ::_exit(lock.Acquire(path_, "child") ? 0 : 1);  // no destructor runs
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(std::filesystem::exists(path_));
    platform::LockFile lock;
    EXPECT_TRUE(lock.Acquire(path_, "parent"));
}

TEST_F(LockFileTest, MissingFolderIsReported) {
    platform::LockFile lock;
    EXPECT_FALSE(lock.Acquire((dir_ / "missing" / "x.lock").string(), ""));
    EXPECT_EQ(lock.ErrorNumber(), ENOENT);
}

TEST(HostNameLockContent, Is32BytesNulTerminated) {
    const std::string field = platform::HostNameLockContent();
    ASSERT_EQ(field.size(), 32u);
    EXPECT_EQ(field[31], '\0');
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    EXPECT_EQ(std::string(field.c_str()), std::string(name).substr(0, 31));
}

}  // namespace
