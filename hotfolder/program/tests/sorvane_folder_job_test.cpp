// Folder jobs through the main dialog and the real enhancer, held at its
// naming steps by the enhancer's test gate so that each set-up acts at a
// known point of the batch: every try keeps what earlier tries settled (also
// a try by another program with a data folder of its own), a folder goes
// only when empty, a failed folder job gets its trigger back and is tried
// again after the wait, a new folder of a failed one's name is a new job, a
// folder whose trigger cannot be delivered is not marked ready, and a folder
// that keeps files with their causes is delivered without them and offered
// again when one of them changes or a new trigger comes.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "hotfolder/folder_job_record.h"
#include "hotfolder/program/sorvane_dlg.h"
#include "hotfolder/program/tests/qt_test_application.h"
#include "hotfolder/program/tests/sorvane_dlg_test_support.h"
#include "hotfolder/program/tests/sorvane_test_support.h"
#include "hotfolder/zirida_external.h"
#include "platform/files/file_digest.h"
#include "platform/tests/helpers/exfat_folder.h"

namespace {

using namespace sorvane_test;

const auto* const kQtEnvironment = QtApplicationOnce();

// The tests' end of the enhancer's test gate, answered from the event loop:
// each run that stands at a point is shown to the test with its process id
// and then let go.
// Folders of JPEGs taken by a "*.go" trigger and delivered with
// "zirida.ready"; files it does not enhance are left where they are.
HotfolderDefinition TriggerFolders(const std::string& hot, const std::string& destination, bool overwrite) {
    HotfolderDefinition d = Definition("folders", hot, destination);
    d.source_trigger = u"*.go";
    d.dest_trigger = u"zirida.ready";
    d.overwrite_destination = overwrite ? 1 : 0;
    d.handle_unsupported = 2;
    d.datatype = u"JPG";
    return d;
}

class GatePump {
  public:
    GatePump() {
        char folder[] = "/tmp/zirida-folder-gate-XXXXXX";
        if (::mkdtemp(folder) == nullptr) return;
        folder_ = folder;
        const std::string path = folder_ + "/s";
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path.c_str());
        if (listener_ >= 0 &&
            ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(listener_, 8) == 0)
            path_ = path;
    }
    ~GatePump() {
        Close();
        if (!folder_.empty()) {
            ::unlink((folder_ + "/s").c_str());
            ::rmdir(folder_.c_str());
        }
    }
    const std::string& Path() const { return path_; }
    // A run waiting to be answered goes on, and later runs pass the gate.
    void Close() {
        if (listener_ >= 0) ::close(listener_);
        listener_ = -1;
    }

    void Pump(const std::function<void(const std::string& point, pid_t pid)>& act) {
        for (;;) {
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) return;
            ucred peer{};
            socklen_t size = sizeof peer;
            ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size);
            std::string point;
            char c = 0;
            while (::recv(fd, &c, 1, 0) == 1 && c != '\n') point += c;
            if (act) act(point, peer.pid);
            ::send(fd, "g", 1, MSG_NOSIGNAL);
            ::close(fd);
        }
    }

  private:
    std::string folder_, path_;
    int listener_ = -1;
};

