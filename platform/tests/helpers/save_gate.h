// For tests: the tests' end of a save's test gate (platform::kSaveTestGate,
// the point right before the save takes the file the user agreed to
// replace from under its name, or platform::kSaveTakenOutTestGate, the
// steps after it): a Unix socket the save connects to at each point, and
// waits on. `at` runs on the gate's own thread while the save waits there,
// so that a test puts another writer's file under the name at exactly that
// step, without waiting for a fixed time.
#pragma once

#include <poll.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "platform/files/file_services.h"

namespace gate_testing {

class SaveGate {
  public:
    // `variable`: the gate's environment variable; one socket path for each
    // in the whole test program, named in the environment once: without a
    // gate listening, a save passes.
    explicit SaveGate(std::function<void(const std::string& point)> at,
                      const char* variable = platform::kSaveTestGate)
        : at_(std::move(at)) {
        const std::string folder = "/tmp/zirida-save-gate-" + std::to_string(::getpid());
        ::mkdir(folder.c_str(), 0700);
        path_ = folder + "/" + variable;
        {
            static std::mutex naming;
            static std::set<std::string> named;
            const std::lock_guard<std::mutex> lock(naming);
            if (named.insert(variable).second) ::setenv(variable, path_.c_str(), 1);
        }
        ::unlink(path_.c_str());
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        stop_ = ::eventfd(0, EFD_CLOEXEC);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path_.c_str());
        if (listener_ < 0 || stop_ < 0 ||
            ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 4) != 0)
            return;
        ready_ = true;
        thread_ = std::thread([this] {
            for (;;) {
                const int held = Accept(stop_);
                if (held < 0) return;
                const std::string point = ReadPoint(held);
                ++passes_;
                at_(point);
                Release(held);
            }
        });
    }
    ~SaveGate() {
        if (thread_.joinable()) {
            const uint64_t one = 1;
            (void)::write(stop_, &one, sizeof one);
            thread_.join();
        }
        if (listener_ >= 0) ::close(listener_);
        if (stop_ >= 0) ::close(stop_);
        ::unlink(path_.c_str());
    }
    SaveGate(const SaveGate&) = delete;
    SaveGate& operator=(const SaveGate&) = delete;

    bool Ready() const { return ready_; }
    // How often a save stood at the gate.
    int Passes() const { return passes_; }

    // Runs `work` (another save) from inside `at`, letting every pass it
    // makes through the gate go on at once.
    void LetThroughWhile(const std::function<void()>& work) {
        const int done = ::eventfd(0, EFD_CLOEXEC);
        std::thread worker([&] {
            work();
            const uint64_t one = 1;
            (void)::write(done, &one, sizeof one);
        });
        for (int held = Accept(done); held >= 0; held = Accept(done)) {
            ReadPoint(held);
            Release(held);
        }
        worker.join();
        ::close(done);
    }

  private:
    // The next connection, or -1 once `until` is signalled.
    int Accept(int until) {
        for (;;) {
            pollfd fds[2] = {{listener_, POLLIN, 0}, {until, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) continue;
            if (fds[1].revents != 0) return -1;
            if (fds[0].revents != 0) return ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        }
    }
    static std::string ReadPoint(int held) {
        std::string point;
        char c = 0;
        while (::recv(held, &c, 1, 0) == 1 && c != '\n') point += c;
        return point;
    }
    static void Release(int held) {
        ::send(held, "g", 1, MSG_NOSIGNAL);
        ::close(held);
    }

    std::function<void(const std::string&)> at_;
    std::string path_;
    int listener_ = -1;
    int stop_ = -1;
    bool ready_ = false;
    std::atomic<int> passes_{0};
    std::thread thread_;
};

}  // namespace gate_testing
