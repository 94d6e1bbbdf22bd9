// The ledger of whose result each output is: what survives a restart, what
// is forgotten, and the output a source is listed with.
#include "hotfolder/output_ledger.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "hotfolder/tests/hot_folder_test_support.h"
#include "platform/files/same_entry.h"

namespace {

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
};

class DamagedLedgerTest : public OutputLedgerTest, public ::testing::WithParamInterface<DamageRow> {};

// A damaged or foreign ledger file is an empty ledger or loses only its bad
// lines, and reading stops at the byte limit.
TEST_P(DamagedLedgerTest, IsReadWithoutHarm) {
    std::ofstream(Ledger(), std::ios::binary) << GetParam().text;
    OutputLedger ledger(Ledger());
    ledger.Load();
    EXPECT_LE(ledger.Size(), 1u);
    EXPECT_EQ(ledger.OwnerOf(Output("x.jpg")), "");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DamagedLedgerTest,
    ::testing::Values(DamageRow{"Empty", ""}, DamageRow{"Foreign", "not a ledger\n1 2 3 61 62\n"},
                      DamageRow{"BadLines",
                                "zirida output ledger 1\n1 2\nx y z 61 62\n1 2 3 6 62\n1 2 3 00 62\n"
                                "1 2 3 61 2f78\n"},
                      DamageRow{"Huge", "zirida output ledger 1\n" + std::string(kMaxLedgerBytes + 10, '1')}),
    [](const auto& info) { return std::string(info.param.name); });

// The fuzz target's seeds, through the same reading.
TEST(OutputLedgerCorpus, SeedsAreReadWithoutHarm) {
    size_t seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(LEDGER_CORPUS_DIR)) {
        std::ifstream in(entry.path(), std::ios::binary);
        OutputLedger ledger("/nonexistent/outputs.ledger");
        ledger.Parse(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
        EXPECT_LE(ledger.Size(), 2u) << entry.path();
        EXPECT_EQ(ledger.OwnerOf("/nonexistent/out/a.jpg"), "");
        ++seeds;
    }
    EXPECT_GE(seeds, 4u);
}

struct NamingRow {
    const char* name;
    const char* owner;                  // source noted for Holiday.jpg, or null
    std::vector<std::string> existing;  // other files in the destination, each noted for its owner
    const char* existingOwner;          // null: not in the ledger
    std::vector<std::string> taken;     // outputs of other lines of the list
    const char* expected;
    std::vector<std::string> busy = {};  // outputs of jobs running now
};

class OutputForSourceTest : public OutputLedgerTest, public ::testing::WithParamInterface<NamingRow> {};

// The output "Holiday.jpg" is listed with for a source "Holiday.jpg".
TEST_P(OutputForSourceTest, ReplacesOnlyTheSameSourcesResult) {
    const NamingRow& row = GetParam();
    OutputLedger ledger(Ledger());
    ledger.Load();
    Output("Holiday.jpg");
    if (row.owner != nullptr) ASSERT_TRUE(ledger.Note(Out("Holiday.jpg"), row.owner));
    for (const std::string& name : row.existing) {
        Output(name);
        if (row.existingOwner != nullptr) ASSERT_TRUE(ledger.Note(Out(name), row.existingOwner));
    }
    std::set<std::string> taken;
    for (const std::string& name : row.taken) taken.insert(platform::CaseFolded(Out(name)));
    std::set<std::string> busy;
    for (const std::string& name : row.busy) busy.insert(platform::CaseFolded(Out(name)));
    EXPECT_EQ(OutputForSource(ledger, Out("Holiday.jpg"), "Holiday.jpg", taken, busy),
              row.expected[0] == '\0' ? std::string() : Out(row.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OutputForSourceTest,
    ::testing::Values(
        NamingRow{"UnknownFileIsReplaced", nullptr, {}, nullptr, {}, "Holiday.jpg"},
        NamingRow{"SamePhotoAgain", "Holiday.jpg", {}, nullptr, {}, "Holiday.jpg"},
        NamingRow{"RawsResult", "Holiday.cr2", {}, nullptr, {}, "Holiday.jpg.jpg"},
        NamingRow{"FreeNameOfItsOwnReplaced",
                  "Holiday.cr2",
                  {"Holiday.jpg.jpg"},
                  "Holiday.jpg",
                  {},
                  "Holiday.jpg.jpg"},
        NamingRow{
            "UnknownFileOnTheFreeName", "Holiday.cr2", {"Holiday.jpg.jpg"}, nullptr, {}, "Holiday.jpg-2.jpg"},
        NamingRow{"AnotherLinesOutput", "Holiday.cr2", {}, nullptr, {"holiday.JPG.jpg"}, "Holiday.jpg-2.jpg"},
        NamingRow{"RunningJobsOutput",
                  nullptr,
                  {},
                  nullptr,
                  {},
                  "Holiday.jpg-2.jpg",
                  {"HOLIDAY.jpg", "Holiday.jpg.jpg"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A raw photo is written under its JPEG name: while a running job lists that
// name, the raw gets the next free one; a PNG keeps its own name.
TEST_F(OutputLedgerTest, RunningJobsJpegNameIsNotListedForARaw) {
    OutputLedger ledger(Ledger());
    ledger.Load();
    const std::set<std::string> busy = {platform::CaseFolded(Out("Holiday.JPG"))};
    EXPECT_EQ(OutputForSource(ledger, Out("Holiday.cr2"), "Holiday.cr2", {}, busy), Out("Holiday.cr2.jpg"));
    EXPECT_EQ(OutputForSource(ledger, Out("Holiday.png"), "Holiday.png", {}, busy), Out("Holiday.png"));
}

}  // namespace
