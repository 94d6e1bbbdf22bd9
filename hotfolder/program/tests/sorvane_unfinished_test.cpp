// The main dialog with jobs that do not finish their work: an unprocessed
// file never replaces a file it may not, a failing or crashing enhancer is
// tried again only after the wait, a photo the enhancer dies on twice stays
// behind alone, and a file an enhancer killed while exchanging it had
// hidden comes back. Jobs run the real enhancer where the set-up allows it
// (the stand-in where the enhancer is to fail in a set way).
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QPushButton>
#include <QTreeWidget>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

#include "hotfolder/program/sorvane_dlg.h"
#include "hotfolder/program/tests/qt_test_application.h"
#include "hotfolder/program/tests/sorvane_dlg_test_support.h"
#include "hotfolder/program/tests/sorvane_test_support.h"

namespace {

using namespace sorvane_test;

const auto* const kQtEnvironment = QtApplicationOnce();

// The enhancer's test gate served on a thread: every point is let go at
// once (after atPoint, when given, has acted on it), except `killAt`,
// where the enhancer standing there is killed with SIGKILL (as a crash or
// the out-of-memory killer would end it), at most maxKills times.
class KillingGate {
  public:
    KillingGate(std::string killAt, int maxKills, std::function<void(const std::string&)> atPoint = nullptr)
        : killAt_(std::move(killAt)), maxKills_(maxKills), atPoint_(std::move(atPoint)) {
        char folder[] = "/tmp/zirida-gate-XXXXXX";
        if (::mkdtemp(folder) == nullptr) return;
        folder_ = folder;
        const std::string path = folder_ + "/s";
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path.c_str());
        if (listener_ < 0 ||
            ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 8) != 0)
            return;
        path_ = path;
        ::setenv("ZIRIDA_ENHANCER_TEST_GATE", path_.c_str(), 1);
        thread_ = std::thread([this]() { Serve(); });
    }
    ~KillingGate() {
        ::unsetenv("ZIRIDA_ENHANCER_TEST_GATE");
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) ::close(listener_);
        if (!folder_.empty()) {
            ::unlink((folder_ + "/s").c_str());
            ::rmdir(folder_.c_str());
        }
    }
    bool Ready() const { return !path_.empty(); }
    int Kills() const { return kills_.load(); }

  private:
    void Serve() {
        while (!stop_) {
            pollfd waiting{listener_, POLLIN, 0};
            if (::poll(&waiting, 1, 50) <= 0) continue;
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            std::string point;
            char c = 0;
            while (::recv(fd, &c, 1, 0) == 1 && c != '\n') point += c;
            if (atPoint_) atPoint_(point);
            ucred peer{};
            socklen_t length = sizeof peer;
            if (point == killAt_ && kills_.load() < maxKills_ &&
                ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.pid > 0) {
                ::kill(peer.pid, SIGKILL);
                ++kills_;
            }
            ::close(fd);
        }
    }

    std::string killAt_;
    int maxKills_;
    std::function<void(const std::string&)> atPoint_;
    std::string folder_, path_;
    int listener_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<int> kills_{0};
    std::thread thread_;
};

class UnfinishedFixture : public ::testing::Test {
  public:
    UnfinishedFixture() : scratch_("sorvane_unfinished") {
        data = scratch_.Folder("data");
        hot = scratch_.Folder("hot");
        destination = scratch_.Folder("out");
        setup = StandInDialogSetup(data, 300000);
        setup.settings.stopAfterError = 0;
        RealEnhancer();
        std::ifstream in(SMALL_TEST_JPEG, std::ios::binary);
        photo.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A decoder fuzz input: its first byte chooses the fuzzer's path.
        if (photo.size() >= 3 && photo.compare(1, 2, "\xFF\xD8") == 0)
            photo.erase(0, 1);
        else
            photo.clear();
    }
    ~UnfinishedFixture() override {
        for (const char* name : {"TEST_ENHANCER_EXIT", "TEST_ENHANCER_RESULT", "TEST_ENHANCER_RUNS_FILE"})
            ::unsetenv(name);
    }

