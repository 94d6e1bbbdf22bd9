// Whose result each output is, through the real enhancer: every photo has a
// size of its own, so that each output is traced to its source. Names the
// destination folds together, a raw dropped again, a damaged ledger, and
// two processes sharing a hot folder, a destination and a data folder.
#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "enhancer/tests/gate_server.h"
#include "enhancer/tests/small_photo.h"
#include "hotfolder/output_ledger.h"
#include "hotfolder/tests/zirida_job_test_support.h"
#include "platform/process/child_process.h"
#include "platform/tests/helpers/case_blind_folder.h"
#include "platform/tests/helpers/name_limit_folder.h"

extern char** environ;

namespace {

using namespace zirida_job_test;
using hotfolder_test::HexOf;
namespace fs = std::filesystem;

// The width a JPEG's frame header declares; 0 when there is none.
int JpegWidth(const std::string& path) {
    const std::string b = ReadText(path);
    size_t at = 2;
    while (at + 9 < b.size() && static_cast<unsigned char>(b[at]) == 0xFF) {
        const unsigned char marker = static_cast<unsigned char>(b[at + 1]);
        const size_t length =
            (size_t(static_cast<unsigned char>(b[at + 2])) << 8) | static_cast<unsigned char>(b[at + 3]);
        if (marker >= 0xC0 && marker <= 0xC2)
            return (static_cast<unsigned char>(b[at + 7]) << 8) | static_cast<unsigned char>(b[at + 8]);
        at += 2 + length;
    }
    return 0;
}

// The widths of the photos in a folder by file name.
std::map<std::string, int> WidthsIn(const std::string& folder) {
    std::map<std::string, int> widths;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_regular_file()) widths[e.path().filename().string()] = JpegWidth(e.path().string());
    return widths;
}

class NamesFixture : public JobFixture {
  public:
    NamesFixture() {
        environment.ziridaFolder = fs::path(ZIRIDA_COMMANDLINE).parent_path().string();
        environment.ziridaExe = "ZiridaCommandline";
        environment.enhancerTimeoutMsPerImage = 300000;
        executor->SetJobEnvironment(environment);
    }

    // A photo `width` pixels wide in the hot folder.
    std::string Photo(const std::string& name, int width) {
        const std::string path = hot + "/" + name;
        std::ofstream(path, std::ios::binary) << small_photo::Jpeg(width, 48);
        return path;
    }

    // One batch of photos (name, width) through a file job; its list and
    // result file go at its end when it is settled, as the program does.
    void Batch(const std::vector<std::pair<std::string, int>>& photos) {
        std::vector<std::string> sources;
        for (const auto& [name, width] : photos) sources.push_back(Photo(name, width));
        auto job = FileJob(sources, "jpg,cr2");
        job->Execute(0, 0, nullptr);
        job->RemoveSettledJobFiles(job->SourcesToOfferAgain().empty() && job->LastingFailure().empty());
    }

    // Error events that name the ledger.
    int LedgerReports() const {
        int count = 0;
        for (const RecordedEvent& e : Events(5)) count += e.text.find("outputs.ledger") != std::string::npos;
        return count;
    }

    std::string Ledger() const { return environment.ziridaDataFolder + "/outputs.ledger"; }
    std::string& Destination() { return destination; }
    std::string NewFolder(const std::string& name) { return scratch_.Folder(name); }
};

// Names an exFAT destination takes for one (it folds accented letters as
// well): in one batch, and in batches one after the other, every photo
// keeps its own result, every source goes, and each renamed result has its
// log line.
TEST_F(NamesFixture, NamesTheDestinationFoldsKeepEveryResult) {
    if (small_photo::Jpeg().empty()) GTEST_SKIP() << "libjpeg cannot write the test photos";
    CaseBlindFolder share(scratch_.Folder("mount"));
    if (!share.Ready()) GTEST_SKIP() << "no case-ignoring folder here: " << share.Reason();
    destination = share.Path();
    Batch({{"\xC3\x89t\xC3\xA9.jpg", 96}, {"\xC3\xA9t\xC3\xA9.jpg", 88}, {"\xC3\x89T\xC3\x89.JPG", 80}});
    Batch({{"\xC3\x98rsted.jpg", 72}});
    Batch({{"\xC3\xB8rsted.jpg", 64}});

    EXPECT_EQ(EventTexts(5), "");
    EXPECT_TRUE(fs::is_empty(hot));
    const std::map<std::string, int> expected = {{"\xC3\x89t\xC3\xA9.jpg", 96},
                                                 {"\xC3\xA9t\xC3\xA9.jpg.jpg", 88},
                                                 {"\xC3\x89T\xC3\x89.JPG-2.jpg", 80},
                                                 {"\xC3\x98rsted.jpg", 72},
                                                 {"\xC3\xB8rsted.jpg.jpg", 64}};
    EXPECT_EQ(WidthsIn(destination), expected);
    int renamed = 0;
    for (const RecordedEvent& e : Events(6))
        renamed += e.text.find("\" is enhanced to ") != std::string::npos;
    EXPECT_EQ(renamed, 3) << EventTexts(6);
}

// A raw dropped again replaces its own result, each time, like a JPEG.
TEST_F(NamesFixture, RawDroppedAgainReplacesItsOwnResult) {
    if (small_photo::Jpeg().empty()) GTEST_SKIP() << "libjpeg cannot write the test photos";
    for (const int width : {96, 80, 64}) {
        Batch({{"Holiday.cr2", width}});
        EXPECT_EQ(WidthsIn(destination), (std::map<std::string, int>{{"Holiday.jpg", width}}));
    }
    EXPECT_EQ(EventTexts(5), "");
    EXPECT_TRUE(fs::is_empty(hot));
}

