// The ledger of whose result each output is: what survives a restart, what
// is forgotten, and the output a source is listed with.
#include "hotfolder/output_ledger.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <condition_variable>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <thread>

#include "hotfolder/content_digest.h"
#include "hotfolder/tests/hot_folder_test_support.h"
#include "platform/process/child_process.h"

namespace {

using hotfolder_test::HexOf;
using hotfolder_test::ScratchFolder;

class OutputLedgerTest : public ::testing::Test {
  protected:
    OutputLedgerTest() : scratch_("output_ledger") { out_ = scratch_.Folder("out"); }

    std::string Ledger() const { return scratch_.At("outputs.ledger"); }
    std::string Out(const std::string& name) const { return out_ + "/" + name; }
    // A file of the destination, written now.
    std::string Output(const std::string& name, const std::string& content = "o") const {
        std::ofstream(Out(name), std::ios::binary) << content;
        return Out(name);
    }

    ScratchFolder scratch_;
    std::string out_;
};

// Names may hold any byte but "/" and NUL; each comes back as it was, from a
// ledger read after the one that wrote it (a restart).
TEST_F(OutputLedgerTest, OwnersSurviveARestart) {
    const std::vector<std::string> names = {"Holiday.cr2", "a b\tc\xE9.jpg", "new\nline.jpg"};
    {
        OutputLedger ledger(Ledger());
        ledger.Load();
        for (size_t i = 0; i < names.size(); ++i)
            ASSERT_TRUE(ledger.Note(Output("r" + std::to_string(i) + ".jpg"), names[i]));
        ASSERT_EQ(ledger.Save(), 0);
    }
    OutputLedger ledger(Ledger());
    ledger.Load();
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(ledger.OwnerOf(Out("r" + std::to_string(i) + ".jpg")), names[i]);
    EXPECT_EQ(ledger.OwnerOf(Output("unknown.jpg")), "");
}

// An output rewritten or removed since is no longer the noted result: it is
// not told, and the next save drops its record.
TEST_F(OutputLedgerTest, ChangedAndRemovedOutputsAreForgotten) {
    OutputLedger ledger(Ledger());
    ledger.Load();
    ASSERT_TRUE(ledger.Note(Output("kept.jpg"), "kept.jpg"));
    ASSERT_TRUE(ledger.Note(Output("changed.jpg"), "changed.jpg"));
    ASSERT_TRUE(ledger.Note(Output("removed.jpg"), "removed.jpg"));
    Output("changed.jpg", "another photo");
    std::remove(Out("removed.jpg").c_str());
    EXPECT_EQ(ledger.OwnerOf(Out("changed.jpg")), "");
    ASSERT_EQ(ledger.Save(), 0);
    EXPECT_EQ(ledger.Size(), 1u);
    OutputLedger again(Ledger());
    again.Load();
    EXPECT_EQ(again.Size(), 1u);
    EXPECT_EQ(again.OwnerOf(Out("kept.jpg")), "kept.jpg");
}

struct DamageRow {
    const char* name;
    std::string text;
    bool damaged;
};

class DamagedLedgerTest : public OutputLedgerTest, public ::testing::WithParamInterface<DamageRow> {};

// A damaged or foreign ledger file loses only its bad lines and is set
// aside, never overwritten, with one report; reading stops at the byte
// limit.
TEST_P(DamagedLedgerTest, IsSetAsideWithOneReport) {
    std::ofstream(Ledger(), std::ios::binary) << GetParam().text;
    OutputLedger ledger(Ledger());
    const std::string report = ledger.Load();
    EXPECT_LE(ledger.Size(), 1u);
    EXPECT_EQ(ledger.OwnerOf(Output("x.jpg")), "");
    EXPECT_EQ(report.empty(), !GetParam().damaged) << report;
    if (!GetParam().damaged) return;
    // Its good records are the new ledger at once.
    OutputLedger fresh(Ledger());
    EXPECT_EQ(fresh.Load(), "");
    EXPECT_EQ(fresh.Size(), ledger.Size());
    std::ifstream aside(Ledger() + ".damaged", std::ios::binary);
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(aside), std::istreambuf_iterator<char>()) ==
                GetParam().text);
    EXPECT_EQ(ledger.Load(), "");
    ASSERT_EQ(ledger.Save(), 0);
    EXPECT_TRUE(std::filesystem::exists(Ledger() + ".damaged"));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DamagedLedgerTest,
    ::testing::Values(DamageRow{"Empty", "", true}, DamageRow{"Foreign", "not a ledger\n1 2 3 61 62\n", true},
                      DamageRow{"BadLines",
                                "zirida output ledger 1\n1 2\nx y z 61 62\n1 2 3 6 62\n1 2 3 00 62\n"
                                "1 2 3 61 2f78\n",
                                true},
                      DamageRow{"CutShort", "zirida output ledger 1\n1 2 3 61 2f78\n1 2 3 61 2f", true},
                      DamageRow{"OnlyItsForm", "zirida output ledger 1\n", false},
                      DamageRow{"Huge", "zirida output ledger 1\n" + std::string(kMaxLedgerBytes + 10, '1'),
                                true}),
    [](const auto& info) { return std::string(info.param.name); });

