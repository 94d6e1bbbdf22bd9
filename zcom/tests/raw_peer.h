// A peer written straight on POSIX sockets for the wire tests: it builds
// messages byte by byte from the wire tables, independently of the library's
// own encoder, and reads with a time limit.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zcom_test {

using Bytes = std::vector<uint8_t>;

inline void Put8(Bytes& b, uint8_t v) { b.push_back(v); }
inline void Put16(Bytes& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
inline void PutText(Bytes& b, const std::string& text) {
    Put32(b, uint32_t(text.size() + 1));
    b.insert(b.end(), text.begin(), text.end());
    b.push_back(0);
}
inline uint32_t Get32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// A container in its binary form: an unnamed root of `entries` unnamed
// one-byte values (type code 4), 7 bytes each, as a filter argument.
inline Bytes ByteEntriesFilter(uint32_t entries) {
    Bytes b;
    PutText(b, "");
    Put32(b, entries);
    for (uint32_t i = 0; i < entries; ++i) {
        Put16(b, 4);
        Put32(b, 0);
        Put8(b, 1);
    }
    return b;
}

class RawPeer {
  public:
    // receive_buffer: a small socket receive buffer (0: the system's).
    explicit RawPeer(uint16_t port, int receive_buffer = 0) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (receive_buffer > 0)
            ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    }
    ~RawPeer() { ::close(fd_); }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    bool Connected() const { return connected_; }
    int Fd() const { return fd_; }

    bool Send(const Bytes& b) {
        size_t done = 0;
        while (done < b.size()) {
            ssize_t n = ::send(fd_, b.data() + done, b.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += size_t(n);
        }
        return true;
    }

    // Exactly n bytes within ms; fewer when the peer closed or time ran out.
    Bytes Receive(size_t n, int ms = 5000) {
        Bytes out;
        while (out.size() < n) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, ms) <= 0) break;
            uint8_t buffer[4096];
            size_t want = std::min(n - out.size(), sizeof buffer);
            ssize_t got = ::recv(fd_, buffer, want, 0);
            if (got <= 0) break;
            out.insert(out.end(), buffer, buffer + got);
        }
        return out;
    }

    // True when the peer closes within ms (bytes before the close are
    // dropped).
    bool ClosedWithin(int ms) {
        for (;;) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, ms) <= 0) return false;
            static thread_local uint8_t buffer[65536];
            ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
            if (got <= 0) return true;
        }
    }

    // True when nothing arrives within ms and the connection is still open.
    bool SilentFor(int ms) {
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, ms) == 0;
    }

  private:
    int fd_ = -1;
    bool connected_ = false;
};

}  // namespace zcom_test