    void RealEnhancer() {
        setup.environment.ziridaFolder = fs::path(ZIRIDA_COMMANDLINE).parent_path().string();
        setup.environment.ziridaExe = "ZiridaCommandline";
    }
    void StandIn() {
        setup.environment.ziridaFolder = fs::path(STAND_IN_ENHANCER).parent_path().string();
        setup.environment.ziridaExe = fs::path(STAND_IN_ENHANCER).filename().string();
    }
    // One hot folder over hot and destination.
    HotfolderDefinition& Define() {
        definition = Definition("one", hot, destination);
        return definition;
    }
    // A dialog over the definition, started, with short waits.
    std::unique_ptr<CSorvaneDlg> StartDialog(RetryBackoffTimings timings = {300, 1200}) {
        WriteDefinitions(data + "/Sorvane.xml", {definition});
        auto dialog = std::make_unique<CSorvaneDlg>(setup);
        dialog->SetWatchPeriodMs(100);
        dialog->SetRetryTimings(timings);
        dialog->OnStart();
        return dialog;
    }
    static void StopAndWait(CSorvaneDlg& dialog) {
        dialog.OnStop();
        ASSERT_TRUE(ProcessUntil([&] { return Find<QPushButton>(&dialog, 1005)->isEnabled(); }, 60000))
            << Joined(dialog);
    }
    // Waits until the photo has left the hot folder and its result is
    // there.
    static bool Enhanced(CSorvaneDlg& dialog, const std::string& source, const std::string& output) {
        return ProcessUntil(
            [&] { return !Exists(source) && ReadFile(output).compare(0, 2, "\xFF\xD8") == 0; }, 60000);
    }
    // Another photo of the same picture: a comment segment after the start
    // marker makes other bytes (not the result of an earlier try).
    std::string OtherPhoto() const {
        return photo.substr(0, 2) + std::string("\xFF\xFE\x00\x04hi", 6) + photo.substr(2);
    }
    // Bytes no decoder takes: they begin like no image format.
    static std::string NoImage() {
        std::string bytes(5000, '\0');
        uint32_t state = 12345;
        for (char& c : bytes) {
            state = state * 1103515245u + 12345u;
            c = static_cast<char>(state >> 24);
        }
        bytes[0] = 'x';
        return bytes;
    }
    // The file's bytes changed after the end marker, its size and time kept
    // (a tag edit that restores both): its new content.
    static std::string EditKeepingSizeAndTime(const std::string& path) {
        struct stat st {};
        ::stat(path.c_str(), &st);
        std::string bytes = ReadFile(path);
        bytes[bytes.size() - 3] = static_cast<char>(bytes[bytes.size() - 3] ^ 0x55);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
        return bytes;
    }
    // Names of the hidden files in the folder.
    static std::string Hidden(const std::string& folder) {
        std::string names;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().filename().string()[0] == '.') names += e.path().filename().string() + " ";
        return names;
    }
    std::string At(const std::string& name) const { return scratch_.At(name); }

    hotfolder_test::ScratchFolder scratch_;
    std::string data, hot, destination;
    std::string photo;
    SorvaneDlgSetup setup;
    HotfolderDefinition definition;
};

// Waits after a failure that no run of the test lasts: a failed job is not
// tried again while the test runs.
const RetryBackoffTimings kNoRetryDuringTheTest = {3600000, 3600000};

struct UnfinishedRow {
    const char* name;
    std::function<void(UnfinishedFixture&)> run;
};

class UnfinishedJobs : public UnfinishedFixture, public ::testing::WithParamInterface<UnfinishedRow> {};

TEST_P(UnfinishedJobs, LoseNothingAndWaitBeforeEachRetry) {
    if (photo.empty()) GTEST_SKIP() << "small test photo " << SMALL_TEST_JPEG << " not found";
    GetParam().run(*this);
}

