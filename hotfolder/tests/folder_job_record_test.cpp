// The folder job's record: what is written is read back, names and causes
// of any bytes included; anything else under its name is refused with its
// cause, and a record is read only within its limits.
#include "hotfolder/folder_job_record.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>

#include "hotfolder/tests/hot_folder_test_support.h"

namespace {

using hotfolder_test::ScratchFolder;

// Builds a kept-file entry with fixed, distinctive field values. Only the name and cause vary, so
// a reader mixing up fields shows at once.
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
    // The names carry a '|', a newline and tab, a '/', and raw bytes 0x01, 0x7F and 0xFF next to
    // '=' and '%'. All must survive the escaping unchanged.
    record.kept = {Kept("x|y.jpg", "the list cannot take its name"),
                   Kept("line\nbreak\t.jpg", "the enhancer died on it twice (signal 9)"),
                   Kept("sub/what?.jpg", ""), Kept(std::string("\x01\x7F\xFF=%", 5), "a cause: 100%")};
    // An entry with no digest is read back with an empty digest.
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
    // A hand-written record with five kept lines over the limit. The reader keeps exactly
    // kMaxKeptFilesInRecord of them and does not refuse the record.
    std::string text = "zirida folder job 1\n";
    for (size_t i = 0; i < kMaxKeptFilesInRecord + 5; ++i)
        text += "kept 1 2 3 4 - =" + std::to_string(i) + " =c\n";
    std::ofstream(FolderJobRecordPath(dir.Path()), std::ios::binary) << text;
    FolderJobRecord read;
    std::string why;
    ASSERT_EQ(ReadFolderJobRecord(dir.Path(), read, why), 0) << why;
    EXPECT_EQ(read.kept.size(), kMaxKeptFilesInRecord);

    FolderJobRecord record;
    // Each entry has a 200-character name and a 2000-character cause, so the full set would be
    // large. The written file must still fit within kMaxFolderJobRecordBytes and read back with at
    // least one entry.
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
    // The error code ReadFolderJobRecord must return for this content.
    int error;
};

class DamagedRecordTest : public ::testing::TestWithParam<DamagedRow> {};

TEST_P(DamagedRecordTest, IsRefusedWithItsCause) {
    ScratchFolder dir("record_damaged");
    GetParam().put(FolderJobRecordPath(dir.Path()));
    FolderJobRecord read;
    std::string why;
    EXPECT_EQ(ReadFolderJobRecord(dir.Path(), read, why), GetParam().error);
    // Only a missing record may come back without a cause text.
    if (GetParam().error != ENOENT) {
        EXPECT_FALSE(why.empty());
    }
    // A refused record leaves nothing filled in.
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
                       // A link whose target is a well-formed record is still refused with EINVAL,
                       // so the reader does not follow it.
                       Text(path + ".target", "zirida folder job 1\ndelivered\n");
                       std::filesystem::create_symlink(path + ".target", path);
                   },
                   EINVAL},
        DamagedRow{"OverItsLimit",
                   [](const std::string& path) {
                       // The header plus a full limit's worth of newlines is over the byte limit,
                       // which gives EFBIG rather than EINVAL.
                       Text(path, "zirida folder job 1\n" + std::string(kMaxFolderJobRecordBytes, '\n'));
                   },
                   EFBIG}),
    [](const auto& info) { return std::string(info.param.name); });

// What a job's record says besides its kept files comes back as written,
// bound to the folder it was written into.
TEST(FolderJobRecordTest, JobFolderAndEarlierNamesAreReadBack) {
    ScratchFolder dir("record_bound");
    FolderJobRecord record;
    record.jobId = NewFolderJobId();
    ASSERT_FALSE(record.jobId.empty());
    record.folderName = "Album";
    // Earlier names go through the same escaping: "Album=3%" must come back unchanged. An empty
    // digest stays empty.
    record.earlier = {{"Album 2", true, std::string(64, 'c')}, {"Album=3%", false, ""}};
    ASSERT_EQ(WriteFolderJobRecord(dir.Path(), record), 0);
    FolderJobRecord read;
    std::string why;
    ASSERT_EQ(ReadFolderJobRecord(dir.Path(), read, why), 0) << why;
    // Newly written records carry form 2.
    EXPECT_EQ(read.form, 2);
    EXPECT_EQ(read.jobId, record.jobId);
    FolderIdentity folder;
    bool lasting = false;
    // The record holds the identity of the folder it was written into, as IdentityOfFolder
    // computes it.
    ASSERT_EQ(IdentityOfFolder(dir.Path(), folder, lasting), 0);
    EXPECT_EQ(read.folder, folder);
    ASSERT_EQ(read.earlier.size(), 2u);
    EXPECT_EQ(read.earlier[0].name, "Album 2");
    EXPECT_TRUE(read.earlier[0].delivered);
    EXPECT_EQ(read.earlier[0].triggerSha256, std::string(64, 'c'));
    EXPECT_EQ(read.earlier[1].name, "Album=3%");
    EXPECT_FALSE(read.earlier[1].delivered);
    EXPECT_TRUE(read.earlier[1].triggerSha256.empty());

    // The delivery record round-trips the job id, the source folder's identity, the name and the
    // trigger digest.
    DeliveryRecord delivery;
    delivery.jobId = record.jobId;
    delivery.from = folder;
    delivery.folderName = "Album";
    delivery.triggerSha256 = std::string(64, 'd');
    ASSERT_EQ(WriteDeliveryRecord(dir.Path(), delivery), 0);
    DeliveryRecord back;
    ASSERT_EQ(ReadDeliveryRecord(dir.Path(), back, why), 0) << why;
    EXPECT_EQ(back.jobId, delivery.jobId);
    EXPECT_EQ(back.from, folder);
    EXPECT_EQ(back.folderName, "Album");
    EXPECT_EQ(back.triggerSha256, delivery.triggerSha256);
}

