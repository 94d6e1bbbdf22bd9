// What the records of kept folders cost the watcher: a scan reads records
// only within its budget, a view held from an earlier read tells a change
// of a kept file without reading the record again, and a record that waits
// is read in its turn however many others are read at every scan.
#include "hotfolder/kept_record_views.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "hotfolder/tests/hot_folder_test_support.h"

namespace {

using hotfolder_test::RecordingCallback;
using hotfolder_test::ScratchFolder;

// Every record here is small: a read costs the least a read costs, 4 KiB.
constexpr uint64_t kRead = 4096;
constexpr int kFolders = 6;

class KeptRecordBudgetTest : public ::testing::Test {
  protected:
    KeptRecordBudgetTest() : dir_("hf_kept_budget") {}

    // kFolders folders, each kept by its job with one file; the watcher
    // reads two records a scan and holds views of heldBytes.
    void SetUpFolders(uint64_t heldBytes) {
        for (int i = 0; i < kFolders; ++i) {
            const std::string folder = "k" + std::to_string(i);
            dir_.File(folder + "/x|y.jpg", "photo", 100);
            ASSERT_EQ(hotfolder_test::WriteKeptRecord(dir_.At(folder), {"x|y.jpg"}), 0);
            ScratchFolder::Age(dir_.At(folder), 100);
        }
        watcher_.SetKeptRecordLimits({2 * kRead, heldBytes});
        ASSERT_TRUE(watcher_.Register(&cb_, dir_.Path(), 30, "*.go", false, 16, ""));
    }
    // The folders in the order the system lists them.
    std::vector<std::string> Listed() const {
        std::vector<std::string> names;
        if (DIR* d = ::opendir(dir_.Path().c_str())) {
            while (const dirent* e = ::readdir(d)) {
                if (e->d_name[0] != '.') names.push_back(e->d_name);
            }
            ::closedir(d);
        }
        return names;
    }
    void Rename(const std::string& folder) {
        std::filesystem::rename(dir_.At(folder + "/x|y.jpg"), dir_.At(folder + "/xy.jpg"));
        ScratchFolder::Age(dir_.At(folder), 80);
    }
    // The folders offered by one scan.
    std::vector<std::string> Scan() {
        cb_.calls.clear();
        watcher_.ScanOnce();
        std::vector<std::string> offered;
        for (const std::string& call : cb_.calls) offered.push_back(call.substr(7, 2));
        return offered;
    }

    ScratchFolder dir_;
    CHotFolder watcher_{false, 0};
    RecordingCallback cb_;
};

// Every kept file renamed at once, after some scans that read records:
// the folders offered by each scan that follows.
struct BudgetRow {
    const char* name;
    uint64_t heldBytes;
    int scansBefore;
    std::vector<size_t> offered;
};

class KeptRecordBudgetTable : public KeptRecordBudgetTest, public ::testing::WithParamInterface<BudgetRow> {};

TEST_P(KeptRecordBudgetTable, EachChangeIsOfferedOnceWithinTheScansBudget) {
    const BudgetRow& row = GetParam();
    SetUpFolders(row.heldBytes);
    for (int scan = 0; scan < row.scansBefore; ++scan) EXPECT_TRUE(Scan().empty());
    for (const std::string& folder : Listed()) Rename(folder);
    std::vector<std::string> all;
    for (size_t scan = 0; scan < row.offered.size(); ++scan) {
        const std::vector<std::string> offered = Scan();
        EXPECT_EQ(offered.size(), row.offered[scan]) << "scan " << scan;
        all.insert(all.end(), offered.begin(), offered.end());
    }
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, std::vector<std::string>({"k0", "k1", "k2", "k3", "k4", "k5"}));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, KeptRecordBudgetTable,
    ::testing::Values(
        // Each record is read first: two a scan.
        BudgetRow{"FoundAfterTheChange", KeptRecordViews::Limits().heldBytes, 0, {2, 2, 2, 0}},
        // Three scans read the six records; the views held tell every
        // change at the next scan.
        BudgetRow{"FoundBeforeTheChange", KeptRecordViews::Limits().heldBytes, 3, {6, 0, 0}},
        // Without room to hold a view each record is read again.
        BudgetRow{"FoundBeforeTheChangeNoViewHeld", 0, 3, {2, 2, 2, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeptRecordBudgetTest, AChangeIsReadInItsTurnWhileOtherRecordsAreReadEveryScan) {
    // No view is held: every kept folder's record is read again each time.
    SetUpFolders(0);
    for (int scan = 0; scan < 2 * kFolders; ++scan) EXPECT_TRUE(Scan().empty());
    const std::string last = Listed().back();
    Rename(last);
    std::vector<std::string> all;
    for (int scan = 0; scan < kFolders / 2 + 1; ++scan) {
        const std::vector<std::string> offered = Scan();
        all.insert(all.end(), offered.begin(), offered.end());
    }
    EXPECT_EQ(all, std::vector<std::string>({last}));
}

}  // namespace