// The effective capabilities of the calling thread without those that let
// root read any file, for as long as the object lives.
class WithoutFileOverride {
  public:
    WithoutFileOverride() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        active_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~WithoutFileOverride() {
        if (active_) ::syscall(SYS_capset, &header_, saved_);
    }

  private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};

// A small file system mounted over a folder, full but for `freeBlocks`
// blocks, for the life of the object; needs root.
class FullFolder {
  public:
    FullFolder(const std::string& folder, uint64_t freeBlocks) : folder_(folder) {
        if (::geteuid() != 0 || ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k") != 0) return;
        mounted_ = true;
        struct statvfs fs {};
        if (::statvfs(folder.c_str(), &fs) != 0 || fs.f_bavail <= freeBlocks) return;
        std::ofstream(folder + "/filler", std::ios::binary)
            << std::string((fs.f_bavail - freeBlocks) * fs.f_bsize, 'f');
        ready_ = ::statvfs(folder.c_str(), &fs) == 0 && fs.f_bavail == freeBlocks;
    }
    ~FullFolder() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    bool Ready() const { return ready_; }

  private:
    std::string folder_;
    bool mounted_ = false;
    bool ready_ = false;
};

struct DamageRow {
    const char* name;
    // Done between the raw's first batch and the second batch; returns an
    // empty text, or why the row cannot run here.
    std::function<std::string(NamesFixture&, std::unique_ptr<FullFolder>&)> damage;
    int reports;       // error events naming the ledger
    bool sourcesStay;  // the ledger cannot be saved: the sources wait
    bool ownReplaced;  // the ledger still knew the raw's result
    bool unreadable = false;
};

class LedgerDamageTest : public NamesFixture, public ::testing::WithParamInterface<DamageRow> {};

// The raw "Holiday.cr2" is enhanced to "Holiday.jpg"; then the ledger is
// damaged, and a batch brings a JPEG "Holiday.jpg" with the raw once more.
// Whatever the damage, no result is replaced by another source's result,
// every photo's result is there, and the damage is logged once.
TEST_P(LedgerDamageTest, NoResultIsReplacedByAnotherSourcesResult) {
    if (small_photo::Jpeg().empty()) GTEST_SKIP() << "libjpeg cannot write the test photos";
    const DamageRow& row = GetParam();
    Batch({{"Holiday.cr2", 96}});
    ASSERT_EQ(WidthsIn(destination), (std::map<std::string, int>{{"Holiday.jpg", 96}}));
    std::unique_ptr<FullFolder> full;
    const std::string cannot = row.damage(*this, full);
    if (!cannot.empty()) GTEST_SKIP() << cannot;
    {
        std::unique_ptr<WithoutFileOverride> unreadable;
        if (row.unreadable) unreadable = std::make_unique<WithoutFileOverride>();
        Batch({{"Holiday.jpg", 80}, {"Holiday.cr2", 72}});
    }
    full.reset();

    const std::map<std::string, int> widths = WidthsIn(destination);
    // The raw's name holds the raw's photo, old or new; the JPEG's photo and
    // the raw's new one are both there.
    ASSERT_EQ(widths.count("Holiday.jpg"), 1u);
    EXPECT_TRUE(widths.at("Holiday.jpg") == 96 || widths.at("Holiday.jpg") == 72) << widths.at("Holiday.jpg");
    std::multiset<int> all;
    for (const auto& [name, width] : widths) all.insert(width);
    EXPECT_EQ(all.count(80), 1u);
    EXPECT_EQ(all.count(72), 1u);
    EXPECT_EQ(widths.at("Holiday.jpg") == 72, row.ownReplaced);
    EXPECT_EQ(LedgerReports(), row.reports) << EventTexts(5);
    EXPECT_EQ(Exists(hot + "/Holiday.jpg"), row.sourcesStay);
    EXPECT_EQ(Exists(hot + "/Holiday.cr2"), row.sourcesStay);
}

std::string Overwrite(NamesFixture& f, const std::string& bytes) {
    std::ofstream(f.Ledger(), std::ios::binary | std::ios::trunc) << bytes;
    return std::string();
}

const DamageRow kDamageRows[] = {
    {"Garbage",
     [](NamesFixture& f, std::unique_ptr<FullFolder>&) {
         return Overwrite(f, std::string("\x01\xFFgarbage\x00\x7F|||\n\n", 16));
     },
     1, false, false},
    {"Empty", [](NamesFixture& f, std::unique_ptr<FullFolder>&) { return Overwrite(f, ""); }, 1, false,
     false},
    {"Cut",
     [](NamesFixture& f, std::unique_ptr<FullFolder>&) {
         const std::string text = ReadText(f.Ledger());
         return Overwrite(f, text.substr(0, text.size() > 40 ? text.size() - 40 : 0));
     },
     1, false, false},
    {"Unreadable",
     [](NamesFixture& f, std::unique_ptr<FullFolder>&) {
         ::chmod(f.Ledger().c_str(), 0);
         return std::string();
     },
     1, false, false, true},
    {"AFolder",
     [](NamesFixture& f, std::unique_ptr<FullFolder>&) {
         fs::remove(f.Ledger());
         fs::create_directories(f.Ledger() + "/inside");
         return std::string();
     },
     1, false, false},
    // The data folder is full once the list and the result file are
    // written (a block each, and one for the finished result file while
    // its journal is there): the ledger, three blocks with older records
    // of a destination out of reach, cannot be saved.
    {"SaveFailsOnAFullFolder",
     [](NamesFixture& f, std::unique_ptr<FullFolder>& full) {
         const std::string data = fs::path(f.Ledger()).parent_path().string();
         std::string ledger = ReadText(f.Ledger());
         const size_t formEnd = ledger.find('\n') + 1;
         std::string older;
         for (size_t i = 0; older.size() < 9000; ++i)
             older += "1 2 3 - 61 " +
                      HexOf("/nowhere/" + std::string(100, 'f') + std::to_string(i) + ".jpg") + "\n";
         ledger = ledger.substr(0, formEnd) + older + ledger.substr(formEnd);
         full = std::make_unique<FullFolder>(data, 6);
         if (!full->Ready()) return std::string("cannot mount a small full folder here (needs root)");
         std::ofstream(f.Ledger(), std::ios::binary) << ledger;
         return std::string();
     },
     1, true, true},
    // Older records of another destination fill the ledger past its byte
    // limit; the raw's record is the newest.
    {"AtItsByteLimit",
     [](NamesFixture& f, std::unique_ptr<FullFolder>&) {
         const std::string text = ReadText(f.Ledger());
         const size_t formEnd = text.find('\n') + 1;
         std::string older;
         for (size_t i = 0; older.size() <= kMaxLedgerBytes; ++i)
             older +=
                 "1 2 3 61 " + HexOf("/nowhere/" + std::string(200, 'f') + std::to_string(i) + ".jpg") + "\n";
         return Overwrite(f, text.substr(0, formEnd) + older + text.substr(formEnd));
     },
     0, false, true},
    // The destination's drive is unplugged (its mount point left empty)
    // while a job of another destination writes the ledger.
    {"UnreachableDestination",
     [](NamesFixture& f, std::unique_ptr<FullFolder>&) {
         const std::string drive = f.Destination();
         fs::rename(drive, drive + ".unplugged");
         fs::create_directory(drive);
         f.Destination() = f.NewFolder("elsewhere");
         f.Batch({{"Beach.jpg", 64}});
         f.Destination() = drive;
         fs::remove(drive);
         fs::rename(drive + ".unplugged", drive);
         return std::string();
     },
     0, false, true},
};

INSTANTIATE_TEST_SUITE_P(Rows, LedgerDamageTest, ::testing::ValuesIn(kDamageRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Starts the job helper with the arguments; it waits for `go` to end.
pid_t StartHelper(const std::vector<std::string>& args, int go, const std::string& log) {
    std::vector<std::string> all = {ZIRIDA_JOB_HELPER};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, go, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

class TwoProcessesTest : public NamesFixture, public ::testing::WithParamInterface<bool> {};

// Two processes run a job each at the same moment on one hot folder into
// one destination (case-blind where it can be mounted), with one data
// folder or one each (two hosts): their stems collide (a raw and a JPEG of
// one name, names that differ in case), and nothing is lost: every source
// goes with its own result, no result replaces another.
TEST_P(TwoProcessesTest, LoseNothingWhenStemsCollide) {
    if (small_photo::Jpeg().empty()) GTEST_SKIP() << "libjpeg cannot write the test photos";
    CaseBlindFolder share(NewFolder("mount"));
    if (share.Ready()) destination = share.Path();
    const std::vector<std::vector<std::pair<std::string, int>>> batches = {
        {{"S10.cr2", 96}, {"S11.jpg", 92}, {"S12.cr2", 88}, {"\xC3\x89t\xC3\xA9.jpg", 84}},
        {{"S10.jpg", 80}, {"S11.cr2", 76}, {"S12.JPG", 72}, {"\xC3\xA9t\xC3\xA9.jpg", 68}}};
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    std::vector<pid_t> helpers;
    std::multiset<int> widths;
    for (size_t i = 0; i < batches.size(); ++i) {
        const std::string dataFolder = GetParam() ? data : data + std::to_string(i);
        std::vector<std::string> args = {ZIRIDA_COMMANDLINE, dataFolder, hot, destination, "jpg,cr2"};
        for (const auto& [name, width] : batches[i]) {
            args.push_back(Photo(name, width));
            widths.insert(width);
        }
        helpers.push_back(StartHelper(args, fds[0], scratch_.At("helper" + std::to_string(i) + ".log")));
        ASSERT_GT(helpers.back(), 0);
    }
    ::close(fds[0]);
    ::close(fds[1]);
    int enhanced = 0;
    for (const pid_t pid : helpers) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        enhanced += WEXITSTATUS(status);
    }
    for (size_t i = 0; i < batches.size(); ++i)
        EXPECT_EQ(ReadText(scratch_.At("helper" + std::to_string(i) + ".log")), "") << i;
    EXPECT_EQ(enhanced, 8);
    EXPECT_TRUE(fs::is_empty(hot));
    std::multiset<int> found;
    for (const auto& [name, width] : WidthsIn(destination)) found.insert(width);
    EXPECT_EQ(found, widths);
}

INSTANTIATE_TEST_SUITE_P(DataFolders, TwoProcessesTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "OneShared" : "OneEach"); });

// A file of /proc, empty when it cannot be read: the process may end while
// it is read, which a stream would throw for.
std::string ProcText(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::string();
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
    ::close(fd);
    return n < 0 ? std::string() : text;
}

// The process `parent` started from the program file named `name`, once it
// is there; -1 when none comes within the deadline or `parent` ends first.
pid_t ChildNamed(pid_t parent, const std::string& name) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code ec;
        for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
            const std::string pid = it->path().filename().string();
            if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
            const std::string stat = ProcText("/proc/" + pid + "/stat");
            const size_t open = stat.find(" ("), close = stat.rfind(") ");
            if (open == std::string::npos || close == std::string::npos || close < open) continue;
            // "PID (COMM) STATE PPID ...": the name is cut to 15 bytes.
            if (stat.substr(open + 2, close - open - 2) != name.substr(0, 15)) continue;
            if (std::atol(stat.c_str() + close + 4) == parent) return std::stoi(pid);
        }
        if (::kill(parent, 0) != 0) return -1;
        ::poll(nullptr, 0, 10);
    }
    return -1;
}