// A record of the current form changed after it was written, however it
// still reads, is refused as damaged: it never says less than its job
// settled.
struct ChangedRow {
    const char* name;
    // The record's text changed.
    std::string (*change)(const std::string& text);
};

class ChangedRecordTest : public ::testing::TestWithParam<ChangedRow> {};

TEST_P(ChangedRecordTest, IsRefusedAsDamaged) {
    ScratchFolder dir("record_changed");
    FolderJobRecord record;
    record.jobId = NewFolderJobId();
    record.folderName = "Holiday Album";
    record.delivered = true;
    record.triggerSha256 = std::string(64, 'b');
    record.kept = {Kept("x|y.jpg", "the list cannot take its name")};
    ASSERT_EQ(WriteFolderJobRecord(dir.Path(), record), 0);
    const std::string path = FolderJobRecordPath(dir.Path());
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    Text(path, GetParam().change(text));
    FolderJobRecord read;
    std::string why;
    // Each change must be refused as damaged with EINVAL, even when every line of it would still
    // parse.
    EXPECT_EQ(ReadFolderJobRecord(dir.Path(), read, why), EINVAL);
    EXPECT_NE(why.find("damaged"), std::string::npos) << why;
    EXPECT_TRUE(read.kept.empty());
}

// Drops the first occurrence of line from text. If line does not occur, text is returned
// unchanged.
std::string Without(const std::string& text, const std::string& line) {
    const size_t at = text.find(line);
    return at == std::string::npos ? text : text.substr(0, at) + text.substr(at + line.size());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ChangedRecordTest,
    ::testing::Values(
        ChangedRow{"CutInsideTheFolderName",
                   [](const std::string& text) { return text.substr(0, text.find("Album")) + "\n"; }},
        ChangedRow{"CutAtALineEnd",
                   [](const std::string& text) { return text.substr(0, text.find("delivered\n")); }},
        ChangedRow{"WithoutItsDeliveredLine",
                   [](const std::string& text) { return Without(text, "delivered\n"); }},
        ChangedRow{"WithoutAKeptFile",
                   [](const std::string& text) {
                       // Removes the first kept line up to and including its newline.
                       const size_t kept = text.find("kept ");
                       return text.substr(0, kept) + text.substr(text.find('\n', kept) + 1);
                   }},
        ChangedRow{"AnotherFolderName",
                   [](const std::string& text) {
                       std::string changed = text;
                       changed.replace(changed.find("Holiday"), 7, "Weekend");
                       return changed;
                   }},
        ChangedRow{"CheckOfAnotherText",
                   [](const std::string& text) {
                       // The body loses its delivered line, but keeps the sum line from the
                       // unchanged text. The check therefore covers a text other than the one
                       // beside it.
                       std::string changed = Without(text, "delivered\n");
                       const size_t sum = changed.rfind("sum ");
                       return changed.substr(0, sum) + text.substr(text.rfind("sum "));
                   }},
        ChangedRow{"LineAddedAfterItsCheck",
                   [](const std::string& text) { return text + "kept 1 2 3 4 - =a.jpg =c\n"; }}),
    [](const auto& info) { return std::string(info.param.name); });