// A folder or something else that is not a file under the ledger's name is
// set aside too, and a second damaged file does not overwrite the first.
TEST_F(OutputLedgerTest, WhatIsNotAFileIsSetAsideBesideEarlierOnes) {
    std::ofstream(Ledger() + ".damaged") << "earlier damage";
    std::filesystem::create_directory(Ledger());
    OutputLedger ledger(Ledger());
    EXPECT_NE(ledger.Load(), "");
    EXPECT_TRUE(std::filesystem::is_directory(Ledger() + ".damaged-2"));
    std::ifstream earlier(Ledger() + ".damaged");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(earlier), std::istreambuf_iterator<char>()),
              "earlier damage");
    ASSERT_TRUE(ledger.Note(Output("a.jpg"), "a.jpg"));
    ASSERT_EQ(ledger.Save(), 0);
    OutputLedger again(Ledger());
    EXPECT_EQ(again.Load(), "");
    EXPECT_EQ(again.OwnerOf(Out("a.jpg")), "a.jpg");
}

// Over the byte limit the oldest records go, on load as on save: the
// newest record, the last photo's, is always kept.
TEST_F(OutputLedgerTest, TheOldestRecordsGoAtTheByteLimit) {
    // Records of outputs in a folder that is not there (kept as out of
    // reach), long enough that the byte limit comes before the count limit.
    const std::string far = scratch_.At("away/") + std::string(180, 'f');
    std::string text = "zirida output ledger 1\n";
    for (size_t i = 0; text.size() <= kMaxLedgerBytes + 4096; ++i)
        text += "1 2 3 61 " + HexOf(far + std::to_string(i) + ".jpg") + "\n";
    const std::string newest = Output("newest.jpg");
    struct stat st {};
    ASSERT_EQ(::stat(newest.c_str(), &st), 0);
    text += std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + " " +
            std::to_string(st.st_mtim.tv_nsec) + " " + HexOf("newest.jpg") + " " + HexOf(newest) + "\n";
    std::ofstream(Ledger(), std::ios::binary) << text;
    {
        OutputLedger ledger(Ledger());
        ASSERT_EQ(ledger.Load(), "");
        EXPECT_EQ(ledger.OwnerOf(newest), "newest.jpg");
        EXPECT_LT(ledger.Size(), kMaxLedgerRecords);
        ASSERT_EQ(ledger.Save(), 0);
    }
    EXPECT_LE(std::filesystem::file_size(Ledger()), kMaxLedgerBytes);
    OutputLedger ledger(Ledger());
    ASSERT_EQ(ledger.Load(), "");
    EXPECT_EQ(ledger.OwnerOf(newest), "newest.jpg");
}