// The files of a folder but hidden ones (the parts of a run that was
// killed).
int Named(const std::string& folder) {
    int count = 0;
    for (const auto& e : fs::directory_iterator(folder)) count += e.path().filename().string()[0] != '.';
    return count;
}

// Whether a process is gone or a zombie.
bool Ended(pid_t pid) {
    const std::string stat = ProcText("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(") ");
    return stat.empty() || (close != std::string::npos && stat[close + 2] == 'Z');
}

// One hot folder's photos through jobs that are stopped at every step a
// job can be stopped at, then tried again as the program tries them.
class RetryFixture : public NamesFixture {
  public:
    using NamesFixture::data;
    using NamesFixture::enhancer;
    using NamesFixture::hot;
    // A job over the photos still in the hot folder, run to its end here.
    void Retry() {
        std::vector<std::string> sources;
        for (const auto& e : fs::directory_iterator(hot)) sources.push_back(e.path().string());
        std::sort(sources.begin(), sources.end());
        if (sources.empty()) return;
        auto job = FileJob(sources, "jpg,cr2", 2, parameters);
        job->Execute(0, 0, nullptr);
    }
    // The parameter file of the tries; none when empty.
    std::string parameters;
    // The ledger cannot be saved until Unblock: each try's enhanced photos
    // stay in the hot folder, with their results and the try's files.
    void BlockTheLedger() { fs::create_directories(Ledger() + ".new/blocked"); }
    void UnblockTheLedger() { fs::remove_all(Ledger() + ".new"); }
    // The hot folder on an exFAT volume, whose file system gives a file's
    // change time as its modification time; false when it cannot be had.
    bool HotFolderOnExfat(std::string& why) {
        hotShare = std::make_unique<CaseBlindFolder>(NewFolder("hotmount"));
        if (!hotShare->Ready()) {
            why = "no exFAT volume here: " + hotShare->Reason();
            return false;
        }
        hot = hotShare->Path();
        return true;
    }
    // Another photo under the name, with the time the file had: a copy that
    // keeps the time (written in place, or to a hidden name and moved
    // there, as a file manager does).
    void ReplaceKeepingTheTime(const std::string& name, int width, bool inPlace) {
        const std::string path = hot + "/" + name;
        struct stat st {};
        ::stat(path.c_str(), &st);
        const std::string target = inPlace ? path : hot + "/.copy-" + name;
        std::ofstream(target, std::ios::binary | std::ios::trunc) << small_photo::Jpeg(width, 48);
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::utimensat(AT_FDCWD, target.c_str(), times, 0);
        if (!inPlace) fs::rename(target, path);
    }
    // Runs a try on a thread and stands at the first gate point that
    // starts with `prefix`; the enhancer's process, or -1 (with a
    // failure) when it never gets there.
    pid_t TryUntil(GateServer& gate, const std::string& point) {
        RetryOnAThread(gate.Path());
        const pid_t enhancer = ChildNamed(::getpid(), "ZiridaCommandline");
        if (enhancer <= 0) {
            ADD_FAILURE() << "no enhancer started";
            return -1;
        }
        return StandAt(gate, enhancer, point) ? enhancer : -1;
    }
    // Lets the enhancer go on to the gate point; false, with a failure,
    // when the job ends first.
    static bool StandAt(GateServer& gate, pid_t enhancer, const std::string& point) {
        std::string at;
        while ((at = NextPoint(gate, enhancer)) != "end" && at != point) {
        }
        if (at == "end") ADD_FAILURE() << "the enhancer never stood at " << point;
        return at != "end";
    }
    // Photos put into the hot folder: name and width.
    void Drop(const std::vector<std::pair<std::string, int>>& photos) {
        for (const auto& [name, width] : photos) Photo(name, width);
    }
    // The job over the hot folder's photos runs on a thread of its own;
    // at its end the thread says "end" at the test gate, when there is one,
    // so that a test waiting there learns that the job is over.
    void RetryOnAThread(const std::string& gate = std::string()) {
        worker_ = std::thread([this, gate]() {
            Retry();
            if (gate.empty()) return;
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, gate.c_str(), sizeof address.sun_path - 1);
            if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
                ::send(fd, "end\n", 4, MSG_NOSIGNAL);
            if (fd >= 0) ::close(fd);
        });
    }
    // The next point the enhancer stands at, "end" once the job is over.
    static std::string NextPoint(GateServer& gate, pid_t enhancer) {
        const std::string point = gate.Next(enhancer);
        return point.empty() ? "end" : point;
    }
    // Lets the enhancer go on until two photos have their names and it
    // stands before naming the third; false, with a failure, when the job
    // ended first. waitFor: the enhancer, or the process that runs the job.
    static bool HoldBeforeTheThirdName(GateServer& gate, pid_t waitFor) {
        for (int named = 0; named < 2;) {
            const std::string point = NextPoint(gate, waitFor);
            if (point == "end") {
                ADD_FAILURE() << "the job ended before its second photo";
                return false;
            }
            named += point.rfind("named ", 0) == 0;
        }
        const bool naming = NextPoint(gate, waitFor).rfind("naming ", 0) == 0;
        EXPECT_TRUE(naming);
        return naming;
    }
    // Runs a try on a thread and kills its enhancer (SIGKILL) once two
    // photos have their names; false, with a failure, when that cannot be.
    bool KillTheEnhancerBeforeTheThirdName(GateServer& gate) {
        RetryOnAThread(gate.Path());
        const pid_t enhancer = ChildNamed(::getpid(), "ZiridaCommandline");
        if (enhancer <= 0) {
            ADD_FAILURE() << "no enhancer started";
            return false;
        }
        if (!HoldBeforeTheThirdName(gate, enhancer)) return false;
        ::kill(enhancer, SIGKILL);
        gate.Release();
        JoinJob();
        // The job's own word that it is over.
        EXPECT_EQ(NextPoint(gate, enhancer), "end");
        return true;
    }
    // After a batch of `photos` was stopped with two named: the next try
    // keeps both results and enhances the rest.
    void RetryKeepingTwo(const std::vector<std::pair<std::string, int>>& photos) {
        enhancer.Set("ZIRIDA_ENHANCER_TEST_GATE", "");
        EXPECT_EQ(Named(destination), 2);
        Retry();
        EXPECT_EQ(Said("keeps its result"), 2);
        expected = std::map<std::string, int>(photos.begin(), photos.end());
    }
    // A folder that ignores case, for as long as the test runs.
    std::unique_ptr<CaseBlindFolder> share;
    std::unique_ptr<CaseBlindFolder> hotShare;
    // A destination whose created files cannot be read back through the
    // descriptor that made them (a share that creates files write-only).
    std::unique_ptr<NameLimitFolder> writeOnlyShare;
    bool DestinationCreatesWriteOnly(std::string& why) {
        writeOnlyShare = std::make_unique<NameLimitFolder>(NewFolder("writeonly"), true);
        if (!writeOnlyShare->Ready()) {
            why = writeOnlyShare->Reason();
            return false;
        }
        destination = writeOnlyShare->Path();
        return true;
    }
    void JoinJob() {
        if (worker_.joinable()) worker_.join();
    }
    ~RetryFixture() override {
        JoinJob();
        // The volume goes before the hot folder's path is cleaned up.
        hot = NewFolder("hotafter");
        hotShare.reset();
    }
    // Error and information events holding the text.
    int Said(const std::string& text) const {
        int count = 0;
        for (const int code : {5, 6})
            for (const RecordedEvent& e : Events(code)) count += e.text.find(text) != std::string::npos;
        return count;
    }

    // What the destination holds at the end: photos by name and width.
    std::map<std::string, int> expected;
    // Files of the user's that stay as they are, by path.
    std::map<std::string, std::string> userFiles;

  private:
    std::thread worker_;
};