// The fuzz target's seeds read as either record within the limits, and each
// says what it is: the current form and the first one are records, the
// changed and cut ones damaged, the delivery record a delivery record.
TEST(FolderJobRecordTest, FuzzSeedsAreReadAsWhatTheyAre) {
    // Each seed maps to a pair: the result of parsing it as a folder job record, then as a
    // delivery record.
    const std::map<std::string, std::pair<int, int>> expected = {
        {"current", {0, EINVAL}},  {"first_form", {0, EINVAL}}, {"changed", {EINVAL, EINVAL}},
        {"cut", {EINVAL, EINVAL}}, {"delivery", {EINVAL, 0}},
    };
    int seen = 0;
    // RECORD_CORPUS_DIR is set at build time and points at the fuzz target's seed files.
    for (const auto& entry : std::filesystem::directory_iterator(RECORD_CORPUS_DIR)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        FolderJobRecord record;
        DeliveryRecord delivery;
        std::string why;
        const int asRecord = ParseFolderJobRecord(text, record, why);
        const int asDelivery = ParseDeliveryRecord(text, delivery, why);
        const auto found = expected.find(entry.path().filename().string());
        // Files not listed in the map are parsed but not checked. The count below requires every
        // listed seed to be present.
        if (found == expected.end()) continue;
        ++seen;
        EXPECT_EQ(asRecord, found->second.first) << found->first;
        EXPECT_EQ(asDelivery, found->second.second) << found->first;
    }
    EXPECT_EQ(seen, static_cast<int>(expected.size()));
    FolderJobRecord record;
    std::string why;
    // The parser itself refuses one byte over the limit with EFBIG, without any file involved.
    EXPECT_EQ(ParseFolderJobRecord(std::string(kMaxFolderJobRecordBytes + 1, '\n'), record, why), EFBIG);
}

// Which folder a record describes: the folder it was written into, under
// any name, and no other (a copy, a new folder in a deleted one's place);
// where inode numbers need not last, a differing folder cannot be told.
TEST(FolderIdentityTest, TellsTheFolderFromACopyAndANewFolderOfItsName) {
    ScratchFolder dir("folder_identity");
    const std::string album = dir.Folder("Album");
    FolderIdentity before;
    bool lasting = false;
    ASSERT_EQ(IdentityOfFolder(album, before, lasting), 0);
    // lasting is set by IdentityOfFolder and says whether this file system keeps inode numbers.
    // The comparisons below pass it on.
    EXPECT_TRUE(lasting) << "the scratch folder's file system keeps inode numbers";

    std::filesystem::rename(album, dir.At("Album2"));
    FolderIdentity renamed;
    ASSERT_EQ(IdentityOfFolder(dir.At("Album2"), renamed, lasting), 0);
    // A renamed folder is still the same folder.
    EXPECT_EQ(CompareFolders(before, renamed, lasting), SameFolder::kYes);

    std::filesystem::copy(dir.At("Album2"), album);
    FolderIdentity copy;
    ASSERT_EQ(IdentityOfFolder(album, copy, lasting), 0);
    // A copy differs when inode numbers last. Without that guarantee, the same pair can only give
    // kCannotTell.
    EXPECT_EQ(CompareFolders(before, copy, lasting), SameFolder::kNo);
    EXPECT_EQ(CompareFolders(before, copy, false), SameFolder::kCannotTell);

    // A folder made where another was deleted, however often: another
    // folder, also where the file system gives it the deleted one's number.
    for (int i = 0; i < 20; ++i) {
        std::filesystem::remove(dir.At("Album2"));
        std::filesystem::create_directory(dir.At("Album2"));
        FolderIdentity made;
        ASSERT_EQ(IdentityOfFolder(dir.At("Album2"), made, lasting), 0);
        EXPECT_EQ(CompareFolders(before, made, lasting), SameFolder::kNo) << i;
        // The next round compares against this folder, the one about to be deleted.
        before = made;
    }

    FolderIdentity parsed;
    // An identity is parsed from two texts, a number and a mark, and prints back as "number mark".
    // Both a 'g'-mark with digits and a lone '-' are accepted.
    ASSERT_TRUE(ParseFolderIdentity("12", "g34", parsed));
    EXPECT_EQ(FolderIdentityText(parsed), "12 g34");
    ASSERT_TRUE(ParseFolderIdentity("12", "-", parsed));
    EXPECT_EQ(FolderIdentityText(parsed), "12 -");
    FolderIdentity other = parsed;
    // Identities with different mark kinds, 'g' against 'b', cannot be told apart even with
    // lasting inode numbers.
    other.markKind = 'b';
    other.mark = 7;
    EXPECT_EQ(CompareFolders(parsed, other, true), SameFolder::kCannotTell);
    // These marks are refused: empty, an unknown letter, a letter without digits, a negative
    // value, a bare negative number and trailing junk. A non-numeric first part is refused too.
    for (const char* mark : {"", "x1", "g", "g-1", "-1", "b1x"})
        EXPECT_FALSE(ParseFolderIdentity("12", mark, parsed)) << mark;
    EXPECT_FALSE(ParseFolderIdentity("1x", "-", parsed));
}

}  // namespace
