/*
 * Holds the caller at a named point while a test listens on the socket that the environment
 * variable gives. Any failure to reach the socket lets the caller go on at once.
 */
#include "platform/files/test_gate.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {

void PassTestGate(const char* variable, const std::string& point) {
    const char* const socketPath = std::getenv(variable);
    if (socketPath == nullptr || *socketPath == '\0') return;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path that does not fit sun_path with its terminating NUL is skipped rather than cut.
    if (std::strlen(socketPath) >= sizeof address.sun_path) return;
    std::strcpy(address.sun_path, socketPath);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        const std::string line = point + "\n";
        size_t done = 0;
        while (done < line.size()) {
            // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE.
            const ssize_t n = ::send(fd, line.data() + done, line.size() - done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += size_t(n);
        }
        char answer = 0;
        while (::recv(fd, &answer, 1, 0) < 0 && errno == EINTR) {
        }
    }
    ::close(fd);
}

}  // namespace platform
