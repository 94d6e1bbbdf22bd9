// Names a file system refuses for their characters, told from a missing
// folder; and saving a file under a name only as agreed: a free name by
// the no-replace placement, an existing one only while it is still the file
// agreed to.
#include "platform/files/refused_name.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/file_services.h"
#include "platform/files/temporary_name.h"
#include "platform/tests/helpers/exfat_folder.h"

namespace {

namespace fs = std::filesystem;

class Scratch : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("platform_refused_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string At(const std::string& name) const { return (dir_ / name).string(); }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void Write(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::vector<std::string> Names(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    }
    static int Save(const std::string& path, const std::string& text, const platform::ExistingFile& agreed) {
        const char* stage = "";
        std::string why;
        return platform::SaveFileContents(path, reinterpret_cast<const unsigned char*>(text.data()),
                                          text.size(), agreed, stage, why);
    }

    fs::path dir_;
};

// Where the name is tried: a folder of the scratch disk (which takes every
// character but "/"), a folder of an exFAT volume (which refuses them), or
// a folder that is not there.
enum class Where { kScratch, kExfat, kMissing };

struct RefusedRow {
    const char* label;
    const char* name;
    int error;
    Where where;
    bool refused;
};

// One exFAT volume for the whole table.
class NameRefusedTable : public Scratch, public ::testing::WithParamInterface<RefusedRow> {
  protected:
    static void SetUpTestSuite() {
        volumeDir_ = fs::temp_directory_path() / ("platform_refused_volume_" + std::to_string(::getpid()));
        fs::create_directories(volumeDir_);
        volume_ = new ExfatFolder(volumeDir_.string());
    }
    static void TearDownTestSuite() {
        delete volume_;
        volume_ = nullptr;
        std::error_code ec;
        fs::remove_all(volumeDir_, ec);
    }
    static fs::path volumeDir_;
    static ExfatFolder* volume_;
};

fs::path NameRefusedTable::volumeDir_;
ExfatFolder* NameRefusedTable::volume_ = nullptr;

TEST_P(NameRefusedTable, OnlyWhenTheFileSystemRefusesTheCharacters) {
    const RefusedRow& row = GetParam();
    std::string folder = row.where == Where::kMissing ? At("gone") : dir_.string();
    if (row.where == Where::kExfat) {
        if (!volume_->Ready()) GTEST_SKIP() << volume_->Reason();
        folder = volume_->Path();
    }
    EXPECT_EQ(platform::NameRefused(folder + "/" + row.name, row.error), row.refused);
    // The probe that asked the file system is gone again.
    EXPECT_TRUE(Names(folder == At("gone") ? dir_.string() : folder).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, NameRefusedTable,
    ::testing::Values(RefusedRow{"QuestionMarkThroughFuse", "what?.jpg", ENOENT, Where::kExfat, true},
                      RefusedRow{"AngleBracketsThroughTheKernel", "a<b>.png", EINVAL, Where::kExfat, true},
                      RefusedRow{"EachCharacter", "\" * : \\ |.jpg", ENOENT, Where::kExfat, true},
                      RefusedRow{"ControlCharacter", "a\x01.jpg", EINVAL, Where::kExfat, true},
                      RefusedRow{"MissingFolder", "what?.jpg", ENOENT, Where::kMissing, false},
                      RefusedRow{"PlainNameInAMissingFolder", "what.jpg", ENOENT, Where::kMissing, false},
                      RefusedRow{"PlainName", "what.jpg", ENOENT, Where::kExfat, false},
                      RefusedRow{"OtherError", "what?.jpg", EACCES, Where::kExfat, false},
                      // The file system takes the name: the failure had
                      // another cause (a temporary file removed before its
                      // placement, a volume gone from under its mount point).
                      RefusedRow{"NameTheFileSystemTakes", "what?.jpg", ENOENT, Where::kScratch, false},
                      RefusedRow{"ControlCharacterTheFileSystemTakes", "a\x01.jpg", EINVAL, Where::kScratch,
                                 false}),
    [](const ::testing::TestParamInfo<RefusedRow>& info) { return std::string(info.param.label); });

TEST(RefusedNameText, NamesFolderNameAndCharacters) {
    const std::string text = platform::RefusedNameText("/media/stick/what?.jpg");
    EXPECT_EQ(
        text,
        "the file system of /media/stick does not take the name what?.jpg: it refuses the characters \" * "
        ": < > ? \\ | and control characters");
    EXPECT_TRUE(platform::IsRefusedNameText(text));
    EXPECT_FALSE(platform::IsRefusedNameText("cannot create /media/stick/what?.jpg"));
}

// On a real exFAT volume the name is refused and said as such; the same
// name in a folder of it that is not there is a missing folder.
TEST_F(Scratch, ExfatRefusesTheNameNotTheFolder) {
    ExfatFolder volume(dir_.string());
    if (!volume.Ready()) GTEST_SKIP() << volume.Reason();
    const std::string refused = volume.Path() + "/what?.jpg";
    int error = Save(refused, "photo", platform::ExistingFile());
    EXPECT_TRUE(error == ENOENT || error == EINVAL) << error;
    EXPECT_TRUE(platform::NameRefused(refused, error));
    const std::string missing = volume.Path() + "/gone/what?.jpg";
    error = Save(missing, "photo", platform::ExistingFile());
    EXPECT_EQ(error, ENOENT);
    EXPECT_FALSE(platform::NameRefused(missing, error));
    EXPECT_TRUE(Names(volume.Path()).empty());
}

// What stands under the name when the file is placed decides.
enum class Under { kNothing, kAnotherFile, kTheAgreedFile, kAgreedFileChanged, kAgreedFileGone };

struct PlaceRow {
    const char* label;
    Under under;
    int result;
    const char* content;   // under the name afterwards
    bool onExfat = false;  // a file system without an exchange
};

class SaveAsAgreed : public Scratch, public ::testing::WithParamInterface<PlaceRow> {};

TEST_P(SaveAsAgreed, ReplacesOnlyTheFileAgreedTo) {
    const PlaceRow& row = GetParam();
    std::unique_ptr<ExfatFolder> volume;
    std::string folder = dir_.string();
    if (row.onExfat) {
        volume = std::make_unique<ExfatFolder>(dir_.string());
        if (!volume->Ready()) GTEST_SKIP() << volume->Reason();
        folder = volume->Path();
    }
    const std::string path = folder + "/x.jpg";
    platform::ExistingFile agreed;
    switch (row.under) {
        case Under::kNothing:
            break;
        case Under::kAnotherFile:
            // Came under the free name after it was chosen.
            Write(path, "another writer's");
            break;
        case Under::kTheAgreedFile:
            Write(path, "agreed");
            agreed = platform::ExistingFileAt(path);
            break;
        case Under::kAgreedFileChanged: {
            Write(path, "agreed");
            agreed = platform::ExistingFileAt(path);
            // Another file put in its place under the same name.
            Write(folder + "/other", "another writer's");
            ASSERT_EQ(::rename((folder + "/other").c_str(), path.c_str()), 0);
            break;
        }
        case Under::kAgreedFileGone:
            Write(path, "agreed");
            agreed = platform::ExistingFileAt(path);
            ASSERT_EQ(::unlink(path.c_str()), 0);
            break;
    }
    EXPECT_EQ(Save(path, "saved", agreed), row.result);
    EXPECT_EQ(Read(path), row.content);
    // Nothing left beside it.
    EXPECT_EQ(Names(folder), std::vector<std::string>{"x.jpg"});
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SaveAsAgreed,
    ::testing::Values(PlaceRow{"FreeName", Under::kNothing, 0, "saved"},
                      PlaceRow{"TakenMeanwhile", Under::kAnotherFile, EEXIST, "another writer's"},
                      PlaceRow{"AgreedFileStillThere", Under::kTheAgreedFile, 0, "saved"},
                      PlaceRow{"AgreedFileReplacedMeanwhile", Under::kAgreedFileChanged, EEXIST,
                               "another writer's"},
                      PlaceRow{"AgreedFileGone", Under::kAgreedFileGone, 0, "saved"},
                      PlaceRow{"AgreedFileStillThereOnExfat", Under::kTheAgreedFile, 0, "saved", true},
                      PlaceRow{"AgreedFileReplacedMeanwhileOnExfat", Under::kAgreedFileChanged, EEXIST,
                               "another writer's", true},
                      PlaceRow{"AgreedFileGoneOnExfat", Under::kAgreedFileGone, 0, "saved", true}),
    [](const ::testing::TestParamInfo<PlaceRow>& info) { return std::string(info.param.label); });

// A save first clears the temporary files of its name that no writer holds
// (what a killed save left); one its writer holds stays.
TEST_F(Scratch, SaveClearsUnheldTemporariesOfItsName) {
    const std::string path = At("keep.jpg");
    const std::string left = platform::TemporaryPathBeside(path);
    Write(left, "a killed save's photo");
    const std::string held = platform::TemporaryPathBeside(path);
    Write(held, "a living save's photo");
    const int holder = ::open(held.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    EXPECT_EQ(Save(path, "saved", platform::ExistingFile()), 0);
    ::close(holder);
    EXPECT_FALSE(fs::exists(left));
    EXPECT_EQ(Read(held), "a living save's photo");
    EXPECT_EQ(Read(path), "saved");
}

}  // namespace