// A file the enhancer cannot decode is moved to the destination where
// `destinationFile` is: the user's own file ("user") or the result of an
// earlier photo of that name ("result"). It replaces it only where the
// definition overwrites and the file is no result; otherwise it takes a
// free name with a log line.
void UndecodableOver(UnfinishedFixture& f, const std::string& destinationFile, bool overwrite,
                     bool replaced) {
    f.Define().overwrite_destination = overwrite ? 1 : 0;
    auto dialog = f.StartDialog();
    const std::string target = f.destination + "/H.jpg";
    if (destinationFile == "result") {
        std::ofstream(f.hot + "/H.jpg", std::ios::binary) << f.photo;
        ASSERT_TRUE(f.Enhanced(*dialog, f.hot + "/H.jpg", target)) << Joined(*dialog);
    } else {
        std::ofstream(target, std::ios::binary) << "the user's own H.jpg";
    }
    const std::string before = ReadFile(target);
    std::ofstream(f.hot + "/H.jpg", std::ios::binary) << f.NoImage();
    const int jobs = destinationFile == "result" ? 2 : 1;
    ASSERT_TRUE(ProcessUntil(
        [&] { return !Exists(f.hot + "/H.jpg") && LinesWith(*dialog, "job finished") == jobs; }, 60000))
        << Joined(*dialog);
    if (replaced) {
        EXPECT_EQ(ReadFile(target), f.NoImage());
        EXPECT_FALSE(Exists(target + ".jpg"));
    } else {
        EXPECT_EQ(ReadFile(target), before);
        EXPECT_EQ(ReadFile(target + ".jpg"), f.NoImage());
        EXPECT_EQ(LinesWith(*dialog, "is moved unprocessed to " + target + ".jpg: " + target + " is kept"), 1)
            << Joined(*dialog);
    }
    EXPECT_EQ(LinesWith(*dialog, "ended unfinished"), 0) << Joined(*dialog);
    f.StopAndWait(*dialog);
}