struct RetryRow {
    const char* name;
    // Runs the set-up; an empty text, or why the row cannot run here.
    std::function<std::string(RetryFixture&)> run;
};

class RetryTable : public RetryFixture, public ::testing::WithParamInterface<RetryRow> {};

// Whatever stops a job, and however often: every source ends with exactly
// one result, and no file is replaced that is not its recorded result.
TEST_P(RetryTable, EachSourceHasExactlyOneResult) {
    if (small_photo::Jpeg().empty()) GTEST_SKIP() << "libjpeg cannot write the test photos";
    const std::string cannot = GetParam().run(*this);
    JoinJob();
    if (!cannot.empty()) GTEST_SKIP() << cannot;
    EXPECT_TRUE(fs::is_empty(hot)) << EventTexts(5);
    EXPECT_EQ(WidthsIn(destination), expected) << EventTexts(5) << EventTexts(6);
    for (const auto& [path, content] : userFiles) EXPECT_TRUE(ReadText(path) == content) << path;
}

// The destination's photo at `name` replaced by other bytes of the same
// size and modification time (a copy that keeps the time, a tag edit that
// restores it); its new content.
std::string SameSizeAndTime(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    std::string bytes = ReadText(path);
    // The last byte before the end marker: other content, the same photo
    // size.
    bytes[bytes.size() - 3] = static_cast<char>(bytes[bytes.size() - 3] ^ 0x55);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    return bytes;
}