// Records of a destination that cannot be reached now (a drive unplugged,
// its mount point left empty) are kept whoever saves the ledger; a record of
// an output removed from a folder that holds other files goes.
TEST_F(OutputLedgerTest, RecordsOfAnUnreachableDestinationAreKept) {
    const std::string drive = scratch_.Folder("drive");
    std::ofstream(drive + "/Holiday.jpg") << "raw's result";
    OutputLedger ledger(Ledger());
    ASSERT_EQ(ledger.Load(), "");
    ASSERT_TRUE(ledger.Note(drive + "/Holiday.jpg", "Holiday.cr2"));
    ASSERT_TRUE(ledger.Note(Output("removed.jpg"), "removed.jpg"));
    std::remove(Out("removed.jpg").c_str());
    Output("other.jpg");
    std::filesystem::rename(drive, drive + ".unplugged");
    std::filesystem::create_directory(drive);
    ASSERT_EQ(ledger.Save(), 0);
    std::filesystem::remove(drive);
    std::filesystem::rename(drive + ".unplugged", drive);
    OutputLedger again(Ledger());
    ASSERT_EQ(again.Load(), "");
    EXPECT_EQ(again.Size(), 1u);
    EXPECT_EQ(again.OwnerOf(drive + "/Holiday.jpg"), "Holiday.cr2");
}

struct OwnRow {
    const char* name;
    const char* source;                                      // the source's file name
    std::vector<std::pair<std::string, const char*>> files;  // destination files and their noted owners
    const char* changed;                                     // a file rewritten after it was noted, or null
    const char* expected;                                    // the replaceable file, or "" for none
    // A file given other content of the same size after it was noted, its
    // modification time set back (a copy that keeps the time), or null.
    const char* sameSizeAndTime = nullptr;
};

class FindOwnResultTest : public OutputLedgerTest, public ::testing::WithParamInterface<OwnRow> {};

// Which existing file a list line lets the enhancer replace.
TEST_P(FindOwnResultTest, NamesOnlyTheSourcesOwnResultAsNoted) {
    const OwnRow& row = GetParam();
    OutputLedger ledger(Ledger());
    ASSERT_EQ(ledger.Load(), "");
    for (const auto& [name, owner] : row.files) {
        Output(name);
        if (owner != nullptr) {
            ASSERT_TRUE(ledger.Note(Out(name), owner));
        }
    }
    if (row.changed != nullptr) Output(row.changed, "changed since");
    if (row.sameSizeAndTime != nullptr) {
        struct stat st {};
        ASSERT_EQ(::stat(Out(row.sameSizeAndTime).c_str(), &st), 0);
        Output(row.sameSizeAndTime, "x");
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, Out(row.sameSizeAndTime).c_str(), times, 0), 0);
    }
    OwnResult own;
    const bool found = FindOwnResult(ledger, Out(row.source), row.source, own);
    EXPECT_EQ(found ? own.path : std::string(), row.expected[0] == '\0' ? std::string() : Out(row.expected));
    if (found) {
        EXPECT_EQ(ReplaceField(own).rfind("replace " + std::to_string(own.size) + " ", 0), 0u);
        EXPECT_EQ(ReplaceField(own).substr(ReplaceField(own).rfind(' ') + 1), row.expected);
        // The field carries the content's digest before the name.
        const std::string field = ReplaceField(own);
        const size_t nameAt = field.rfind(' ');
        EXPECT_EQ(field.substr(nameAt - 64, 64), own.digest);
        std::string digest;
        ASSERT_TRUE(ContentDigest(own.path, digest));
        EXPECT_EQ(own.digest, digest);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FindOwnResultTest,
    ::testing::Values(
        OwnRow{"UnknownFile", "Holiday.jpg", {{"Holiday.jpg", nullptr}}, nullptr, ""},
        OwnRow{"SamePhotoAgain", "Holiday.jpg", {{"Holiday.jpg", "Holiday.jpg"}}, nullptr, "Holiday.jpg"},
        OwnRow{"ChangedSince", "Holiday.jpg", {{"Holiday.jpg", "Holiday.jpg"}}, "Holiday.jpg", ""},
        OwnRow{"AnotherSourcesResult", "Holiday.jpg", {{"Holiday.jpg", "Holiday.cr2"}}, nullptr, ""},
        OwnRow{"OwnResultUnderItsFreeName",
               "Holiday.jpg",
               {{"Holiday.jpg", "Holiday.cr2"}, {"Holiday.jpg.jpg", "Holiday.jpg"}},
               nullptr,
               "Holiday.jpg.jpg"},
        OwnRow{"RawDroppedAgain", "Holiday.cr2", {{"Holiday.jpg", "Holiday.cr2"}}, nullptr, "Holiday.jpg"},
        OwnRow{"RawsResultAfterAJpegs",
               "Holiday.cr2",
               {{"Holiday.jpg", "Holiday.jpg"}, {"Holiday.cr2.jpg", "Holiday.cr2"}},
               nullptr,
               "Holiday.cr2.jpg"},
        OwnRow{"SearchEndsAtTheFirstFreeName",
               "Holiday.cr2",
               {{"Holiday.jpg", "Holiday.jpg"}, {"Holiday.cr2-2.jpg", "Holiday.cr2"}},
               nullptr,
               ""},
        OwnRow{"OtherContentOfTheSameSizeAndTime",
               "Holiday.jpg",
               {{"Holiday.jpg", "Holiday.jpg"}},
               nullptr,
               "",
               "Holiday.jpg"},
        OwnRow{"OwnResultAfterAnotherOfTheSameSizeAndTime",
               "Holiday.cr2",
               {{"Holiday.jpg", "Holiday.cr2"}, {"Holiday.cr2.jpg", "Holiday.cr2"}},
               nullptr,
               "Holiday.cr2.jpg",
               "Holiday.jpg"}),
    [](const auto& info) { return std::string(info.param.name); });

