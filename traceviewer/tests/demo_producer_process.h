// The project's demo trace producer run as a child (argument vector, no
// shell) on a port chosen free beforehand, so that it can be killed and
// started again on the same port.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace quillwatch_test {

// A loopback port nobody listens on now.
inline uint16_t FreePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0)
        port = ntohs(sa.sin_port);
    ::close(fd);
    return port;
}

class DemoProducer {
  public:
    DemoProducer() = default;
    ~DemoProducer() { Kill(); }
    DemoProducer(const DemoProducer&) = delete;
    DemoProducer& operator=(const DemoProducer&) = delete;

    // Starts the program on the port for `seconds` with the limit options
    // given (--frame-budget=N and so on); true once it reports that it
    // serves.
    bool Start(uint16_t port, int seconds = 60, std::vector<std::string> limits = {}) {
        Kill();
        int from_child[2];
        if (::pipe2(from_child, O_CLOEXEC) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
        std::string program = TRACE_DEMO_PRODUCER, port_text = std::to_string(port),
                    seconds_text = std::to_string(seconds);
        std::vector<char*> argv{program.data(), port_text.data(), seconds_text.data()};
        for (std::string& limit : limits) argv.push_back(limit.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(from_child[1]);
        std::FILE* out = ::fdopen(from_child[0], "r");
        unsigned served = 0;
        bool up = pid_ > 0 && out != nullptr &&
                  std::fscanf(out, "trace producer on 127.0.0.1:%u", &served) == 1 && served == port;
        if (out != nullptr) std::fclose(out);
        return up;
    }
    // Stops (SIGSTOP) or continues (SIGCONT) the program, as a producer
    // that falls silent without closing its connections. A stop returns
    // only once the program has stopped: a signalled program may still
    // answer a call until the stop takes effect.
    bool Signal(int signal) const {
        if (pid_ <= 0 || ::kill(pid_, signal) != 0) return false;
        if (signal != SIGSTOP) return true;
        int status = 0;
        return ::waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status);
    }
    void Kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
};

}  // namespace quillwatch_test
