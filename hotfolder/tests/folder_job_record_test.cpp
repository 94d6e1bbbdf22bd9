// The folder job's record: what is written is read back, names and causes
// of any bytes included; anything else under its name is refused with its
// cause, and a record is read only within its limits.
#include "hotfolder/folder_job_record.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "hotfolder/tests/hot_folder_test_support.h"

namespace {

using hotfolder_test::ScratchFolder;

KeptFileRecord Kept(const std::string& name, const std::string& cause) {
    KeptFileRecord kept;
    kept.name = name;
    kept.cause = cause;
    kept.sha256 = std::string(64, 'a');
    kept.size = 12345;
    kept.inode = 987654321;
    kept.modifiedSec = 1700000000;
    kept.modifiedNsec = 123456789;
    return kept;
}

TEST(FolderJobRecordTest, WhatIsWrittenIsReadBack) {
    ScratchFolder dir("record_roundtrip");
    FolderJobRecord record;
    record.folderName = "Album 100% ready";
    record.delivered = true;
    record.triggerSha256 = std::string(64, 'b');
    record.kept = {Kept("x|y.jpg", "the list cannot take its name"),
                   Kept("line\nbreak\t.jpg", "the enhancer died on it twice (signal 9)"),
                   Kept("sub/what?.jpg", ""), Kept(std::string("\x01\x7F\xFF=%", 5), "a cause: 100%")};
    record.kept[2].sha256.clear();
    ASSERT_EQ(WriteFolderJobRecord(dir.Path(), record), 0);
    FolderJobRecord read;
    std::string why;
    ASSERT_EQ(ReadFolderJobRecord(dir.Path(), read, why), 0) << why;
    EXPECT_EQ(read.folderName, record.folderName);
    EXPECT_TRUE(read.delivered);
    EXPECT_EQ(read.triggerSha256, record.triggerSha256);
    ASSERT_EQ(read.kept.size(), record.kept.size());
    for (size_t i = 0; i < read.kept.size(); ++i) {
        EXPECT_EQ(read.kept[i].name, record.kept[i].name) << i;
        EXPECT_EQ(read.kept[i].cause, record.kept[i].cause) << i;
        EXPECT_EQ(read.kept[i].sha256, record.kept[i].sha256) << i;
        EXPECT_EQ(read.kept[i].size, record.kept[i].size) << i;
        EXPECT_EQ(read.kept[i].inode, record.kept[i].inode) << i;
        EXPECT_EQ(read.kept[i].modifiedSec, record.kept[i].modifiedSec) << i;
        EXPECT_EQ(read.kept[i].modifiedNsec, record.kept[i].modifiedNsec) << i;
    }
    // A record as short as it can be: begun, nothing else.
    ASSERT_EQ(WriteFolderJobRecord(dir.Path(), FolderJobRecord()), 0);
    ASSERT_EQ(ReadFolderJobRecord(dir.Path(), read, why), 0) << why;
    EXPECT_FALSE(read.delivered);
    EXPECT_TRUE(read.kept.empty());
}

// A record names at most its limit of kept files, and what is written is
// never more than a reader takes.
TEST(FolderJobRecordTest, KeepsWithinItsLimits) {
    ScratchFolder dir("record_limit");
    std::string text = "zirida folder job 1\n";
    for (size_t i = 0; i < kMaxKeptFilesInRecord + 5; ++i)
        text += "kept 1 2 3 4 - =" + std::to_string(i) + " =c\n";
    std::ofstream(FolderJobRecordPath(dir.Path()), std::ios::binary) << text;
    FolderJobRecord read;
    std::string why;
    ASSERT_EQ(ReadFolderJobRecord(dir.Path(), read, why), 0) << why;
    EXPECT_EQ(read.kept.size(), kMaxKeptFilesInRecord);

    FolderJobRecord record;
    for (size_t i = 0; i < kMaxKeptFilesInRecord; ++i)
        record.kept.push_back(Kept(std::string(200, 'n') + std::to_string(i), std::string(2000, 'c')));
    ASSERT_EQ(WriteFolderJobRecord(dir.Path(), record), 0);
    EXPECT_LE(std::filesystem::file_size(FolderJobRecordPath(dir.Path())), kMaxFolderJobRecordBytes);
    ASSERT_EQ(ReadFolderJobRecord(dir.Path(), read, why), 0) << why;
    EXPECT_GT(read.kept.size(), 0u);
}

// Something under the record's name that is no record.
struct DamagedRow {
    const char* name;
    // Puts it at path.
    void (*put)(const std::string& path);
    int error;
};

class DamagedRecordTest : public ::testing::TestWithParam<DamagedRow> {};

TEST_P(DamagedRecordTest, IsRefusedWithItsCause) {
    ScratchFolder dir("record_damaged");
    GetParam().put(FolderJobRecordPath(dir.Path()));
    FolderJobRecord read;
    std::string why;
    EXPECT_EQ(ReadFolderJobRecord(dir.Path(), read, why), GetParam().error);
    if (GetParam().error != ENOENT) {
        EXPECT_FALSE(why.empty());
    }
    EXPECT_FALSE(read.delivered);
    EXPECT_TRUE(read.kept.empty());
}

void Text(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

INSTANTIATE_TEST_SUITE_P(
    Rows, DamagedRecordTest,
    ::testing::Values(
        DamagedRow{"Missing", [](const std::string&) {}, ENOENT},
        DamagedRow{"AnotherFile", [](const std::string& path) { Text(path, "my notes\n"); }, EINVAL},
        DamagedRow{"Empty", [](const std::string& path) { Text(path, ""); }, EINVAL},
        DamagedRow{
            "UnknownLine",
            [](const std::string& path) { Text(path, "zirida folder job 1\ndelivered\nremove all\n"); },
            EINVAL},
        DamagedRow{"KeptLineCutShort",
                   [](const std::string& path) { Text(path, "zirida folder job 1\nkept 1 2 3\n"); }, EINVAL},
        DamagedRow{"TriggerNotADigest",
                   [](const std::string& path) { Text(path, "zirida folder job 1\ntrigger 1234\n"); },
                   EINVAL},
        DamagedRow{"BrokenEscape",
                   [](const std::string& path) { Text(path, "zirida folder job 1\nfolder =A%G1\n"); },
                   EINVAL},
        DamagedRow{"TextWithoutItsMark",
                   [](const std::string& path) { Text(path, "zirida folder job 1\nfolder Album\n"); },
                   EINVAL},
        DamagedRow{"Folder", [](const std::string& path) { std::filesystem::create_directory(path); },
                   EISDIR},
        DamagedRow{"Link",
                   [](const std::string& path) {
                       Text(path + ".target", "zirida folder job 1\ndelivered\n");
                       std::filesystem::create_symlink(path + ".target", path);
                   },
                   EINVAL},
        DamagedRow{"OverItsLimit",
                   [](const std::string& path) {
                       Text(path, "zirida folder job 1\n" + std::string(kMaxFolderJobRecordBytes, '\n'));
                   },
                   EFBIG}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
