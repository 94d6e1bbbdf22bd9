// Records of the earlier form are bound once, where they stand: the start
// takes each into the current form, bound to its folder, and binds the
// destination folders its job worked in; a delivery record there stays as
// it is; a hot folder is bound once in the program's life, and only in full
// counts as bound.
#include "hotfolder/earlier_form_records.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "hotfolder/folder_job_record.h"
#include "hotfolder/tests/hot_folder_test_support.h"
#include "platform/files/file_digest.h"
#include "platform/lockfile/lock_file.h"
#include "platform/tests/helpers/separate_volume.h"

namespace {

using hotfolder_test::ScratchFolder;
namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const std::string kTrigger = std::string(64, 'e');

// What is in place before the start.
enum class Before {
    kNothingElse,
    // The destination folder holds a delivery record of another folder's
    // job.
    kAnotherFoldersDelivery,
    // A start that ended after it bound the destination: its delivery record
    // names this folder.
    kBoundByAnEndedStart,
    // Another program claims the folder.
    kClaimedByAnotherProgram,
    // The records are more than the start reads.
    kOverTheBudget,
    // The folder's record is of the current form.
    kCurrentForm,
    // The destination, or the folder, is on a volume mounted read-only.
    kDestinationReadOnly,
    kFolderReadOnly,
};

struct BindRow {
    const char* name;
    const char* marker;
    // The folder's name now, and the name its record gives.
    const char* folder;
    const char* recorded;
    bool delivered;
    // Destination folders there, by name (separated by blanks).
    const char* there;
    Before before;
    // Destination folders bound to the folder's job, by name.
    const char* bound;
    // The record is taken into the current form, and the hot folder is
    // bound in full.
    bool taken;
    bool inFull;
};

const BindRow kBindRows[] = {
    {"DeliveredBindsItsDestination", "", "Album", "Album", true, "Album", Before::kNothingElse, "Album", true,
     true},
    {"DeliveredBusyMarkerBindsItsFinalFolderAndItsBusyFolder", "*_busy", "Album", "Album", true,
     "Album Album_busy", Before::kNothingElse, "Album Album_busy", true, true},
    {"BegunBusyMarkerBindsItsBusyFolderOnly", "*_busy", "Album", "Album", false, "Album Album_busy",
     Before::kNothingElse, "Album_busy", true, true},
    {"RenamedSinceItsJobBindsTheDestinationOfItsRecordedName", "", "Album2", "Album", true, "Album Album2",
     Before::kNothingElse, "Album", true, true},
    {"NoDestinationThereBindsTheRecordAlone", "", "Album", "Album", true, "", Before::kNothingElse, "", true,
     true},
    {"AnotherFoldersDeliveryStaysAsItIs", "", "Album", "Album", true, "Album",
     Before::kAnotherFoldersDelivery, "", true, true},
    {"AfterAnEndedStartTheJobKeepsItsMark", "", "Album", "Album", true, "Album", Before::kBoundByAnEndedStart,
     "Album", true, true},
    {"FolderClaimedByAnotherProgramWaitsForItsJob", "", "Album", "Album", true, "Album",
     Before::kClaimedByAnotherProgram, "", false, false},
    {"RecordsOverWhatOneStartReadsWaitForTheirJobs", "", "Album", "Album", true, "Album",
     Before::kOverTheBudget, "", false, false},
    {"RecordOfTheCurrentFormIsLeftAsItIs", "", "Album", "Album", true, "Album", Before::kCurrentForm, "",
     false, true},
    {"DestinationThatCannotBeWrittenWaitsForTheJob", "", "Album", "Album", true, "Album",
     Before::kDestinationReadOnly, "", false, false},
    {"RecordThatCannotBeWrittenWaitsForTheJob", "", "Album", "Album", true, "", Before::kFolderReadOnly, "",
     false, false},
};

std::vector<std::string> Names(const std::string& text) {
    std::vector<std::string> names;
    std::istringstream in(text);
    for (std::string name; in >> name;) names.push_back(name);
    return names;
}

// A tmpfs mounted over `path` for one row, made read-only once filled.
// Empty, or why it cannot be.
std::string MountVolume(std::unique_ptr<SeparateVolume>& volume, const std::string& path) {
    volume = std::make_unique<SeparateVolume>(path);
    return volume->Ready() ? std::string() : volume->Reason();
}

int MakeReadOnly(const std::string& path) {
    return ::mount("tmpfs", path.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                   "size=1m,mode=0755") == 0
               ? 0
               : errno;
}

class EarlierFormBind : public ::testing::TestWithParam<BindRow> {};

TEST_P(EarlierFormBind, BindsWhereItStands) {
    const BindRow& row = GetParam();
    ScratchFolder dir("earlier_form");
    const std::string hot = dir.Folder("hot");
    const std::string out = dir.Folder("out");
    const std::string folder = dir.Folder(std::string("hot/") + row.folder);
    std::unique_ptr<SeparateVolume> volume;
    const std::string readOnly = row.before == Before::kDestinationReadOnly ? out
                                 : row.before == Before::kFolderReadOnly    ? folder
                                                                            : std::string();
    if (!readOnly.empty()) {
        const std::string reason = MountVolume(volume, readOnly);
        if (!reason.empty()) GTEST_SKIP() << reason;
    }
    dir.File(std::string("hot/") + row.folder + "/x|y.jpg", "kept");
    for (const std::string& name : Names(row.there)) dir.File("out/" + name + "/old.jpg", "enhanced:old");
    FolderIdentity identity;
    bool lasting = false;
    ASSERT_EQ(IdentityOfFolder(folder, identity, lasting), 0);
    const std::string recordPath = FolderJobRecordPath(folder);
    std::string text = std::string("zirida folder job 1\nfolder =") + row.recorded + "\n" +
                       (row.delivered ? "delivered\ntrigger " + kTrigger + "\n" : std::string()) +
                       "kept 4 1 2 3 - =x|y.jpg =the%20list%20cannot%20take%20its%20name\n";
    std::ofstream(recordPath, std::ios::binary) << text;
    if (row.before == Before::kCurrentForm) {
        FolderJobRecord current;
        current.jobId = NewFolderJobId();
        current.folderName = row.recorded;
        ASSERT_EQ(WriteFolderJobRecord(folder, current), 0);
        text = ReadAll(recordPath);
    }
    DeliveryRecord earlier;
    earlier.jobId = NewFolderJobId();
    earlier.folderName = row.recorded;
    if (row.before == Before::kAnotherFoldersDelivery) {
        ASSERT_EQ(IdentityOfFolder(dir.Folder("elsewhere"), earlier.from, lasting), 0);
        ASSERT_EQ(WriteDeliveryRecord(out + "/Album", earlier), 0);
    }
    if (row.before == Before::kBoundByAnEndedStart) {
        earlier.from = identity;
        ASSERT_EQ(WriteDeliveryRecord(out + "/Album", earlier), 0);
    }
    std::map<std::string, std::string> deliveries;
    for (const std::string& name : Names(row.there))
        deliveries[name] = ReadAll(out + "/" + name + "/" + kDeliveryRecordName);
    if (!readOnly.empty()) {
        ASSERT_EQ(MakeReadOnly(readOnly), 0);
    }
    platform::LockFile claim;
    if (row.before == Before::kClaimedByAnotherProgram) {
        ASSERT_TRUE(claim.Acquire(folder + ".lock", platform::HostNameLockContent()));
    }

    EarlierFormBinding binding;
    binding.hotFolder = hot;
    binding.destination = out + "/";
    binding.destinationMarker = row.marker;
    binding.multiInstance = true;
    if (row.before == Before::kOverTheBudget) binding.maxBytes = text.size() - 1;
    const EarlierFormResult result = BindEarlierFormRecords(binding);
    EXPECT_EQ(result.bound, row.taken ? 1 : 0);
    EXPECT_EQ(result.problems.empty(), row.inFull);
    EXPECT_EQ(EarlierFormRecordsBoundAtStart(hot), row.inFull);
    EXPECT_FALSE(row.before != Before::kClaimedByAnotherProgram && fs::exists(folder + ".lock"));

    FolderJobRecord record;
    std::string why;
    ASSERT_EQ(ReadFolderJobRecord(folder, record, why), 0) << why;
    if (!row.taken) {
        EXPECT_EQ(ReadAll(recordPath), text);
    } else {
        EXPECT_EQ(record.form, 2);
        EXPECT_EQ(record.folder, identity);
        EXPECT_EQ(record.folderName, row.recorded);
        EXPECT_EQ(record.delivered, row.delivered);
        EXPECT_EQ(record.triggerSha256, row.delivered ? kTrigger : std::string());
        ASSERT_EQ(record.kept.size(), 1u);
        EXPECT_EQ(record.kept[0].name, "x|y.jpg");
        EXPECT_FALSE(record.jobId.empty());
        if (row.before == Before::kBoundByAnEndedStart) {
            EXPECT_EQ(record.jobId, earlier.jobId);
        }
    }
    const std::vector<std::string> boundNames = Names(row.bound);
    for (const std::string& name : Names(row.there)) {
        const std::string part = out + "/" + name;
        const bool bound = std::find(boundNames.begin(), boundNames.end(), name) != boundNames.end();
        if (!bound || row.before == Before::kBoundByAnEndedStart) {
            EXPECT_EQ(ReadAll(part + "/" + kDeliveryRecordName), deliveries[name]) << name;
            continue;
        }
        DeliveryRecord delivery;
        ASSERT_EQ(ReadDeliveryRecord(part, delivery, why), 0) << name << ": " << why;
        EXPECT_EQ(delivery.jobId, record.jobId) << name;
        EXPECT_EQ(delivery.from, identity) << name;
        EXPECT_EQ(delivery.folderName, row.recorded) << name;
        // The trigger a job delivered is in the folder it delivered.
        const bool final = name == row.recorded;
        EXPECT_EQ(delivery.triggerSha256, row.delivered && final ? kTrigger : std::string()) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, EarlierFormBind, ::testing::ValuesIn(kBindRows),
                         [](const ::testing::TestParamInfo<BindRow>& info) {
                             return std::string(info.param.name);
                         });

// A hot folder is bound once in the program's life: a record of the earlier
// form that comes into it later stays as it came (its job takes it for
// another folder's), and another hot folder is not bound by the first.
TEST(EarlierFormRecords, AHotFolderIsBoundOnceInTheProgramsLife) {
    ScratchFolder dir("earlier_form_once");
    const std::string hot = dir.Folder("hot");
    EarlierFormBinding binding;
    binding.hotFolder = hot;
    binding.destination = dir.Folder("out");
    EXPECT_FALSE(EarlierFormRecordsBoundAtStart(hot));
    EXPECT_EQ(BindEarlierFormRecords(binding).bound, 0);
    EXPECT_TRUE(EarlierFormRecordsBoundAtStart(hot));
    EXPECT_TRUE(EarlierFormRecordsBoundAtStart(hot + "/"));

    const std::string came = dir.File("hot/Album/" + std::string(kFolderJobRecordName),
                                      "zirida folder job 1\nfolder =Album\ndelivered\n");
    const EarlierFormResult again = BindEarlierFormRecords(binding);
    EXPECT_EQ(again.bound, 0);
    EXPECT_TRUE(again.problems.empty());
    EXPECT_EQ(ReadAll(came), "zirida folder job 1\nfolder =Album\ndelivered\n");

    const std::string other = dir.Folder("other");
    EXPECT_FALSE(EarlierFormRecordsBoundAtStart(other));
    // The same name is another folder once the first is gone.
    fs::rename(hot, dir.At("hot-before"));
    fs::create_directory(hot);
    EXPECT_FALSE(EarlierFormRecordsBoundAtStart(hot));
}

}  // namespace
