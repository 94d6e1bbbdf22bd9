// The tests' end of the enhancer's test gate (test_gate.h): a Unix socket
// the program connects to at each gate point and waits on until it is let
// go, so that a test acts on the files at a known step without waiting for
// a fixed time.
#pragma once

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

class GateServer {
  public:
    GateServer() {
        char folder[] = "/tmp/zirida-gate-XXXXXX";
        if (::mkdtemp(folder) == nullptr) return;
        folder_ = folder;
        path_ = folder_ + "/s";
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path_.c_str());
        if (listener_ < 0 ||
            ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 4) != 0)
            path_.clear();
    }
    ~GateServer() {
        Release();
        if (listener_ >= 0) ::close(listener_);
        if (!folder_.empty()) {
            ::unlink((folder_ + "/s").c_str());
            ::rmdir(folder_.c_str());
        }
    }
    GateServer(const GateServer&) = delete;
    GateServer& operator=(const GateServer&) = delete;

    // The value of ZIRIDA_ENHANCER_TEST_GATE; empty when the socket failed.
    const std::string& Path() const { return path_; }

    // Waits until the program `pid` stands at its next gate point and
    // returns the point's text ("naming PATH", "name taken PATH", "named
    // PATH", ...); empty when the program ended first. The program waits there
    // until Release (or its end).
    std::string Next(pid_t pid) {
        Release();
        for (;;) {
            pollfd waiting{listener_, POLLIN, 0};
            const int ready = ::poll(&waiting, 1, 100);
            if (ready > 0) break;
            if (ready < 0 && errno != EINTR) return std::string();
            siginfo_t info{};
            // Looked at without collecting it: the test waits for it later.
            if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
                return std::string();
        }
        held_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        std::string point;
        char c = 0;
        while (held_ >= 0 && ::recv(held_, &c, 1, 0) == 1 && c != '\n') point += c;
        return point;
    }

    // Lets the program go on from the point it stands at.
    void Release() {
        if (held_ < 0) return;
        ::send(held_, "g", 1, MSG_NOSIGNAL);
        ::close(held_);
        held_ = -1;
    }

  private:
    std::string folder_, path_;
    int listener_ = -1;
    int held_ = -1;
};
