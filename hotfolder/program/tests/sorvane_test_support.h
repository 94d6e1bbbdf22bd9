// Shared pieces of the program's tests: a scratch installation of the
// program (its own copy in a folder of its own, which is then its data
// folder), its settings file, its definitions, starting it as a process and
// a raw trace client.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hotfolder/daily_log.h"
#include "hotfolder/hotfolder_definition.h"
#include "hotfolder/tests/hot_folder_test_support.h"
#include "trace_producer.h"
#include "zcom/tests/peer_stream.h"
#include "zcom/tests/raw_peer.h"
#include "zcom_container.h"
#include "zcom_memory_stream.h"

extern char** environ;

namespace sorvane_test {

namespace fs = std::filesystem;

inline bool WaitFor(const std::function<bool()>& condition, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

// The name of a termination signal, for the names of parameterised tests.
inline std::string SignalName(int number) {
    switch (number) {
        case SIGTERM:
            return "SIGTERM";
        case SIGINT:
            return "SIGINT";
        default:
            return "SIGHUP";
    }
}

// Starts argv[0] with the environment envp (argument vector, no shell).
// The child gets the default handling of the termination signals and none
// blocked, whatever the test runner has set. posix_spawn's result.
inline int SpawnWithDefaultSignals(pid_t* pid, char* const argv[], char* const envp[]) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int number : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&defaults, number);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    const int result = ::posix_spawn(pid, argv[0], nullptr, &attributes, argv, envp);
    posix_spawnattr_destroy(&attributes);
    return result;
}

// Empty when the file cannot be read (also a process file whose process
// ended while it was read).
inline std::string ReadFile(const std::string& path) {
    try {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
        return std::string();
    }
}

// Ended and reaped, or a zombie waiting for a parent that is gone.
inline bool ProcessEnded(pid_t pid) {
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    if (stat.empty()) return true;
    const size_t paren = stat.rfind(')');
    return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] == 'Z';
}

inline bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

// The ASCII text of UTF-16LE bytes after a byte-order mark.
inline std::string Utf16LeToAscii(const std::string& bytes) {
    std::string text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) text += bytes[i + 1] == 0 ? bytes[i] : '?';
    return text;
}

// A free loopback port at the time of the call.
inline uint16_t FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    socklen_t length = sizeof sa;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &length);
    ::close(fd);
    return ntohs(sa.sin_port);
}

// The program's daily log under dataFolder, today's after the last hour's
// (the log day may turn during a test), as ASCII.
inline std::string DailyLogText(const std::string& dataFolder) {
    const std::time_t now = std::time(nullptr);
    std::string log;
    std::string previous;
    for (const std::time_t when : {now - 3600, now}) {
        std::tm local{};
        localtime_r(&when, &local);
        const std::string path = DailyLogPath(dataFolder + "/", local);
        if (path != previous) log += Utf16LeToAscii(ReadFile(path));
        previous = path;
    }
    return log;
}

inline HotfolderDefinition Definition(const std::string& name, const std::string& hot,
                                      const std::string& destination) {
    HotfolderDefinition d;
    d.name = std::u16string(name.begin(), name.end());
    d.hotfolder = std::u16string(hot.begin(), hot.end());
    d.destination = std::u16string(destination.begin(), destination.end());
    d.datatype = u"JPG,TIF,JPEG,TIFF,PNG,CR2,CR3";
    d.idle_secs = 0;
    return d;
}

// The definitions file at path with the given definitions.
inline void WriteDefinitions(const std::string& path, const std::vector<HotfolderDefinition>& definitions) {
    CHotfolderConfigFile file(path);
    ASSERT_TRUE(file.IsLoaded());
    std::vector<std::unique_ptr<HotfolderDefinition>> list;
    for (const auto& d : definitions) list.push_back(std::make_unique<HotfolderDefinition>(d));
    ASSERT_TRUE(file.WriteDefinitions(list));
    ASSERT_TRUE(file.Save());
}

// A copy of the program in a scratch folder with its own configuration,
// runtime and data folders; the copy's folder is its data folder.
class Installation {
  public:
    Installation() : scratch_("sorvane_program") {
        program = scratch_.Folder("program");
        fs::copy_file(SORVANE_PROGRAM, program + "/Sorvane");
        fs::permissions(program + "/Sorvane", fs::perms::owner_all);
        runtime = scratch_.Folder("runtime");
        ::chmod(runtime.c_str(), 0700);
        configuration = scratch_.Folder("config");
        fs::create_directories(configuration + "/Arvelle");
        hot = scratch_.Folder("hot");
        destination = scratch_.Folder("out");
        environment_ = {{"XDG_CONFIG_HOME", configuration},
                        {"XDG_RUNTIME_DIR", runtime},
                        {"XDG_DATA_HOME", scratch_.Folder("data")},
                        {"QT_QPA_PLATFORM", "offscreen"}};
        settings_ = {{"ZiridaFolder", fs::path(STAND_IN_ENHANCER).parent_path().string()},
                     {"ZiridaExe", fs::path(STAND_IN_ENHANCER).filename().string()},
                     {"ConfigExpert", "1"}};
    }
    ~Installation() {
        for (pid_t pid : started_) {
            if (::waitpid(pid, nullptr, WNOHANG) == 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
    }

    void SetSetting(const std::string& name, const std::string& value) { settings_[name] = value; }
    void SetEnvironment(const std::string& name, const std::string& value) { environment_[name] = value; }

    // Writes the settings file and starts the program with the arguments.
    pid_t Start(const std::vector<std::string>& arguments) {
        std::ofstream ini(configuration + "/Arvelle/Sorvane.ini", std::ios::trunc);
        ini << "[Settings]\n";
        for (const auto& [name, value] : settings_) ini << name << "=" << value << "\n";
        ini.close();
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            if (environment_.count(name) == 0) env.push_back(entry);
        }
        for (const auto& [name, value] : environment_) env.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> args = {program + "/Sorvane"};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        EXPECT_EQ(SpawnWithDefaultSignals(&pid, argv.data(), envp.data()), 0);
        started_.push_back(pid);
        return pid;
    }

    // The exit status after at most `seconds`, -1 when still running.
    static int Wait(pid_t pid, int seconds) {
        int status = -1;
        if (!WaitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, seconds)) return -1;
        return status;
    }