// A photo whose try fails (the ledger cannot be written), retried with
// other parameters: its new result replaces the one the failed try wrote.
std::string ChangeTheParametersAfterAFailedTry(RetryFixture& f) {
    f.Drop({{"P.jpg", 96}});
    f.BlockTheLedger();
    f.Retry();
    f.parameters = f.NewFolder("parameters") + "/half.ini";
    std::ofstream(f.parameters) << "[Resize]\nResizeOn=1\nResizeFactor=0.5\n";
    f.UnblockTheLedger();
    f.Retry();
    EXPECT_EQ(f.Said("parameters changed"), 1);
    f.expected = {{"P.jpg", 48}};
    return std::string();
}

const RetryRow kRetryRows[] = {
    // The ledger cannot be written for several tries (its temporary name is
    // taken by a folder): the sources stay and no photo is enhanced again;
    // once it can be written, the sources go with their first results.
    {"LedgerSaveFailsForSeveralTries",
     [](RetryFixture& f) {
         f.Drop({{"g1.jpg", 96}, {"g2.jpg", 88}, {"g3.jpg", 80}});
         fs::create_directories(f.Ledger() + ".new/blocked");
         for (int i = 0; i < 3; ++i) {
             f.Retry();
             EXPECT_EQ(WidthsIn(f.Destination()).size(), 3u) << i;
             EXPECT_FALSE(fs::is_empty(f.hot)) << i;
         }
         fs::remove_all(f.Ledger() + ".new");
         f.Retry();
         EXPECT_EQ(f.Said("keeps its result"), 3);
         f.expected = {{"g1.jpg", 96}, {"g2.jpg", 88}, {"g3.jpg", 80}};
         return std::string();
     }},
    // The enhancer is killed after two of five photos have their names.
    {"EnhancerKilledMidBatch",
     [](RetryFixture& f) {
         GateServer gate;
         if (gate.Path().empty()) return std::string("no test gate socket here");
         f.enhancer.Set("ZIRIDA_ENHANCER_TEST_GATE", gate.Path());
         const std::vector<std::pair<std::string, int>> photos = {
             {"k1.jpg", 96}, {"k2.jpg", 92}, {"k3.jpg", 88}, {"k4.jpg", 84}, {"k5.jpg", 80}};
         f.Drop(photos);
         if (!f.KillTheEnhancerBeforeTheThirdName(gate)) return std::string();
         f.RetryKeepingTwo(photos);
         return std::string();
     }},
    // The enhancer is killed twice, each time after photos got their
    // names: each try keeps what the ones before it wrote.
    {"EnhancerKilledTwice",
     [](RetryFixture& f) {
         GateServer gate;
         if (gate.Path().empty()) return std::string("no test gate socket here");
         f.enhancer.Set("ZIRIDA_ENHANCER_TEST_GATE", gate.Path());
         const std::vector<std::pair<std::string, int>> photos = {
             {"m1.jpg", 96}, {"m2.jpg", 92}, {"m3.jpg", 88}, {"m4.jpg", 84}, {"m5.jpg", 80}, {"m6.jpg", 76}};
         f.Drop(photos);
         for (int run = 0; run < 2; ++run) {
             if (!f.KillTheEnhancerBeforeTheThirdName(gate)) return std::string();
             EXPECT_EQ(Named(f.Destination()), 2 * (run + 1)) << run;
         }
         f.enhancer.Set("ZIRIDA_ENHANCER_TEST_GATE", "");
         f.Retry();
         EXPECT_EQ(f.Said("keeps its result"), 4);
         EXPECT_EQ(f.Said("cannot be tied"), 0);
         f.expected = std::map<std::string, int>(photos.begin(), photos.end());
         return std::string();
     }},
    // The process running the job is killed (kill -9) after two of five
    // photos have their names: its enhancer ends with it, and the next
    // start keeps both results.
    {"ProgramKilledMidBatch",
     [](RetryFixture& f) {
         GateServer gate;
         if (gate.Path().empty()) return std::string("no test gate socket here");
         f.enhancer.Set("ZIRIDA_ENHANCER_TEST_GATE", gate.Path());
         const std::vector<std::pair<std::string, int>> photos = {
             {"n1.jpg", 96}, {"n2.jpg", 92}, {"n3.jpg", 88}, {"n4.jpg", 84}, {"n5.jpg", 80}};
         f.Drop(photos);
         std::vector<std::string> args = {ZIRIDA_COMMANDLINE, f.data, f.hot, f.Destination(), "jpg"};
         for (const auto& photo : photos) args.push_back(f.hot + "/" + photo.first);
         int go[2];
         if (::pipe2(go, O_CLOEXEC) != 0) return std::string("no pipe");
         const std::string log = f.NewFolder("helper") + "/helper.log";
         const pid_t helper = StartHelper(args, go[0], log);
         ::close(go[0]);
         ::close(go[1]);
         if (helper <= 0) {
             ADD_FAILURE() << "the job helper cannot be started";
             return std::string();
         }
         const pid_t enhancer = ChildNamed(helper, "ZiridaCommandline");
         if (enhancer <= 0) {
             ADD_FAILURE() << "no enhancer started: " << ReadText(log);
             return std::string();
         }
         // Waited for as the helper's: it ends when the enhancer ends.
         if (!RetryFixture::HoldBeforeTheThirdName(gate, helper)) return std::string();
         ::kill(helper, SIGKILL);
         int status = 0;
         ::waitpid(helper, &status, 0);
         // The enhancer does not outlive the process that started it.
         const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         while (!Ended(enhancer) && std::chrono::steady_clock::now() < deadline) ::poll(nullptr, 0, 10);
         EXPECT_TRUE(Ended(enhancer));
         gate.Release();
         f.RetryKeepingTwo(photos);
         return std::string();
     }},
    // The ledger is damaged before every job, more often than copies are
    // kept: every job goes on, and only the newest copies stay.
    {"DamageRepeatedPastTheKeptCopies",
     [](RetryFixture& f) {
         for (int i = 0; i < kKeptDamagedLedgers + 3; ++i) {
             if (fs::exists(f.Ledger()))
                 std::ofstream(f.Ledger(), std::ios::binary | std::ios::trunc) << "junk";
             const std::string name = "d" + std::to_string(i) + ".jpg";
             f.Drop({{name, 96 - 4 * i}});
             f.Retry();
             f.expected[name] = 96 - 4 * i;
         }
         int copies = 0;
         for (const auto& e : fs::directory_iterator(fs::path(f.Ledger()).parent_path()))
             copies += e.path().filename().string().rfind("outputs.ledger.damaged", 0) == 0;
         EXPECT_EQ(copies, kKeptDamagedLedgers);
         return std::string();
     }},
    // A cut ledger, then an unrelated photo's job, then the raw dropped
    // again: the raw still replaces its own earlier result.
    {"CutLedgerThenOtherJobs",
     [](RetryFixture& f) {
         f.Drop({{"Holiday.cr2", 96}});
         f.Retry();
         const std::string text = ReadText(f.Ledger());
         std::ofstream(f.Ledger(), std::ios::binary | std::ios::trunc) << text << "12 34 56";
         f.Drop({{"Beach.jpg", 88}});
         f.Retry();
         f.Drop({{"Garden.jpg", 84}});
         f.Retry();
         f.Drop({{"Holiday.cr2", 72}});
         f.Retry();
         f.expected = {{"Holiday.jpg", 72}, {"Beach.jpg", 88}, {"Garden.jpg", 84}};
         return std::string();
     }},
    // Another process holds the ledger's lock and the program ends: the
    // wait is said, the job ends at once, and the photo stays for the next
    // start.
    {"HeldLockThenTheProgramEnds",
     [](RetryFixture& f) {
         fs::create_directories(fs::path(f.Ledger()).parent_path());
         const int held = ::open((f.Ledger() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
         if (held < 0 || ::flock(held, LOCK_EX | LOCK_NB) != 0) return std::string("cannot hold the lock");
         f.Drop({{"w1.jpg", 96}});
         f.RetryOnAThread();
         while (f.Said("Waiting for the lock") == 0) ::poll(nullptr, 0, 10);
         platform::StopAllChildren();
         f.JoinJob();
         platform::AllowChildren();
         ::close(held);
         EXPECT_TRUE(fs::exists(f.hot + "/w1.jpg"));
         EXPECT_TRUE(fs::is_empty(f.Destination()));
         EXPECT_EQ(f.Said("Waiting for the lock " + f.Ledger() + ".lock"), 1);
         f.Retry();
         f.expected = {{"w1.jpg", 96}};
         return std::string();
     }},
    // A different photo of the same size and time takes the result's place:
    // the photo dropped again keeps it and takes a free name.
    {"EqualSizeAndTimeOtherContent",
     [](RetryFixture& f) {
         f.Drop({{"H.jpg", 96}});
         f.Retry();
         f.userFiles[f.Destination() + "/H.jpg"] = SameSizeAndTime(f.Destination() + "/H.jpg");
         f.Drop({{"H.jpg", 80}});
         f.Retry();
         f.expected = {{"H.jpg", 96}, {"H.jpg.jpg", 80}};
         return std::string();
     }},
    // The user saves over the result while the enhancer is about to replace
    // it: the check at the moment of replacing keeps the user's file.
    {"EditWhileTheEnhancerWrites",
     [](RetryFixture& f) {
         f.Drop({{"E.jpg", 96}});
         f.Retry();
         GateServer gate;
         if (gate.Path().empty()) return std::string("no test gate socket here");
         f.enhancer.Set("ZIRIDA_ENHANCER_TEST_GATE", gate.Path());
         f.Drop({{"E.jpg", 80}});
         f.RetryOnAThread(gate.Path());
         const pid_t enhancer = ChildNamed(::getpid(), "ZiridaCommandline");
         if (enhancer <= 0) {
             ADD_FAILURE() << "no enhancer started";
             return std::string();
         }
         EXPECT_EQ(gate.Next(enhancer), "naming " + f.Destination() + "/E.jpg");
         const std::string edit = small_photo::Jpeg(64, 48);
         std::ofstream(f.Destination() + "/E.jpg", std::ios::binary | std::ios::trunc) << edit;
         f.userFiles[f.Destination() + "/E.jpg"] = edit;
         while (RetryFixture::NextPoint(gate, enhancer) != "end") {
         }
         f.JoinJob();
         f.expected = {{"E.jpg", 64}, {"E.jpg.jpg", 80}};
         return std::string();
     }},
    // The enhancer is killed once it took the name by an exclusive create
    // and before its bytes were all there, on a folder without an exclusive
    // rename: the next try takes the name.
    {"NameTakenByAKilledRun",
     [](RetryFixture& f) {
         f.share = std::make_unique<CaseBlindFolder>(f.NewFolder("mount"));
         if (!f.share->Ready()) return "no case-ignoring folder here: " + f.share->Reason();
         f.Destination() = f.share->Path();
         GateServer gate;
         if (gate.Path().empty()) return std::string("no test gate socket here");
         f.enhancer.Set("ZIRIDA_ENHANCER_TEST_GATE", gate.Path());
         f.Drop({{"a1.jpg", 96}});
         f.RetryOnAThread(gate.Path());
         const pid_t enhancer = ChildNamed(::getpid(), "ZiridaCommandline");
         if (enhancer <= 0) {
             ADD_FAILURE() << "no enhancer started";
             return std::string();
         }
         std::string point;
         while ((point = RetryFixture::NextPoint(gate, enhancer)) != "end" &&
                point.rfind("name taken ", 0) != 0) {
         }
         if (point == "end") {
             f.JoinJob();
             return std::string("the enhancer takes no name by an exclusive create on this folder");
         }
         ::kill(enhancer, SIGKILL);
         gate.Release();
         f.JoinJob();
         f.enhancer.Set("ZIRIDA_ENHANCER_TEST_GATE", "");
         f.Retry();
         f.expected = {{"a1.jpg", 96}};
         return std::string();
     }},
    // On an exFAT hot folder (change time = modification time), a photo
    // enhanced and settled, then another photo copied to a hidden name
    // with the first one's time and moved over it: the second photo is
    // enhanced, its result replacing the first's.
    {"ReplacedSourceWithItsOldTimeAfterAFinishedTry",
     [](RetryFixture& f) {
         std::string why;
         if (!f.HotFolderOnExfat(why)) return why;
         f.Drop({{"DSC_0001.JPG", 96}});
         f.Retry();
         f.Drop({{"DSC_0001.JPG", 96}});
         f.ReplaceKeepingTheTime("DSC_0001.JPG", 80, false);
         f.Retry();
         EXPECT_EQ(f.Said("\"" + f.hot + "/DSC_0001.JPG\" is enhanced anew"), 1);
         f.expected = {{"DSC_0001.JPG", 80}};
         return std::string();
     }},
    // The same through a try that failed after the enhancer wrote the
    // result: the photo copied over the source in place, with its time.
    {"ReplacedSourceWithItsOldTimeAfterAFailedTry",
     [](RetryFixture& f) {
         std::string why;
         if (!f.HotFolderOnExfat(why)) return why;
         f.Drop({{"X.jpg", 96}});
         f.BlockTheLedger();
         f.Retry();
         f.ReplaceKeepingTheTime("X.jpg", 80, true);
         f.UnblockTheLedger();
         f.Retry();
         EXPECT_EQ(f.Said("is not the one that try enhanced"), 1);
         f.expected = {{"X.jpg", 80}};
         return std::string();
     }},
    // The user edits the result of a failed try right after it: the edit
    // stays, and the photo is enhanced to a free name.
    {"OutputEditedRightAfterAFailedTry",
     [](RetryFixture& f) {
         f.Drop({{"g1.jpg", 96}});
         f.BlockTheLedger();
         f.Retry();
         const std::string edit = small_photo::Jpeg(64, 48);
         std::ofstream(f.Destination() + "/g1.jpg", std::ios::binary | std::ios::trunc) << edit;
         f.userFiles[f.Destination() + "/g1.jpg"] = edit;
         f.UnblockTheLedger();
         f.Retry();
         EXPECT_EQ(f.Said("was changed since"), 1);
         f.expected = {{"g1.jpg", 64}, {"g1.jpg.jpg", 96}};
         return std::string();
     }},
    // The parameters change between a failed try and the retry: the photo
    // is enhanced with the new ones, its result replacing the old one.
    {"ParametersChangedAfterAFailedTry", ChangeTheParametersAfterAFailedTry},
    // The same on a destination share that creates files write-only: the
    // new result still replaces the recorded one, read back through a
    // descriptor opened for reading.
    {"ParametersChangedAfterAFailedTryOnAShareThatCreatesWriteOnly",
     [](RetryFixture& f) {
         std::string why;
         return f.DestinationCreatesWriteOnly(why) ? ChangeTheParametersAfterAFailedTry(f) : why;
     }},
    // The recorded result was changed by the user (size and time kept); the
    // photo dropped again; the enhancer is killed after exchanging its new
    // result with the user's file: the next try puts the user's file back
    // and the photo takes a free name.
    {"KilledBetweenTheExchangeAndTheSwapBack",
     [](RetryFixture& f) {
         f.Drop({{"H.jpg", 96}});
         f.Retry();
         GateServer gate;
         if (gate.Path().empty()) return std::string("no test gate socket here");
         f.enhancer.Set("ZIRIDA_ENHANCER_TEST_GATE", gate.Path());
         f.Drop({{"H.jpg", 80}});
         const std::string output = f.Destination() + "/H.jpg";
         const pid_t enhancer = f.TryUntil(gate, "naming " + output);
         if (enhancer <= 0) return std::string();
         // Changed after the list was written, as the result is replaced.
         f.userFiles[output] = SameSizeAndTime(output);
         if (!RetryFixture::StandAt(gate, enhancer, "exchanged " + output)) return std::string();
         ::kill(enhancer, SIGKILL);
         gate.Release();
         f.JoinJob();
         f.enhancer.Set("ZIRIDA_ENHANCER_TEST_GATE", "");
         f.Retry();
         f.expected = {{"H.jpg", 96}, {"H.jpg.jpg", 80}};
         return std::string();
     }},
    // The same, but the user saves over the name while the files change
    // back: the newest save keeps the name, the edit before it stays
    // beside it, and the photo takes a free name on the next try.
    {"SavedWhileTheFilesChangeBack",
     [](RetryFixture& f) {
         f.Drop({{"S.jpg", 96}});
         f.Retry();
         const std::string output = f.Destination() + "/S.jpg";
         GateServer gate;
         if (gate.Path().empty()) return std::string("no test gate socket here");
         f.enhancer.Set("ZIRIDA_ENHANCER_TEST_GATE", gate.Path());
         f.Drop({{"S.jpg", 80}});
         const pid_t enhancer = f.TryUntil(gate, "naming " + output);
         if (enhancer <= 0) return std::string();
         f.userFiles[f.Destination() + "/S (2).jpg"] = SameSizeAndTime(output);
         if (!RetryFixture::StandAt(gate, enhancer, "exchanged " + output)) return std::string();
         const std::string newest = small_photo::Jpeg(64, 48);
         std::ofstream(output + ".saving", std::ios::binary) << newest;
         fs::rename(output + ".saving", output);
         f.userFiles[output] = newest;
         while (RetryFixture::NextPoint(gate, enhancer) != "end") {
         }
         f.JoinJob();
         f.enhancer.Set("ZIRIDA_ENHANCER_TEST_GATE", "");
         f.Retry();
         f.expected = {{"S.jpg", 64}, {"S (2).jpg", 96}, {"S.jpg.jpg", 80}};
         return std::string();
     }},
};

INSTANTIATE_TEST_SUITE_P(Rows, RetryTable, ::testing::ValuesIn(kRetryRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