const UnfinishedRow kRows[] = {
    {"UndecodableOverTheUsersFileWithoutOverwrite",
     [](UnfinishedFixture& f) { UndecodableOver(f, "user", false, false); }},
    {"UndecodableOverTheUsersFileWithOverwrite",
     [](UnfinishedFixture& f) { UndecodableOver(f, "user", true, true); }},
    {"UndecodableOverAnEarlierResultWithoutOverwrite",
     [](UnfinishedFixture& f) { UndecodableOver(f, "result", false, false); }},
    {"UndecodableOverAnEarlierResultWithOverwrite",
     [](UnfinishedFixture& f) { UndecodableOver(f, "result", true, false); }},
    // An unsupported file whose name is taken under "no overwrite" takes a
    // free name with its own extension instead of failing for ever.
    {"UnsupportedFileWhoseNameIsTaken",
     [](UnfinishedFixture& f) {
         f.Define().overwrite_destination = 0;
         f.definition.handle_unsupported = 0;
         std::ofstream(f.destination + "/notes.txt") << "the user's notes";
         auto dialog = f.StartDialog();
         std::ofstream(f.hot + "/notes.txt") << "new notes";
         ASSERT_TRUE(ProcessUntil(
             [&] { return !Exists(f.hot + "/notes.txt") && LinesWith(*dialog, "job finished") == 1; }, 60000))
             << Joined(*dialog);
         EXPECT_EQ(ReadFile(f.destination + "/notes.txt"), "the user's notes");
         EXPECT_EQ(ReadFile(f.destination + "/notes.txt.txt"), "new notes");
         EXPECT_EQ(LinesWith(*dialog, "is moved unprocessed to " + f.destination + "/notes.txt.txt"), 1)
             << Joined(*dialog);
         EXPECT_EQ(LinesWith(*dialog, "ended unfinished"), 0) << Joined(*dialog);
         f.StopAndWait(*dialog);
     }},
    // The user's edit of a result is kept when the photo comes again, and
    // the log says that it is the user's edit.
    {"ResultEditedByTheUserThenThePhotoAgain",
     [](UnfinishedFixture& f) {
         f.Define();
         auto dialog = f.StartDialog();
         const std::string output = f.destination + "/H.jpg";
         std::ofstream(f.hot + "/H.jpg", std::ios::binary) << f.photo;
         ASSERT_TRUE(f.Enhanced(*dialog, f.hot + "/H.jpg", output)) << Joined(*dialog);
         std::ofstream(output, std::ios::binary | std::ios::app) << "an edit";
         const std::string edit = ReadFile(output);
         std::ofstream(f.hot + "/H.jpg", std::ios::binary) << f.OtherPhoto();
         ASSERT_TRUE(f.Enhanced(*dialog, f.hot + "/H.jpg", output + ".jpg")) << Joined(*dialog);
         ASSERT_TRUE(ProcessUntil([&] { return LinesWith(*dialog, "job finished") == 2; }, 30000))
             << Joined(*dialog);
         EXPECT_EQ(ReadFile(output), edit);
         EXPECT_EQ(LinesWith(*dialog, "is enhanced to " + output + ".jpg: " + output +
                                          " holds an edit of this photo's earlier result, which is kept"),
                   1)
             << Joined(*dialog);
         f.StopAndWait(*dialog);
     }},
    // An enhancer that ends with an error and no result file: each try
    // comes only after the wait (300 ms, then twice as long, at most
    // 1200 ms here), each is logged as ended unfinished, none as finished.
    {"EnhancerFailingWithoutAResultFile",
     [](UnfinishedFixture& f) {
         f.StandIn();
         const std::string runs = f.At("runs.txt");
         ::setenv("TEST_ENHANCER_EXIT", "3", 1);
         ::setenv("TEST_ENHANCER_RESULT", "missing", 1);
         ::setenv("TEST_ENHANCER_RUNS_FILE", runs.c_str(), 1);
         f.Define();
         auto dialog = f.StartDialog({300, 1200});
         std::ofstream(f.hot + "/a.jpg") << "a";
         auto started = [&] {
             std::vector<long long> times;
             std::istringstream lines(ReadFile(runs));
             for (long long t; lines >> t;) times.push_back(t);
             return times;
         };
         ASSERT_TRUE(ProcessUntil([&] { return started().size() >= 5; }, 60000)) << Joined(*dialog);
         const std::vector<long long> times = started();
         const long long waits[] = {300, 600, 1200, 1200};
         for (size_t i = 1; i < 5; ++i)
             EXPECT_GE(times[i] - times[i - 1], waits[i - 1]) << "run " << i << "\n" << Joined(*dialog);
         ASSERT_TRUE(ProcessUntil([&] { return LinesWith(*dialog, "ended unfinished") >= 4; }, 30000))
             << Joined(*dialog);
         const int ended = LinesWith(*dialog,
                                     "ended unfinished: the enhancer did not finish the batch: it "
                                     "ended with exit code 3");
         EXPECT_GE(ended, 4) << Joined(*dialog);
         EXPECT_LE(ended, static_cast<int>(started().size())) << Joined(*dialog);
         EXPECT_EQ(LinesWith(*dialog, "job finished"), 0) << Joined(*dialog);
         EXPECT_EQ(ReadFile(f.hot + "/a.jpg"), "a");
         f.StopAndWait(*dialog);
     }},
    // The enhancer dies (SIGKILL) on one photo of a batch, again on the
    // retry: that photo stays in the hot folder with the cause, is not
    // offered again, and the rest of the batch is enhanced.
    {"EnhancerDyingOnOnePhotoTwice",
     [](UnfinishedFixture& f) {
         KillingGate gate("naming " + f.destination + "/b.jpg", 3);
         ASSERT_TRUE(gate.Ready());
         for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
             std::ofstream(f.hot + "/" + name, std::ios::binary) << f.photo;
         f.Define();
         auto dialog = f.StartDialog();
         ASSERT_TRUE(f.Enhanced(*dialog, f.hot + "/a.jpg", f.destination + "/a.jpg")) << Joined(*dialog);
         ASSERT_TRUE(f.Enhanced(*dialog, f.hot + "/c.jpg", f.destination + "/c.jpg")) << Joined(*dialog);
         EXPECT_EQ(gate.Kills(), 2) << Joined(*dialog);
         EXPECT_EQ(ReadFile(f.hot + "/b.jpg"), f.photo);
         EXPECT_FALSE(Exists(f.destination + "/b.jpg"));
         EXPECT_EQ(LinesWith(*dialog, "\"" + f.hot +
                                          "/b.jpg\" stays in the hot folder: the enhancer died on it "
                                          "twice (it died of signal 9"),
                   1)
             << Joined(*dialog);
         EXPECT_GE(LinesWith(*dialog, "ended unfinished"), 2) << Joined(*dialog);
         f.StopAndWait(*dialog);
     }},
    // The enhancer is killed while the user's edit of a result is hidden
    // for an exchange; the photo is then taken away, so its name is never
    // listed again (its retry waits longer than the test). The next run
    // into that destination puts the edit back, and says so in the
    // program's log.
    {"HiddenFileSettledByTheNextRunIntoItsFolder",
     [](UnfinishedFixture& f) {
         f.Define();
         auto dialog = f.StartDialog(kNoRetryDuringTheTest);
         const std::string output = f.destination + "/H.jpg";
         std::ofstream(f.hot + "/H.jpg", std::ios::binary) << f.photo;
         ASSERT_TRUE(f.Enhanced(*dialog, f.hot + "/H.jpg", output)) << Joined(*dialog);
         std::string edit;
         {
             // Edited once the list lets the enhancer replace the result.
             KillingGate gate("exchanged " + output, 1, [&](const std::string& point) {
                 if (point == "naming " + output) edit = f.EditKeepingSizeAndTime(output);
             });
             ASSERT_TRUE(gate.Ready());
             std::ofstream(f.hot + "/H.jpg", std::ios::binary) << f.OtherPhoto();
             ASSERT_TRUE(ProcessUntil([&] { return LinesWith(*dialog, "ended unfinished") == 1; }, 60000))
                 << Joined(*dialog);
             ASSERT_EQ(gate.Kills(), 1);
         }
         ASSERT_FALSE(edit.empty());
         ASSERT_NE(ReadFile(output), edit);
         fs::remove(f.hot + "/H.jpg");
         std::ofstream(f.hot + "/other.jpg", std::ios::binary) << f.photo;
         ASSERT_TRUE(f.Enhanced(*dialog, f.hot + "/other.jpg", f.destination + "/other.jpg"))
             << Joined(*dialog);
         EXPECT_EQ(ReadFile(output), edit);
         EXPECT_EQ(f.Hidden(f.destination), "");
         // The run's line reaches the log after its photo is settled.
         EXPECT_TRUE(ProcessUntil(
             [&] { return LinesWith(*dialog, "put back " + output + ": put back under its name") == 1; },
             10000))
             << Joined(*dialog);
         f.StopAndWait(*dialog);
     }},
    // The same, but the program is ended after the kill and started again
    // with nothing to enhance: its start puts the edit back. The killed
    // job's retry waits longer than the test: Stop lets a running batch
    // end, and no enhancer is to run when the program is ended.
    {"HiddenFileSettledAtTheProgramsStart",
     [](UnfinishedFixture& f) {
         f.Define();
         const std::string output = f.destination + "/H.jpg";
         std::string edit;
         {
             auto dialog = f.StartDialog(kNoRetryDuringTheTest);
             std::ofstream(f.hot + "/H.jpg", std::ios::binary) << f.photo;
             ASSERT_TRUE(f.Enhanced(*dialog, f.hot + "/H.jpg", output)) << Joined(*dialog);
             KillingGate gate("exchanged " + output, 1, [&](const std::string& point) {
                 if (point == "naming " + output) edit = f.EditKeepingSizeAndTime(output);
             });
             ASSERT_TRUE(gate.Ready());
             std::ofstream(f.hot + "/H.jpg", std::ios::binary) << f.OtherPhoto();
             ASSERT_TRUE(ProcessUntil([&] { return LinesWith(*dialog, "ended unfinished") == 1; }, 60000))
                 << Joined(*dialog);
             ASSERT_EQ(gate.Kills(), 1);
             f.StopAndWait(*dialog);
         }
         ASSERT_FALSE(edit.empty());
         ASSERT_NE(ReadFile(output), edit);
         fs::remove(f.hot + "/H.jpg");
         auto dialog = f.StartDialog();
         ASSERT_TRUE(ProcessUntil([&] { return LinesWith(*dialog, "put back " + output) == 1; }, 10000))
             << Joined(*dialog);
         EXPECT_EQ(ReadFile(output), edit);
         EXPECT_EQ(f.Hidden(f.destination), "");
         f.StopAndWait(*dialog);
     }},
};

INSTANTIATE_TEST_SUITE_P(Rows, UnfinishedJobs, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