// The small test photo with a comment of its own after the start marker:
// another file of the same picture.
std::string PhotoVariant(const std::string& photo, const std::string& comment) {
    const size_t length = comment.size() + 2;
    std::string bytes = photo.substr(0, 2);
    bytes += "\xFF\xFE";
    bytes += static_cast<char>(length >> 8);
    bytes += static_cast<char>(length & 0xFF);
    bytes += comment;
    bytes += photo.substr(2);
    return bytes;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

enum class Setup {
    kFullDestination,
    kPhotoAddedDuringJob,
    kReadOnlyAtStart,
    kReadOnlyDuringJob,
    kPhotoReplaced,
    kRestartAfterPartlySettled,
    kEnhancerDies,
    kTriggerPlaceTaken,
    kRecordUnwritable,
    kCopyEdited,
    kTriggerNotDelivered,
    kOtherProgramRetries,
    kNewFolderOfTheSameName,
    kRecordOfAnEarlierVersion,
    kRecordOfAnotherName,
};

struct FolderRow {
    const char* name;
    Setup setup;
    bool ownVolume;
    // The log line that says the first try failed; the set-up is mended
    // once it is there. Empty: nothing fails.
    const char* failure;
};

const FolderRow kFolderRows[] = {
    {"FullDestinationRetriedNoPhotoLost", Setup::kFullDestination, true,
     "failed: No space left on device. 1 source(s) stay"},
    {"PhotoAddedDuringTheJobStaysAndIsEnhancedNext", Setup::kPhotoAddedDuringJob, false, nullptr},
    {"ReadOnlyDestinationAtStartRetriedWhenMended", Setup::kReadOnlyAtStart, true,
     "failed: Read-only file system. 1 source(s) stay"},
    {"DestinationMadeReadOnlyDuringTheJobRetriedWhenMended", Setup::kReadOnlyDuringJob, true,
     "failed: Read-only file system. 1 source(s) stay"},
    {"PhotoReplacedDuringTheJobFolderRetried", Setup::kPhotoReplaced, false,
     "was replaced or changed during the job. 1 source(s) stay"},
    {"RestartAfterPartlySettledJobKeepsItsResults", Setup::kRestartAfterPartlySettled, false,
     "was replaced or changed during the job. 1 source(s) stay"},
    {"EnhancerDyingFolderRetriedAfterTheWait", Setup::kEnhancerDies, false,
     ". 1 source(s) stay and are offered again in"},
    {"TriggerThatCannotGoBackIsSaidWithWhereItWaits", Setup::kTriggerPlaceTaken, false,
     ". 1 source(s) stay and are offered again in"},
    {"RecordOfTheCleanUpUnwritableFolderWaits", Setup::kRecordUnwritable, false,
     "it says what earlier tries of the folder's job settled; the folder waits"},
    {"CopyEditedInTheDestinationItsSourceStays", Setup::kCopyEdited, false, nullptr},
    {"UndeliveredTriggerNoMarkerNotCountedEndLineLogged", Setup::kTriggerNotDelivered, false, nullptr},
    {"OtherProgramWithItsOwnDataFolderTakesTheRetryNoPhotoLost", Setup::kOtherProgramRetries, true,
     "failed: No space left on device. 1 source(s) stay"},
    {"NewFolderOfAFailedOnesNameIsANewJob", Setup::kNewFolderOfTheSameName, false,
     ". 1 source(s) stay and are offered again in"},
    {"RecordAnEarlierVersionKeptInTheDataFolderIsHonoured", Setup::kRecordOfAnEarlierVersion, false, nullptr},
    {"FolderRenamedSinceItsJobBeganIsANewJobForItsDestination", Setup::kRecordOfAnotherName, false, nullptr},
};

// A program over the hot folder hot and the destination root out, each in a
// scratch folder of the test, running the real enhancer through the gate.
template <typename Row>
class FolderJobFixture : public ::testing::TestWithParam<Row> {
  protected:
    FolderJobFixture() : scratch_("sorvane_folder_jobs") {
        data = scratch_.Folder("data");
        hot = scratch_.Folder("hot");
        destinationRoot = scratch_.Folder("out");
        setup = DialogSetup(data);
    }
    void SetUp() override {
        if (gate.Path().empty()) GTEST_SKIP() << "cannot make the test gate's socket";
        ::setenv("ZIRIDA_ENHANCER_TEST_GATE", gate.Path().c_str(), 1);
    }
    void TearDown() override { ::unsetenv("ZIRIDA_ENHANCER_TEST_GATE"); }

    // The program's setup with its data folder at dataFolder.
    static SorvaneDlgSetup DialogSetup(const std::string& dataFolder) {
        fs::create_directories(dataFolder + "/Logs");
        SorvaneDlgSetup s = StandInDialogSetup(dataFolder, 300000);
        s.settings.stopAfterError = 0;
        s.environment.ziridaFolder = fs::path(ZIRIDA_COMMANDLINE).parent_path().string();
        s.environment.ziridaExe = "ZiridaCommandline";
        return s;
    }

    // Runs the event loop, answering the gate, until condition holds.
    bool Until(const std::function<bool()>& condition, int ms) {
        return ProcessUntil(
            [&] {
                gate.Pump(act);
                return condition();
            },
            ms);
    }

    std::unique_ptr<CSorvaneDlg> StartDialog() {
        auto dialog = std::make_unique<CSorvaneDlg>(setup);
        dialog->SetWatchPeriodMs(100);
        dialog->SetRetryTimings({200, 800});
        dialog->OnStart();
        return dialog;
    }
    void StopAndWait(CSorvaneDlg& dialog) {
        dialog.OnStop();
        ASSERT_TRUE(Until([&] { return Find<QPushButton>(&dialog, 1005)->isEnabled(); }, 60000));
    }

    // The small test photo, or empty (the test then skips).
    static std::string SmallPhoto() {
        std::ifstream in(SMALL_TEST_JPEG, std::ios::binary);
        std::string photo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A decoder fuzz input: its first byte chooses the fuzzer's path.
        if (photo.size() < 3 || photo.compare(1, 2, "\xFF\xD8") != 0) return std::string();
        return photo.substr(1);
    }

    hotfolder_test::ScratchFolder scratch_;
    GatePump gate;
    std::function<void(const std::string&, pid_t)> act;
    std::string data, hot, destinationRoot;
    SorvaneDlgSetup setup;
};

class FolderJobTable : public FolderJobFixture<FolderRow> {};

TEST_P(FolderJobTable, NoPhotoIsLostAndEveryFailureIsTriedAgain) {
    const FolderRow& row = GetParam();
    const std::string photo = SmallPhoto();
    if (photo.empty()) GTEST_SKIP() << "small test photo " << SMALL_TEST_JPEG << " not found";
    std::unique_ptr<SmallVolume> volume;
    if (row.ownVolume) {
        if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root (as in CI)";
        volume = std::make_unique<SmallVolume>(destinationRoot);
        if (!volume->Mounted())
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(volume->Error());
    }
    const bool overwrite = row.setup != Setup::kTriggerNotDelivered;
    HotfolderDefinition d = TriggerFolders(hot, destinationRoot, overwrite);
    // The job works in Album_busy and renames it at its end; an earlier
    // job's Album is replaced then.
    if (row.setup == Setup::kRestartAfterPartlySettled) d.dest_marker = u"*_busy";
    WriteDefinitions(data + "/Sorvane.xml", {d});

    const std::string album = hot + "/Album";
    const std::string done = destinationRoot + "/Album";
    std::vector<std::string> names = {"f1.jpg", "f2.jpg", "f3.jpg", "f4.jpg"};
    // The photos of a folder that went before this one.
    std::vector<std::string> earlier;
    fs::create_directories(album);
    for (const std::string& name : names) WriteBytes(album + "/" + name, PhotoVariant(photo, name));
    WriteBytes(album + "/notes.txt", "notes");
    // What an earlier job of the folder left: the first try cleans it up.
    fs::create_directories(done);
    WriteBytes(done + "/old.jpg", "old");
    // The folder's record cannot be read or written: a folder in its place.
    if (row.setup == Setup::kRecordUnwritable)
        fs::create_directories(album + "/.zirida-folder-job/in the way");
    // Another program over the same folders claims what it takes.
    if (row.setup == Setup::kOtherProgramRetries) setup.settings.multiInstance = 1;
    // An earlier version noted in the data folder that the folder's job had
    // begun (and cleared the destination): the job goes on from there.
    const std::string earlierRecord =
        data + "/Zirida/folder_jobs/" + platform::Sha256Hex(album.data(), album.size()) + ".begun";
    if (row.setup == Setup::kRecordOfAnEarlierVersion) {
        fs::create_directories(data + "/Zirida/folder_jobs");
        WriteBytes(earlierRecord, album + "\n" + done + "\n");
        // The trigger that job delivered.
        WriteBytes(done + "/album.go", "");
    }
    // The folder's job began under another name: its destination was
    // another folder.
    if (row.setup == Setup::kRecordOfAnotherName)
        WriteBytes(album + "/" + kFolderJobRecordName, "zirida folder job 1\nfolder =Elsewhere\ndelivered\n");
    // A file in the trigger's place: the trigger cannot be delivered.
    if (row.setup == Setup::kTriggerNotDelivered) WriteBytes(done + "/album.go", "the user's");

    // The set-up's act at the enhancer's steps; after each try the gate
    // lets the enhancer go.
    int named = 0;
    bool acted = false;
    act = [&](const std::string& point, pid_t pid) {
        const bool isNamed = point.rfind("named ", 0) == 0;
        named += isNamed ? 1 : 0;
        if (acted) return;
        switch (row.setup) {
            case Setup::kFullDestination:
            case Setup::kOtherProgramRetries:
                if (isNamed && named == 2) {
                    volume->Fill("filler");
                    acted = true;
                }
                break;
            case Setup::kNewFolderOfTheSameName:
                // Each try of the first folder dies after its first result.
                if (point.rfind("naming ", 0) == 0 && named >= 1 &&
                    fs::path(point.substr(7)).filename().string().rfind("f", 0) == 0)
                    ::kill(pid, SIGKILL);
                break;
            case Setup::kPhotoAddedDuringJob:
                if (isNamed) {
                    WriteBytes(album + "/late.jpg", PhotoVariant(photo, "late"));
                    names.push_back("late.jpg");
                    acted = true;
                }
                break;
            case Setup::kReadOnlyDuringJob:
                // A file written now would keep the volume writable: the
                // next step is tried.
                if (isNamed && volume->ReadOnly(true) == 0) acted = true;
                break;
            case Setup::kPhotoReplaced:
            case Setup::kRestartAfterPartlySettled:
                if (isNamed && named == 2) {
                    // The photo of the output just written is replaced.
                    const std::string name = fs::path(point.substr(6)).filename().string();
                    const std::string replacement = album + "/.replacement";
                    WriteBytes(replacement, PhotoVariant(photo, "replacement of " + name));
                    fs::rename(replacement, album + "/" + name);
                    acted = true;
                }
                break;
            case Setup::kCopyEdited:
                if (isNamed) {
                    WriteBytes(done + "/notes.txt", "edited");
                    acted = true;
                }
                break;
            case Setup::kEnhancerDies:
            case Setup::kTriggerPlaceTaken:
                if (point.rfind("naming ", 0) == 0 && named == 1) {
                    // The trigger dropped again takes the kept one's place.
                    if (row.setup == Setup::kTriggerPlaceTaken) WriteBytes(album + "/album.go", "again");
                    ::kill(pid, SIGKILL);
                    acted = true;
                }
                break;
            default:
                break;
        }
    };

    auto dialog = StartDialog();
    // Whatever happens below, the gate lets every run go before the dialog
    // waits for its jobs.
    struct GateCloser {
        GatePump& gate;
        ~GateCloser() { gate.Close(); }
    } closer{gate};
    // Writable when the program starts (it checks), read-only when the
    // folder's job begins.
    if (row.setup == Setup::kReadOnlyAtStart) {
        ASSERT_EQ(volume->ReadOnly(true), 0);
    }
    WriteBytes(album + "/album.go", "");
    if (row.failure != nullptr) {
        ASSERT_TRUE(Until([&] { return LinesWith(*dialog, row.failure) > 0; }, 60000)) << Joined(*dialog);
        // The folder waits for its retry; it gets its trigger back, or it
        // would never be done below.
        ASSERT_TRUE(Until([&] { return LinesWith(*dialog, "offered again in") > 0; }, 60000))
            << Joined(*dialog);
        switch (row.setup) {
            case Setup::kFullDestination:
                fs::remove(destinationRoot + "/filler");
                break;
            case Setup::kReadOnlyAtStart:
            case Setup::kReadOnlyDuringJob:
                ASSERT_EQ(volume->ReadOnly(false), 0);
                break;
            case Setup::kRecordUnwritable:
                fs::remove_all(album + "/.zirida-folder-job");
                break;
            case Setup::kOtherProgramRetries: {
                // The retry is taken by another program, with its own data
                // folder, over the same hot folder and destination.
                StopAndWait(*dialog);
                dialog.reset();
                fs::remove(destinationRoot + "/filler");
                const std::string other = scratch_.Folder("other-data");
                setup = DialogSetup(other);
                setup.settings.multiInstance = 1;
                WriteDefinitions(other + "/Sorvane.xml", {d});
                dialog = StartDialog();
                break;
            }
            case Setup::kNewFolderOfTheSameName: {
                // The failed folder's tries wrote a result before they died;
                // the operator deletes the folder and drops a new one of its
                // name with other photos.
                StopAndWait(*dialog);
                int written = 0;
                for (const std::string& name : names) written += Exists(done + "/" + name) ? 1 : 0;
                ASSERT_GT(written, 0);
                fs::remove_all(album);
                fs::create_directories(album);
                earlier = names;
                names = {"g1.jpg", "g2.jpg", "g3.jpg"};
                for (const std::string& name : names)
                    WriteBytes(album + "/" + name, PhotoVariant(photo, "new " + name));
                WriteBytes(album + "/notes.txt", "notes");
                dialog->OnStart();
                WriteBytes(album + "/album.go", "");
                break;
            }
            default:
                break;
        }
    }
    if (row.setup == Setup::kTriggerNotDelivered) {
        ASSERT_TRUE(Until([&] { return LinesWith(*dialog, "ended unfinished") > 0; }, 60000))
            << Joined(*dialog);
        EXPECT_FALSE(Exists(done + "/zirida.ready"));
        EXPECT_EQ(Find<QLabel>(&*dialog, 1020)->text(), QStringLiteral("0"));
        EXPECT_EQ(ReadFile(done + "/album.go"), "the user's");
        StopAndWait(*dialog);
        EXPECT_NE(DailyLogText(data).find("ended unfinished: the trigger album.go cannot be delivered"),
                  std::string::npos)
            << DailyLogText(data);
    } else if (row.setup == Setup::kCopyEdited) {
        // Its copy is no longer what it was: the file stays in the folder,
        // which stays with it.
        ASSERT_TRUE(Until([&] { return Exists(done + "/zirida.ready"); }, 60000)) << Joined(*dialog);
        StopAndWait(*dialog);
        EXPECT_EQ(ReadFile(album + "/notes.txt"), "notes");
        EXPECT_EQ(ReadFile(done + "/notes.txt"), "edited");
        for (const std::string& name : names) EXPECT_FALSE(Exists(album + "/" + name)) << name;
        return;
    } else {
        ASSERT_TRUE(Until([&] { return !Exists(album) && Exists(done + "/zirida.ready"); }, 60000))
            << Joined(*dialog);
        EXPECT_TRUE(Exists(done + "/album.go"));
        // The clean-up ran once, before the first try; never for a job an
        // earlier version began.
        EXPECT_EQ(Exists(done + "/old.jpg"), row.setup == Setup::kRecordOfAnEarlierVersion);
        EXPECT_FALSE(Exists(earlierRecord));
        EXPECT_FALSE(Exists(done + "/" + kFolderJobRecordName));
        StopAndWait(*dialog);
    }
    // Every photo has its enhanced result, the copied file is there, and
    // nothing the program removed itself is said to be gone.
    for (const std::string& name : names)
        EXPECT_EQ(ReadFile(done + "/" + name).substr(0, 2), "\xFF\xD8") << name;
    EXPECT_EQ(ReadFile(done + "/notes.txt"), "notes");
    EXPECT_FALSE(Exists(album));
    EXPECT_EQ(DailyLogText(data).find("is gone"), std::string::npos) << DailyLogText(data);
    // A new folder of a name is a new job: what the deleted one's tries
    // wrote is cleared with the rest.
    for (const std::string& name : earlier) EXPECT_FALSE(Exists(done + "/" + name)) << name;
    if (row.setup == Setup::kTriggerPlaceTaken) {
        EXPECT_NE(DailyLogText(data).find("cannot go back to " + album +
                                          "/album.go: a file of that name is "
                                          "there; it waits as " +
                                          data + "/Trigger/"),
                  std::string::npos)
            << DailyLogText(data);
    }
    if (row.setup == Setup::kPhotoAddedDuringJob) {
        // No failure: the folder is offered again at once.
        EXPECT_NE(DailyLogText(data).find("during the job; they stay"), std::string::npos)
            << DailyLogText(data);
        EXPECT_EQ(DailyLogText(data).find("failure"), std::string::npos) << DailyLogText(data);
        EXPECT_EQ(DailyLogText(data).find("failed"), std::string::npos) << DailyLogText(data);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, FolderJobTable, ::testing::ValuesIn(kFolderRows),
                         [](const ::testing::TestParamInfo<FolderRow>& info) {
                             return std::string(info.param.name);
                         });

// A file a folder job keeps in the folder, for a cause of its own.
enum class Kept {
    kListBreakingName,    // x|y.jpg: the enhancer's list cannot carry its name
    kCrasher,             // crash.jpg: the enhancer dies on it, every time
    kRefusedName,         // what?.jpg: the destination (exFAT) refuses its output's name
    kRefusedCopy,         // c:d.txt: copied as it is, under a name the destination refuses
    kRefusedUnprocessed,  // bad?.jpg: not a photo, moved unprocessed under a refused name
};

// What the operator does once the rest of the folder is delivered.
enum class Then {
    kRenamedAndNewTrigger,
    kRenamedOnly,
    kNewTriggerOnly,
    // The kept file replaced by a good photo of its name, no new trigger.
    kReplacedOnly,
    // The kept file touched, its content as it was: offered again once, and
    // then not again while it stays so.
    kTouchedOnly,
    // Nothing: the folder is not offered again.
    kNothing,
    // The folder keeps a second file; the first one is deleted: offered
    // again once, and then not again while the second stays as it is.
    kOneOfTwoDeleted,
};

// Which program sees the folder after the job that kept the file.
enum class Later {
    kSameProgram,
    // The program ended and started again, with the same data folder.
    kRestarted,
    // Another program, with a data folder of its own, over the same hot
    // folder and destination (both claim what they take).
    kOtherProgram,
};

struct KeptRow {
    const char* name;
    Kept kept;
    bool busyMarker;
    Then then;
    // The new trigger's content; the first one is empty. Another content
    // replaces the trigger the first job delivered, the same is left.
    const char* newTrigger = "";
    // A busy folder of the destination's name is there when the folder is
    // offered again: the folder the first job delivered stays as it is.
    bool busyFolderThere = false;
    Later later = Later::kSameProgram;
};

const KeptRow kKeptRows[] = {
    {"NameTheListCannotCarryRenamedNewTriggerNothingLost", Kept::kListBreakingName, false,
     Then::kRenamedAndNewTrigger},
    {"NameTheListCannotCarryRenamedNewTriggerBusyMarkerNothingLost", Kept::kListBreakingName, true,
     Then::kRenamedAndNewTrigger, "again"},
    {"NameTheListCannotCarryRenamedOfferedWithoutANewTrigger", Kept::kListBreakingName, false,
     Then::kRenamedOnly},
    {"BusyFolderOfTheNameThereTheDeliveredFolderIsKept", Kept::kListBreakingName, true,
     Then::kRenamedAndNewTrigger, "", true},
    {"CrasherKeptTheRestDeliveredNotRunAgain", Kept::kCrasher, false, Then::kNewTriggerOnly},
    {"CrasherReplacedByAGoodPhotoIsEnhanced", Kept::kCrasher, false, Then::kReplacedOnly},
    {"CrasherTouchedOfferedOnceNotRunAgain", Kept::kCrasher, false, Then::kTouchedOnly},
    {"NameTheDestinationRefusesKeptTheRestDeliveredNotRunAgain", Kept::kRefusedName, false,
     Then::kNewTriggerOnly},
    {"CopyWhoseNameTheDestinationRefusesKeptNotCopiedAgain", Kept::kRefusedCopy, false,
     Then::kNewTriggerOnly},
    {"UnprocessedFileWhoseNameTheDestinationRefusesKept", Kept::kRefusedUnprocessed, false,
     Then::kNewTriggerOnly},
    {"OneOfTwoKeptFilesDeletedOfferedOnceNotRunAgain", Kept::kListBreakingName, false,
     Then::kOneOfTwoDeleted},
    {"RestartedThenRenamedFinishedWithoutANewTrigger", Kept::kListBreakingName, false, Then::kRenamedOnly, "",
     false, Later::kRestarted},
    {"OtherProgramThenRenamedFinishedWithoutANewTrigger", Kept::kListBreakingName, false, Then::kRenamedOnly,
     "", false, Later::kOtherProgram},
    {"RestartedUnchangedNotOffered", Kept::kListBreakingName, false, Then::kNothing, "", false,
     Later::kRestarted},
};

class KeptInTheFolderTable : public FolderJobFixture<KeptRow> {};

TEST_P(KeptInTheFolderTable, RestDeliveredAndTheFolderOfferedAgainNothingLost) {
    const KeptRow& row = GetParam();
    const std::string photo = SmallPhoto();
    if (photo.empty()) GTEST_SKIP() << "small test photo " << SMALL_TEST_JPEG << " not found";
    const bool refused = row.kept == Kept::kRefusedName || row.kept == Kept::kRefusedCopy ||
                         row.kept == Kept::kRefusedUnprocessed;
    std::unique_ptr<ExfatFolder> stick;
    std::string root = destinationRoot;
    if (refused) {
        stick = std::make_unique<ExfatFolder>(scratch_.Folder("exfat-scratch"));
        if (!stick->Ready()) GTEST_SKIP() << stick->Reason();
        root = stick->Path();
    }
    HotfolderDefinition d = TriggerFolders(hot, root, true);
    if (row.busyMarker) d.dest_marker = u"*_busy";
    WriteDefinitions(data + "/Sorvane.xml", {d});
    if (row.later == Later::kOtherProgram) setup.settings.multiInstance = 1;

    const std::string album = hot + "/Album";
    const std::string done = root + "/Album";
    const std::string busy = root + "/Album_busy";
    std::string kept, keptBytes;
    switch (row.kept) {
        case Kept::kListBreakingName:
            kept = "x|y.jpg";
            break;
        case Kept::kCrasher:
            kept = "crash.jpg";
            break;
        case Kept::kRefusedName:
            kept = "what?.jpg";
            break;
        case Kept::kRefusedCopy:
            kept = "c:d.txt";
            keptBytes = "more notes";
            break;
        case Kept::kRefusedUnprocessed:
            kept = "bad?.jpg";
            keptBytes = "not a photo";
            break;
    }
    if (keptBytes.empty()) keptBytes = PhotoVariant(photo, kept);
    std::vector<std::string> names = {"f1.jpg", "f2.jpg", "f3.jpg"};
    fs::create_directories(album);
    for (const std::string& name : names) WriteBytes(album + "/" + name, PhotoVariant(photo, name));
    WriteBytes(album + "/" + kept, keptBytes);
    // What the folder keeps besides, when one of two kept files goes.
    const std::string second = row.then == Then::kOneOfTwoDeleted ? "p|q.jpg" : "";
    if (!second.empty()) WriteBytes(album + "/" + second, PhotoVariant(photo, second));
    WriteBytes(album + "/notes.txt", "notes");

    // The enhancer dies whenever it comes to the crasher's output, while it
    // is the crasher.
    int crasherRuns = 0;
    bool crasherReplaced = false;
    act = [&](const std::string& point, pid_t pid) {
        if (row.kept == Kept::kCrasher && !crasherReplaced && point == "naming " + done + "/" + kept) {
            ++crasherRuns;
            ::kill(pid, SIGKILL);
        }
    };
    auto dialog = StartDialog();
    struct GateCloser {
        GatePump& gate;
        ~GateCloser() { gate.Close(); }
    } closer{gate};
    // The log lines of the programs that ran before this one.
    std::string earlierLog;
    const auto lines = [&](const std::string& text) {
        int count = LinesWith(*dialog, text);
        std::istringstream earlier(earlierLog);
        for (std::string line; std::getline(earlier, line);)
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    };
    const std::string stays = "it is offered again when a file it keeps changes or a new trigger comes";
    WriteBytes(album + "/album.go", "");
    // The rest is delivered; the folder stays with the file it keeps.
    ASSERT_TRUE(
        Until([&] { return LinesWith(*dialog, stays) == 1 && Exists(done + "/zirida.ready"); }, 60000))
        << Joined(*dialog);
    for (const std::string& name : names) {
        EXPECT_EQ(ReadFile(done + "/" + name).substr(0, 2), "\xFF\xD8") << name;
        EXPECT_FALSE(Exists(album + "/" + name)) << name;
    }
    EXPECT_TRUE(Exists(album + "/" + kept));
    EXPECT_TRUE(Exists(done + "/album.go"));
    if (row.later != Later::kSameProgram) {
        // The folder is all that tells the next program what its job keeps.
        StopAndWait(*dialog);
        earlierLog = Joined(*dialog);
        dialog.reset();
        if (row.later == Later::kOtherProgram) {
            const std::string other = scratch_.Folder("other-data");
            setup = DialogSetup(other);
            setup.settings.multiInstance = 1;
            WriteDefinitions(other + "/Sorvane.xml", {d});
        }
        dialog = StartDialog();
    }
    if (row.busyFolderThere) WriteBytes(scratch_.Folder("out/Album_busy") + "/other.txt", "other");
    std::string renewed;  // where the next job delivers
    if (row.then == Then::kRenamedAndNewTrigger || row.then == Then::kRenamedOnly) {
        fs::rename(album + "/" + kept, album + "/xy.jpg");
        renewed = "xy.jpg";
    } else if (row.then == Then::kReplacedOnly) {
        crasherReplaced = true;
        WriteBytes(album + "/.replacement", PhotoVariant(photo, "a good " + kept));
        fs::rename(album + "/.replacement", album + "/" + kept);
        renewed = kept;
    }
    if (row.then == Then::kOneOfTwoDeleted) fs::remove(album + "/" + kept);
    if (row.then == Then::kTouchedOnly) {
        timespec times[2]{};
        clock_gettime(CLOCK_REALTIME, &times[0]);
        times[0].tv_sec -= 30;
        times[1] = times[0];
        ASSERT_EQ(::utimensat(AT_FDCWD, (album + "/" + kept).c_str(), times, 0), 0);
    }
    if (row.then == Then::kRenamedAndNewTrigger || row.then == Then::kNewTriggerOnly)
        WriteBytes(album + "/album.go", row.newTrigger);
    const std::string started = "job started " + album;
    // Another folder dropped now is the next job, not the kept folder's.
    const auto noOtherJob = [&] {
        const int jobs = lines(started);
        fs::create_directories(hot + "/Other");
        WriteBytes(hot + "/Other/o.jpg", PhotoVariant(photo, "other"));
        WriteBytes(hot + "/Other/other.go", "");
        ASSERT_TRUE(Until([&] { return Exists(root + "/Other/zirida.ready"); }, 60000)) << Joined(*dialog);
        EXPECT_EQ(lines(started), jobs) << Joined(*dialog);
    };
    if (row.then == Then::kNothing) {
        noOtherJob();
        EXPECT_TRUE(Exists(album + "/" + kept));
    } else if (row.then == Then::kNewTriggerOnly || row.then == Then::kTouchedOnly ||
               row.then == Then::kOneOfTwoDeleted) {
        // Its next job takes nothing: what it keeps is as it was.
        ASSERT_TRUE(Until([&] { return lines(stays) == 2; }, 60000)) << Joined(*dialog);
        EXPECT_TRUE(Exists(album + "/" + (second.empty() ? kept : second)));
        if (row.then == Then::kTouchedOnly || row.then == Then::kOneOfTwoDeleted) {
            // Once that job's end is handled, the folder waits for a change
            // of what it keeps.
            ASSERT_TRUE(Until([&] { return lines("job finished " + album) == 2; }, 60000)) << Joined(*dialog);
            noOtherJob();
        }
    } else {
        if (row.busyFolderThere) {
            // Another's folder holds the busy name the delivered folder would
            // take to be added to: the folder waits, nothing written there.
            const std::string held = busy + " is there and is not what this job began";
            ASSERT_TRUE(Until([&] { return lines(held) >= 1; }, 60000)) << Joined(*dialog);
            EXPECT_TRUE(Exists(album + "/" + renewed));
            EXPECT_EQ(ReadFile(busy + "/other.txt"), "other");
            EXPECT_EQ(std::distance(fs::directory_iterator(busy), fs::directory_iterator()), 1);
            // Moved away as the line says, the folder adds to its delivery.
            fs::rename(busy, root + "/Album other");
        }
        // Its next job enhances the renamed or replaced photo into the same
        // destination.
        ASSERT_TRUE(Until([&] { return !Exists(album); }, 60000)) << Joined(*dialog);
    }
    StopAndWait(*dialog);
    // Nothing the first job delivered is lost.
    for (const std::string& name : names)
        EXPECT_EQ(ReadFile(done + "/" + name).substr(0, 2), "\xFF\xD8") << name;
    EXPECT_EQ(ReadFile(done + "/notes.txt"), "notes");
    EXPECT_TRUE(Exists(done + "/zirida.ready"));
    if (!renewed.empty()) {
        EXPECT_EQ(ReadFile(done + "/" + renewed).substr(0, 2), "\xFF\xD8") << renewed;
    }
    if (row.busyFolderThere) {
        // The delivered folder is not replaced by the busy one, nor is
        // anything left under the busy name.
        EXPECT_EQ(ReadFile(root + "/Album other/other.txt"), "other");
        EXPECT_FALSE(Exists(done + "/other.txt"));
        EXPECT_FALSE(Exists(busy));
        EXPECT_EQ(lines("Cannot rename destination folder"), 0) << Joined(*dialog);
    } else {
        EXPECT_EQ(ReadFile(done + "/album.go"),
                  row.then == Then::kNewTriggerOnly || row.then == Then::kRenamedAndNewTrigger
                      ? row.newTrigger
                      : "");
        EXPECT_FALSE(Exists(busy));
    }
    EXPECT_FALSE(Exists(done + "/" + std::string(kFolderJobRecordName)));
    // Every trigger was delivered: none waits in the data folder.
    std::error_code ec;
    for (fs::directory_iterator it(data + "/Trigger", ec), end; !ec && it != end; it.increment(ec))
        ADD_FAILURE() << "a trigger waits: " << it->path();
    EXPECT_EQ(DailyLogText(data).find("cannot be delivered"), std::string::npos) << DailyLogText(data);
    // What the folder keeps is not taken again while it is as it was.
    const char* keptLine = nullptr;
    switch (row.kept) {
        case Kept::kListBreakingName:
            keptLine = "which the enhancer's list cannot take";
            break;
        case Kept::kCrasher:
            keptLine = "the enhancer died on it twice";
            EXPECT_EQ(crasherRuns, 2);
            break;
        case Kept::kRefusedName:
            keptLine = "Error -155";
            break;
        case Kept::kRefusedCopy:
            keptLine = "cannot copy";
            break;
        case Kept::kRefusedUnprocessed:
            keptLine = "Cannot move unprocessed file";
            break;
    }
    EXPECT_EQ(lines(keptLine), second.empty() ? 1 : 2) << earlierLog << Joined(*dialog);
    // A file kept for what it is does not fail the folder's job (the busy
    // name another's folder held did, until it was moved away).
    if (row.kept != Kept::kCrasher) {
        const int heldBusy = lines("ended unfinished: " + busy + " is there and is not what this job began");
        EXPECT_EQ(heldBusy > 0, row.busyFolderThere) << earlierLog << Joined(*dialog);
        EXPECT_EQ(lines("ended unfinished") - heldBusy, 0) << earlierLog << Joined(*dialog);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, KeptInTheFolderTable, ::testing::ValuesIn(kKeptRows),
                         [](const ::testing::TestParamInfo<KeptRow>& info) {
                             return std::string(info.param.name);
                         });

// What a folder and its record go through between two jobs of the folder,
// or what a folder arrives with.
enum class Between {
    // Renamed, a kept file fixed and a job under the new name, renamed back.
    kRenamedAwayAndBack,
    // As above, with a job under a third name between.
    kRenamedTwiceAwayAndBack,
    // Its hot folder is an exFAT volume, unmounted and mounted again: the
    // folder's inode number is another.
    kExfatRemounted,
    // The record damaged; the operator deletes it as the log says.
    kRecordDamagedThenDeleted,
    kRecordCutInsideTheFolderName,
    kRecordWithoutItsDeliveredLine,
    // A kept file's size in the record one off.
    kKeptSizeOffByOne,
    // A new folder with a copy of another folder's record.
    kCopiedRecord,
    // A new folder of the name of a deleted one whose job an earlier version
    // recorded in the data folder.
    kEarlierVersionsRecordOfADeletedFolder,
    // The folder's job ran under the earlier version, which kept its record
    // in its own form in the folder and none in the destination; after the
    // start the record is damaged, and the operator deletes it as the log
    // says.
    kEarlierVersionsDeliveryRecordDamagedThenDeleted,
    // The folder is moved out of the hot folder; a new folder of its name
    // comes and its job replaces the destination, as the definition says;
    // the folder comes back with a mended photo and a trigger.
    kOtherFolderOfItsNameDeliveredMeanwhile,
    // A new folder with a record of the earlier version's form.
    kEarlierFormRecord,
};

struct LaterJobRow {
    const char* name;
    Between between;
    bool busyMarker;
};

const LaterJobRow kLaterJobRows[] = {
    {"RenamedAwayAndBackKeepsWhatItDelivered", Between::kRenamedAwayAndBack, false},
    {"RenamedAwayAndBackBusyMarkerKeepsWhatItDelivered", Between::kRenamedAwayAndBack, true},
    {"RenamedTwiceAwayAndBackBusyMarkerKeepsWhatItDelivered", Between::kRenamedTwiceAwayAndBack, true},
    {"HotFolderOnExfatRemountedBetweenTwoJobsNothingRemoved", Between::kExfatRemounted, false},
    {"DamagedRecordDeletedByTheOperatorNothingRemoved", Between::kRecordDamagedThenDeleted, false},
    {"RecordCutInsideTheFolderNameNothingRemoved", Between::kRecordCutInsideTheFolderName, false},
    {"RecordWithoutItsDeliveredLineNothingRemoved", Between::kRecordWithoutItsDeliveredLine, true},
    {"KeptEntrysSizeOffByOneAtMostOneJobNoRename", Between::kKeptSizeOffByOne, true},
    {"FolderArrivingWithACopiedRecordIsANewJob", Between::kCopiedRecord, false},
    {"EarlierVersionsRecordOfADeletedFolderNewFolderIsANewJob",
     Between::kEarlierVersionsRecordOfADeletedFolder, false},
    {"EarlierVersionsDeliveryDamagedRecordDeletedByTheOperatorNothingRemoved",
     Between::kEarlierVersionsDeliveryRecordDamagedThenDeleted, false},
    {"EarlierVersionsDeliveryBusyMarkerDamagedRecordDeletedByTheOperatorNothingRemoved",
     Between::kEarlierVersionsDeliveryRecordDamagedThenDeleted, true},
    {"OtherFolderOfItsNameDeliveredMeanwhileTheFolderWaitsWithItsCause",
     Between::kOtherFolderOfItsNameDeliveredMeanwhile, false},
    {"OtherFolderOfItsNameDeliveredMeanwhileBusyMarkerTheFolderWaitsWithItsCause",
     Between::kOtherFolderOfItsNameDeliveredMeanwhile, true},
    {"FolderArrivingWithAnEarlierFormRecordIsANewJob", Between::kEarlierFormRecord, false},
};

// Unmounts the FUSE volume at mountPoint and mounts its device there again.
// Empty, or what failed.
std::string RemountExfat(const std::string& mountPoint) {
    std::ifstream mounts("/proc/self/mountinfo");
    std::string device;
    for (std::string line; std::getline(mounts, line);) {
        std::istringstream fields(line);
        std::string id, parent, numbers, root, point, rest;
        fields >> id >> parent >> numbers >> root >> point;
        if (point != mountPoint) continue;
        const size_t dash = line.find(" - ");
        std::istringstream after(line.substr(dash + 3));
        std::string type;
        after >> type >> device;
    }
    if (device.empty()) return "no volume is mounted at " + mountPoint;
    if (::umount2(mountPoint.c_str(), 0) != 0) return std::string("umount: ") + std::strerror(errno);
    platform::ChildOptions options;
    options.idlePriority = false;
    options.timeoutMs = 60000;
    const platform::ChildResult mounted =
        platform::RunChild({"/usr/sbin/mount.exfat-fuse", device, mountPoint}, options);
    return mounted.Succeeded() ? std::string() : "mount.exfat-fuse: " + mounted.output;
}

uint64_t InodeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_ino) : 0;
}

class LaterJobTable : public FolderJobFixture<LaterJobRow> {};

TEST_P(LaterJobTable, WhatTheFolderDeliveredStaysAndAForeignRecordIsANewJob) {
    const LaterJobRow& row = GetParam();
    const std::string photo = SmallPhoto();
    if (photo.empty()) GTEST_SKIP() << "small test photo " << SMALL_TEST_JPEG << " not found";
    std::unique_ptr<ExfatFolder> volume;
    std::string root = hot;
    if (row.between == Between::kExfatRemounted) {
        volume = std::make_unique<ExfatFolder>(scratch_.Folder("exfat-scratch"));
        if (!volume->Ready()) GTEST_SKIP() << volume->Reason();
        root = volume->Path();
    }
    HotfolderDefinition d = TriggerFolders(root, destinationRoot, true);
    if (row.busyMarker) d.dest_marker = u"*_busy";
    WriteDefinitions(data + "/Sorvane.xml", {d});

    const std::string album = root + "/Album";
    const std::string done = destinationRoot + "/Album";
    const std::string record = album + "/" + kFolderJobRecordName;
    const std::vector<std::string> names = {"f1.jpg", "f2.jpg", "f3.jpg"};
    const bool arrives = row.between == Between::kCopiedRecord ||
                         row.between == Between::kEarlierVersionsRecordOfADeletedFolder ||
                         row.between == Between::kEarlierFormRecord;
    const bool earlierVersion = row.between == Between::kEarlierVersionsDeliveryRecordDamagedThenDeleted;
    // The files the first job keeps: names the enhancer's list cannot
    // carry; on exFAT, which takes no such name, a photo the enhancer dies
    // on twice.
    const bool crasher = row.between == Between::kExfatRemounted;
    const std::vector<std::string> keeps =
        crasher ? std::vector<std::string>{"crash.jpg"} : std::vector<std::string>{"x|y.jpg", "p|q.jpg"};
    bool crasherReplaced = false;
    act = [&](const std::string& point, pid_t pid) {
        if (crasher && !crasherReplaced && point == "naming " + done + "/crash.jpg") ::kill(pid, SIGKILL);
    };
    if (!arrives) {
        fs::create_directories(album);
        if (earlierVersion) fs::create_directories(done);
        // Folders the remounted volume is to meet before the album, so that
        // the album's number is another after the mount.
        if (crasher)
            for (const char* other : {"a1", "a2", "a3"}) fs::create_directories(root + "/" + other);
        for (const std::string& name : names)
            WriteBytes((earlierVersion ? done : album) + "/" + name, PhotoVariant(photo, name));
        for (const std::string& name : keeps) WriteBytes(album + "/" + name, PhotoVariant(photo, name));
    }
    const std::string earlierForm =
        "zirida folder job 1\nfolder =Album\ndelivered\ntrigger " + platform::Sha256Hex("", 0) + "\n";
    if (earlierVersion) {
        // What the earlier version's job left: the delivered photos with its
        // trigger and "zirida.ready", and the files it kept in the folder.
        WriteBytes(done + "/album.go", "");
        WriteBytes(done + "/zirida.ready", "");
        WriteBytes(record, earlierForm);
    }
    // An unrelated earlier result in the destination, and the trigger its
    // job delivered.
    if (arrives) {
        fs::create_directories(done);
        WriteBytes(done + "/old.jpg", "old");
        WriteBytes(done + "/album.go", "");
    }
    if (row.between == Between::kCopiedRecord) {
        // Another folder's job kept good.jpg for a cause of its own and
        // delivered; a copy of that folder's record comes with this one.
        const std::string elsewhere = scratch_.Folder("elsewhere/Album");
        WriteBytes(elsewhere + "/good.jpg", PhotoVariant(photo, "good"));
        FolderJobRecord foreign;
        foreign.jobId = NewFolderJobId();
        foreign.folderName = "Album";
        foreign.delivered = true;
        foreign.triggerSha256 = platform::Sha256Hex("", 0);
        KeptFileRecord kept;
        kept.name = "good.jpg";
        kept.cause = "the destination refuses its name";
        kept.sha256 =
            platform::Sha256Hex(PhotoVariant(photo, "good").data(), PhotoVariant(photo, "good").size());
        foreign.kept.push_back(kept);
        ASSERT_EQ(WriteFolderJobRecord(elsewhere, foreign), 0);
        fs::create_directories(album);
        WriteBytes(album + "/f1.jpg", PhotoVariant(photo, "f1.jpg"));
        fs::copy(elsewhere, album, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    const std::string earlierRecord =
        data + "/Zirida/folder_jobs/" + platform::Sha256Hex(album.data(), album.size()) + ".begun";
    if (row.between == Between::kEarlierVersionsRecordOfADeletedFolder) {
        fs::create_directories(data + "/Zirida/folder_jobs");
        WriteBytes(earlierRecord, album + "\n" + done + "\n");
    }

    auto dialog = StartDialog();
    struct GateCloser {
        GatePump& gate;
        ~GateCloser() { gate.Close(); }
    } closer{gate};
    const auto log = [&] { return DailyLogText(data); };
    const auto count = [&](const std::string& text) {
        int n = 0;
        const std::string all = log();
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
        return n;
    };
    const std::string stays = "it is offered again when a file it keeps changes or a new trigger comes";

    if (arrives) {
        if (row.between == Between::kEarlierVersionsRecordOfADeletedFolder) {
            // The start dropped the record of the folder that is gone.
            EXPECT_FALSE(Exists(earlierRecord));
            fs::create_directories(album);
            for (const std::string& name : names) WriteBytes(album + "/" + name, PhotoVariant(photo, name));
        }
        if (row.between == Between::kEarlierFormRecord) {
            // It comes after the start, which bound the records of that form
            // where they stood.
            fs::create_directories(album);
            for (const std::string& name : names) WriteBytes(album + "/" + name, PhotoVariant(photo, name));
            WriteBytes(record, earlierForm);
        }
        WriteBytes(album + "/album.go", "");
        ASSERT_TRUE(Until([&] { return !Exists(album) && Exists(done + "/zirida.ready"); }, 60000)) << log();
        StopAndWait(*dialog);
        // A new job: its first try cleared the destination, and whatever the
        // record said, the files are this job's to take.
        EXPECT_FALSE(Exists(done + "/old.jpg")) << log();
        EXPECT_EQ(ReadFile(done + "/f1.jpg").substr(0, 2), "\xFF\xD8");
        if (row.between == Between::kCopiedRecord) {
            EXPECT_EQ(ReadFile(done + "/good.jpg").substr(0, 2), "\xFF\xD8");
            EXPECT_EQ(log().find("refuses its name"), std::string::npos) << log();
            EXPECT_NE(log().find("is the record of another folder"), std::string::npos) << log();
        }
        if (row.between == Between::kEarlierFormRecord) {
            EXPECT_NE(log().find("which came with the folder after the start"), std::string::npos) << log();
        }
        EXPECT_EQ(log().find("ended unfinished"), std::string::npos) << log();
        return;
    }

    if (earlierVersion) {
        // The start took the record into the current form.
        ASSERT_EQ(ReadFile(record).rfind("zirida folder job 2\n", 0), 0u) << ReadFile(record) << log();
    } else {
        // The first job delivers the photos and keeps what it cannot take.
        WriteBytes(album + "/album.go", "");
        ASSERT_TRUE(Until([&] { return count(stays) == 1 && Exists(done + "/zirida.ready"); }, 60000))
            << log();
        for (const std::string& name : names)
            ASSERT_EQ(ReadFile(done + "/" + name).substr(0, 2), "\xFF\xD8") << name;
        ASSERT_TRUE(Exists(record));
    }
    // The operator mends what the folder keeps, and drops a trigger.
    const auto mend = [&](const std::string& folder, const std::string& kept) {
        if (kept == "crash.jpg") {
            crasherReplaced = true;
            WriteBytes(folder + "/.replacement", PhotoVariant(photo, "a good crash.jpg"));
            fs::rename(folder + "/.replacement", folder + "/crash.jpg");
            return;
        }
        fs::rename(folder + "/" + kept, folder + "/" + kept.substr(0, 1) + kept.substr(2));
    };
    const auto damaged = [&](const std::string& text) {
        // The folder waits with the cause in its own words and what to do,
        // said as no failed move.
        ASSERT_TRUE(Until([&] { return count("offered again in") > 0; }, 60000)) << log();
        const std::string words = "Delete " + record + " to let the folder go on; what it delivered stays";
        EXPECT_NE(log().find("ended unfinished: Cannot read " + record + ": " + text), std::string::npos)
            << log();
        EXPECT_NE(log().find(words), std::string::npos) << log();
        EXPECT_EQ(log().find("Error Moving Files"), std::string::npos) << log();
        for (const std::string& name : names) EXPECT_TRUE(Exists(done + "/" + name)) << name;
        fs::remove(record);
    };
    std::string text = ReadFile(record);
    switch (row.between) {
        case Between::kRenamedAwayAndBack: {
            const std::string album2 = root + "/Album2";
            fs::rename(album, album2);
            mend(album2, keeps[0]);
            WriteBytes(album2 + "/album.go", "");
            ASSERT_TRUE(Until([&] { return count(stays) == 2; }, 60000)) << log();
            EXPECT_EQ(ReadFile(destinationRoot + "/Album2/xy.jpg").substr(0, 2), "\xFF\xD8") << log();
            fs::rename(album2, album);
            mend(album, keeps[1]);
            WriteBytes(album + "/album.go", "");
            break;
        }
        case Between::kRenamedTwiceAwayAndBack: {
            const std::string album2 = root + "/Album2";
            const std::string album3 = root + "/Album3";
            fs::rename(album, album2);
            mend(album2, keeps[0]);
            WriteBytes(album2 + "/album.go", "");
            ASSERT_TRUE(Until([&] { return count(stays) == 2; }, 60000)) << log();
            fs::rename(album2, album3);
            WriteBytes(album3 + "/album.go", "");
            ASSERT_TRUE(Until([&] { return count(stays) == 3; }, 60000)) << log();
            EXPECT_TRUE(Exists(destinationRoot + "/Album3/zirida.ready")) << log();
            fs::rename(album3, album);
            mend(album, keeps[1]);
            WriteBytes(album + "/album.go", "");
            break;
        }
        case Between::kExfatRemounted: {
            StopAndWait(*dialog);
            dialog.reset();
            const uint64_t before = InodeOf(album);
            ASSERT_EQ(RemountExfat(root), "");
            for (const char* other : {"a1", "a2", "a3"}) InodeOf(root + "/" + other);
            ASSERT_NE(InodeOf(album), before) << "the album kept its number across the mount";
            mend(album, keeps[0]);
            dialog = StartDialog();
            WriteBytes(album + "/album.go", "");
            break;
        }
        case Between::kOtherFolderOfItsNameDeliveredMeanwhile: {
            const std::string away = scratch_.Folder("away") + "/Album";
            fs::rename(album, away);
            fs::create_directories(album);
            WriteBytes(album + "/g1.jpg", PhotoVariant(photo, "g1"));
            WriteBytes(album + "/album.go", "");
            // Both jobs of the name have finished.
            const int finished = 2;
            ASSERT_TRUE(Until([&] { return count("job finished " + album) == finished; }, 60000)) << log();
            ASSERT_FALSE(Exists(album)) << log();
            ASSERT_EQ(ReadFile(done + "/g1.jpg").substr(0, 2), "\xFF\xD8") << log();
            const std::string delivery = ReadFile(done + "/" + kDeliveryRecordName);
            // The folder comes back at once, whether or not the watcher saw
            // the name free meanwhile.
            fs::rename(away, album);
            mend(album, keeps[0]);
            WriteBytes(album + "/album.go", "");
            // The folder's job neither adds to the other folder's delivery
            // nor removes it, and leaves nothing under the busy name; the
            // folder waits with its photo and the cause said.
            const std::string cause =
                "ended unfinished: " + done + " holds what the job of another folder delivered";
            ASSERT_TRUE(Until([&] { return count(cause) > 0 && count("offered again in") > 0; }, 60000))
                << log();
            StopAndWait(*dialog);
            EXPECT_NE(log().find("Rename " + album + " to deliver it under another name, or move " + done +
                                 " away to let it deliver there again"),
                      std::string::npos)
                << log();
            EXPECT_EQ(ReadFile(done + "/" + kDeliveryRecordName), delivery);
            EXPECT_EQ(ReadFile(done + "/g1.jpg").substr(0, 2), "\xFF\xD8");
            EXPECT_FALSE(Exists(done + "/xy.jpg")) << log();
            EXPECT_FALSE(Exists(destinationRoot + "/Album_busy")) << log();
            EXPECT_EQ(ReadFile(album + "/xy.jpg").substr(0, 2), "\xFF\xD8") << log();
            EXPECT_TRUE(Exists(album + "/album.go")) << log();
            EXPECT_EQ(count("job finished " + album), finished) << log();
            return;
        }
        case Between::kEarlierVersionsDeliveryRecordDamagedThenDeleted:
        case Between::kRecordDamagedThenDeleted:
            text[text.size() / 2] = static_cast<char>(text[text.size() / 2] ^ 0x20);
            WriteBytes(record, text);
            for (const std::string& kept : keeps) mend(album, kept);
            WriteBytes(album + "/album.go", "");
            damaged("it is damaged");
            break;
        case Between::kRecordCutInsideTheFolderName:
            WriteBytes(record, text.substr(0, text.find("folder =Al") + 10));
            for (const std::string& kept : keeps) mend(album, kept);
            WriteBytes(album + "/album.go", "");
            damaged("it is damaged");
            break;
        case Between::kRecordWithoutItsDeliveredLine:
            ASSERT_NE(text.find("\ndelivered\n"), std::string::npos) << text;
            WriteBytes(record, text.replace(text.find("\ndelivered\n"), 11, "\n"));
            for (const std::string& kept : keeps) mend(album, kept);
            WriteBytes(album + "/album.go", "");
            damaged("it is damaged");
            break;
        case Between::kKeptSizeOffByOne: {
            // The record as its job wrote it, but for one kept file's size.
            FolderJobRecord edited;
            std::string why;
            ASSERT_EQ(ReadFolderJobRecord(album, edited, why), 0) << why;
            ASSERT_FALSE(edited.kept.empty());
            edited.kept[0].size += 1;
            struct stat delivered {};
            ASSERT_EQ(::stat(done.c_str(), &delivered), 0);
            ASSERT_EQ(WriteFolderJobRecord(album, edited), 0);
            const std::string started = "job started " + album;
            // The watcher offers the folder for the change it sees; that job
            // finds the file as it was kept, and leaves nothing that offers
            // the folder again, nor renames what it delivered.
            ASSERT_TRUE(Until([&] { return count("job finished " + album) == 2; }, 60000)) << log();
            fs::create_directories(root + "/Other");
            WriteBytes(root + "/Other/o.jpg", PhotoVariant(photo, "other"));
            WriteBytes(root + "/Other/other.go", "");
            ASSERT_TRUE(Until([&] { return Exists(destinationRoot + "/Other/zirida.ready"); }, 60000))
                << log();
            EXPECT_EQ(count(started), 2) << log();
            struct stat after {};
            ASSERT_EQ(::stat(done.c_str(), &after), 0);
            EXPECT_EQ(after.st_ino, delivered.st_ino);
            EXPECT_EQ(after.st_ctim.tv_sec, delivered.st_ctim.tv_sec) << "the delivered folder was renamed";
            EXPECT_EQ(after.st_ctim.tv_nsec, delivered.st_ctim.tv_nsec) << "the delivered folder was renamed";
            EXPECT_FALSE(Exists(destinationRoot + "/Album_busy"));
            StopAndWait(*dialog);
            for (const std::string& name : names)
                EXPECT_EQ(ReadFile(done + "/" + name).substr(0, 2), "\xFF\xD8") << name;
            return;
        }
        default:
            break;
    }
    // The last job of the folder takes what it kept and the folder goes.
    ASSERT_TRUE(Until([&] { return !Exists(album); }, 60000)) << log();
    StopAndWait(*dialog);
    // Nothing the folder delivered is lost, under whatever name it came.
    for (const std::string& name : names)
        EXPECT_EQ(ReadFile(done + "/" + name).substr(0, 2), "\xFF\xD8") << name << "\n" << log();
    for (const std::string& kept : keeps) {
        const std::string mended = kept == "crash.jpg" ? kept : kept.substr(0, 1) + kept.substr(2);
        const std::string where = (row.between == Between::kRenamedAwayAndBack ||
                                   row.between == Between::kRenamedTwiceAwayAndBack) &&
                                          kept == keeps[0]
                                      ? destinationRoot + "/Album2"
                                      : done;
        EXPECT_EQ(ReadFile(where + "/" + mended).substr(0, 2), "\xFF\xD8") << mended << "\n" << log();
    }
    EXPECT_TRUE(Exists(done + "/zirida.ready"));
    EXPECT_FALSE(Exists(destinationRoot + "/Album_busy"));
    EXPECT_EQ(log().find("is gone"), std::string::npos) << log();
}

INSTANTIATE_TEST_SUITE_P(Rows, LaterJobTable, ::testing::ValuesIn(kLaterJobRows),
                         [](const ::testing::TestParamInfo<LaterJobRow>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
