// An unsupported file with a name near the file system's limit is moved to
// a destination on another volume: the move copies through a temporary name
// beside the target, which must fit where the final name fits, also on a
// volume that reports a larger limit than it takes (as a USB stick does)
// and refuses hard links.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "hotfolder/tests/zirida_job_test_support.h"
#include "platform/tests/helpers/name_limit_folder.h"
#include "platform/tests/helpers/separate_volume.h"

namespace {

using namespace zirida_job_test;
namespace fs = std::filesystem;

struct LongNameRow {
    const char* label;
    bool link;         // the entry is a symbolic link, moved as the link itself
    bool reportsMore;  // the destination reports 1530 and takes 255 UTF-16 units
};

class UnsupportedMoveToAnotherVolume : public JobFixture,
                                       public ::testing::WithParamInterface<LongNameRow> {};

TEST_P(UnsupportedMoveToAnotherVolume, LongNameArrives) {
    // The destination folder becomes a file system of its own.
    std::unique_ptr<SeparateVolume> tmpfs;
    std::unique_ptr<NameLimitFolder> fuse;
    if (GetParam().reportsMore) {
        fuse = std::make_unique<NameLimitFolder>(scratch_.Folder("usb"));
        if (!fuse->Ready()) GTEST_SKIP() << fuse->Reason();
        destination = fuse->Path();
    } else {
        tmpfs = std::make_unique<SeparateVolume>(destination);
        if (!tmpfs->Ready()) GTEST_SKIP() << tmpfs->Reason();
    }
    const std::string name = std::string(246, 'n') + ".txt";
    ASSERT_EQ(name.size(), 250u);
    const std::string outside = scratch_.File("private/target.txt", "pointed at");
    std::string source = hot + "/" + name;
    if (GetParam().link) {
        ASSERT_EQ(::symlink(outside.c_str(), source.c_str()), 0);
    } else {
        source = scratch_.File("hot/" + name, "notes");
    }
    const std::string image = scratch_.File("hot/a.jpg", "p");
    auto job = FileJob({source, image}, "jpg", 0);
    job->Execute(0, 0, nullptr);

    EXPECT_EQ(EventTexts(5), "");
    const std::string target = destination + "/" + name;
    std::error_code ec;
    EXPECT_FALSE(fs::exists(fs::symlink_status(source, ec)));
    if (GetParam().link) {
        EXPECT_EQ(fs::read_symlink(target, ec).string(), outside);
    } else {
        EXPECT_EQ(ReadText(target), "notes");
    }
    EXPECT_TRUE(job->SourcesToOfferAgain().empty());
    EXPECT_EQ(ReadText(destination + "/a.jpg"), "enhanced:p");
    // Nothing but the two results is left in the destination.
    size_t entries = 0;
    for (auto it = fs::directory_iterator(destination, ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
        ++entries;
    EXPECT_EQ(entries, 2u);
}

INSTANTIATE_TEST_SUITE_P(Entries, UnsupportedMoveToAnotherVolume,
                         ::testing::Values(LongNameRow{"File", false, false},
                                           LongNameRow{"Link", true, false},
                                           LongNameRow{"FileToAUsbStickFolder", false, true}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