// A ledger of the older form, without digests, is read: its records still
// tell whose a file is, so nothing of another source is replaced, but none
// lets a file be replaced. The next save writes the present form.
TEST_F(OutputLedgerTest, AnOlderLedgerIsReadButAuthorisesNoReplacement) {
    const std::string own = Output("Holiday.jpg");
    struct stat st {};
    ASSERT_EQ(::stat(own.c_str(), &st), 0);
    std::ofstream(Ledger(), std::ios::binary)
        << "zirida output ledger 1\n"
        << st.st_size << " " << st.st_mtim.tv_sec << " " << st.st_mtim.tv_nsec << " " << HexOf("Holiday.jpg")
        << " " << HexOf(own) << "\n";
    OutputLedger ledger(Ledger());
    ASSERT_EQ(ledger.Load(), "");
    EXPECT_EQ(ledger.OwnerOf(own), "Holiday.jpg");
    EXPECT_EQ(ledger.NotedDigest(own, "Holiday.jpg"), "");
    OwnResult found;
    EXPECT_FALSE(FindOwnResult(ledger, own, "Holiday.jpg", found));
    ASSERT_EQ(ledger.Save(), 0);
    OutputLedger again(Ledger());
    ASSERT_EQ(again.Load(), "");
    EXPECT_EQ(again.OwnerOf(own), "Holiday.jpg");
    EXPECT_FALSE(FindOwnResult(again, own, "Holiday.jpg", found));
}