    std::string At(const std::string& name) const { return scratch_.At(name); }
    std::string File(const std::string& name, const std::string& content) const {
        return scratch_.File(name, content);
    }

    std::string program;
    std::string runtime;
    std::string configuration;
    std::string hot;
    std::string destination;

  private:
    hotfolder_test::ScratchFolder scratch_;
    std::map<std::string, std::string> environment_;
    std::map<std::string, std::string> settings_;
    std::vector<pid_t> started_;
};

// A client of the trace producer at the older protocol level, written on
// plain sockets: connect to the producer object, then raw calls.
class TraceClient {
  public:
    explicit TraceClient(uint16_t port) : port_(port) {}

    // Connects to the producer object, retrying while the program starts.
    bool Connect(int seconds) {
        return WaitFor(
            [&] {
                peer_ = std::make_unique<zcom_test::RawPeer>(port_);
                if (!peer_->Connected()) return false;
                zcom_test::Bytes connect;
                zcom_test::Put8(connect, 1);
                zcom_test::Put32(connect, kTraceProducerInterfaceId);
                zcom_test::Put32(connect, 0);
                zcom_test::Put32(connect, 1);
                if (!peer_->Send(connect)) return false;
                const zcom_test::Bytes reply = peer_->Receive(13);
                if (reply.size() != 13 || reply[0] != 2) return false;
                handle_ = zcom_test::Get32(reply, 5);
                return handle_ != 0;
            },
            seconds);
    }

    // Enables the categories given as "Class/Instance/Category" paths.
    bool SetFilter(const std::vector<std::string>& paths) {
        ZcomContainer filter;
        for (const std::string& path : paths) filter.SetUInt(path.c_str(), 0);
        ZcomMemoryStream form;
        filter.Write(form);
        zcom_test::Bytes call = Call(ITraceProducer::kSetFilter);
        call.insert(call.end(), form.GetData(), form.GetData() + form.GetLength());
        return peer_->Send(call) && peer_->Receive(5).size() == 5;
    }

    // The texts of the records queued since the last call.
    std::vector<std::string> ReadTexts() {
        std::vector<std::string> texts;
        if (!peer_->Send(Call(ITraceProducer::kGetTraceData))) return texts;
        const zcom_test::Bytes head = peer_->Receive(5);
        if (head.size() != 5 || head[0] != 4) return texts;
        zcom_test::PeerStream stream(*peer_);
        ZcomContainer data;
        if (!data.Read(stream)) return texts;
        for (uint32_t i = 0; i < data.GetCount() + 1; ++i) {
            const char* text = data.GetString((std::to_string(i) + "/Text").c_str());
            if (text != nullptr) texts.push_back(text);
        }
        return texts;
    }

  private:
    zcom_test::Bytes Call(uint16_t method) {
        zcom_test::Bytes call;
        zcom_test::Put8(call, 3);
        zcom_test::Put32(call, handle_);
        zcom_test::Put16(call, method);
        zcom_test::Put32(call, ++cookie_);
        return call;
    }

    uint16_t port_;
    std::unique_ptr<zcom_test::RawPeer> peer_;
    uint32_t handle_ = 0;
    uint32_t cookie_ = 1;
};

// A small tmpfs of a test's own (256 KiB), mounted over path for one test
// and unmounted after; mounting needs root.
class SmallVolume {
  public:
    explicit SmallVolume(const std::string& path) : path_(path) {
        mounted_ = ::mount("tmpfs", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0755") == 0;
        error_ = errno;
    }
    ~SmallVolume() {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return mounted_; }
    int Error() const { return error_; }
    // 0 or the system error code.
    int ReadOnly(bool readOnly) {
        const unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0);
        return ::mount("tmpfs", path_.c_str(), "tmpfs", flags, "size=256k,mode=0755") == 0 ? 0 : errno;
    }
    // Fills the volume to the last byte with one file.
    void Fill(const std::string& name) {
        std::FILE* file = std::fopen((path_ + "/" + name).c_str(), "wb");
        if (file == nullptr) {
            ADD_FAILURE() << "cannot fill " << path_ << ": " << std::strerror(errno);
            return;
        }
        std::setvbuf(file, nullptr, _IONBF, 0);
        const std::string block(4096, 'f');
        while (std::fwrite(block.data(), 1, block.size(), file) == block.size()) {
        }
        while (std::fwrite("f", 1, 1, file) == 1) {
        }
        std::fclose(file);
    }

  private:
    std::string path_;
    bool mounted_ = false;
    int error_ = 0;
};

}  // namespace sorvane_test