// The good records of a damaged ledger last: a later reader and every later
// save keep them, not only the save right after the damage.
TEST_F(OutputLedgerTest, ADamagedLedgersGoodRecordsLastThroughLaterSaves) {
    {
        OutputLedger ledger(Ledger());
        ledger.Load();
        ASSERT_TRUE(ledger.Note(Output("Holiday.jpg"), "Holiday.cr2"));
        ASSERT_EQ(ledger.Save(), 0);
    }
    std::string text;
    {
        std::ifstream in(Ledger(), std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::ofstream(Ledger(), std::ios::binary | std::ios::trunc) << text << "12 34";
    for (const char* other : {"Beach.jpg", "Garden.jpg"}) {
        OutputLedger ledger(Ledger());
        ledger.Load();
        ASSERT_TRUE(ledger.Note(Output(other), other));
        ASSERT_EQ(ledger.Save(), 0);
    }
    OutputLedger ledger(Ledger());
    ASSERT_EQ(ledger.Load(), "");
    EXPECT_EQ(ledger.OwnerOf(Out("Holiday.jpg")), "Holiday.cr2");
    EXPECT_EQ(ledger.OwnerOf(Out("Garden.jpg")), "Garden.jpg");
    OwnResult found;
    EXPECT_TRUE(FindOwnResult(ledger, Out("Holiday.jpg"), "Holiday.cr2", found));
}

// However many copies were set aside before (whatever their numbers), a
// damaged ledger is set aside, and only the newest few copies are kept.
TEST_F(OutputLedgerTest, SetAsideCopiesAreBoundedAndNeverStopTheWork) {
    std::ofstream(Ledger() + ".damaged") << "first";
    std::ofstream(Ledger() + ".damaged-999") << "old";
    for (int i = 0; i < 2 * kKeptDamagedLedgers; ++i) {
        std::ofstream(Ledger(), std::ios::binary | std::ios::trunc) << "damage " << i;
        OutputLedger ledger(Ledger());
        EXPECT_NE(ledger.Load(), "") << i;
        EXPECT_EQ(ledger.Save(), 0) << i;
    }
    std::vector<std::string> copies;
    for (const auto& entry : std::filesystem::directory_iterator(scratch_.At("")))
        if (entry.path().filename().string().rfind("outputs.ledger.damaged", 0) == 0)
            copies.push_back(entry.path().filename().string());
    std::sort(copies.begin(), copies.end());
    std::vector<std::string> expected;
    for (int n = 1000 + kKeptDamagedLedgers; n < 1000 + 2 * kKeptDamagedLedgers; ++n)
        expected.push_back("outputs.ledger.damaged-" + std::to_string(n));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(copies, expected);
}

// Lines said by a ledger lock's wait, collected from the waiting thread.
class SaidLines {
  public:
    LedgerAccess::Said Collector() {
        return [this](const std::string& text) {
            std::lock_guard<std::mutex> guard(lock_);
            lines_.push_back(text);
            said_.notify_all();
        };
    }
    void WaitForOne() {
        std::unique_lock<std::mutex> guard(lock_);
        said_.wait(guard, [this]() { return !lines_.empty(); });
    }
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> guard(lock_);
        return lines_;
    }

  private:
    std::mutex lock_;
    std::condition_variable said_;
    std::vector<std::string> lines_;
};

// The lock file held by another process (here: another open file
// description, which flock treats alike).
class HeldLock {
  public:
    explicit HeldLock(const std::string& ledger) {
        fd_ = ::open((ledger + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    }
    ~HeldLock() { LetGo(); }
    bool Held() const { return held_; }
    void LetGo() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_ = -1;
    bool held_ = false;
};

// A held lock is waited for with one line naming it; the wait ends when the
// lock is let go.
TEST_F(OutputLedgerTest, AWaitForTheLockIsSaidOnce) {
    HeldLock other(Ledger());
    ASSERT_TRUE(other.Held());
    SaidLines said;
    bool held = false;
    std::thread waiter([&]() { held = LedgerAccess(Ledger(), said.Collector()).Held(); });
    said.WaitForOne();
    other.LetGo();
    waiter.join();
    EXPECT_TRUE(held);
    ASSERT_EQ(said.Lines().size(), 1u);
    EXPECT_NE(said.Lines()[0].find(Ledger() + ".lock"), std::string::npos) << said.Lines()[0];
}

// The wait ends at its limit, and at once when the program ends.
TEST_F(OutputLedgerTest, AWaitForTheLockEndsAtItsLimitOrTheProgramsEnd) {
    HeldLock other(Ledger());
    ASSERT_TRUE(other.Held());
    SaidLines said;
    const LedgerAccess limited(Ledger(), said.Collector(), 0, 200);
    EXPECT_FALSE(limited.Held());
    EXPECT_NE(limited.Failure().find("still held"), std::string::npos) << limited.Failure();
    EXPECT_EQ(said.Lines().size(), 1u);
    std::string failure;
    SaidLines waiting;
    std::thread waiter([&]() { failure = LedgerAccess(Ledger(), waiting.Collector()).Failure(); });
    waiting.WaitForOne();
    platform::StopAllChildren();
    waiter.join();
    platform::AllowChildren();
    EXPECT_NE(failure.find("ending"), std::string::npos) << failure;
}

}  // namespace
