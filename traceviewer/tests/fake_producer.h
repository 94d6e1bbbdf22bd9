// A hostile trace producer for the tests, on plain POSIX sockets with its
// replies built byte by byte from the wire tables: it listens on 127.0.0.1,
// answers every connect with handle 1 at once and every SetFilter after
// its shape's delay, and answers each GetTraceData after that delay with
// the reply of its shape: one that begins and then goes on with one byte
// per drip interval, or one whole reply of a given size sent at once. It counts the replies the viewer cut
// off by closing the connection before their end.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "zcom/tests/raw_peer.h"
#include "zcom_container.h"
#include "zcom_older/zcom_older_container.h"
#include "zcom_stream.h"

namespace quillwatch_test {

using zcom_test::Bytes;
using zcom_test::Put16;
using zcom_test::Put32;
using zcom_test::Put8;
using zcom_test::PutText;

// A GetTraceData result container: "Clock" and one record whose text has
// `text_bytes` bytes.
inline Bytes TraceResults(size_t text_bytes) {
    Bytes b;
    PutText(b, "");
    Put32(b, 2);
    Put16(b, 9);  // UnsignedLong
    PutText(b, "Clock");
    Put32(b, 50000);
    Put16(b, 1);  // Container
    PutText(b, "0");
    Put32(b, 1);
    Put16(b, 2);  // String
    PutText(b, "Text");
    PutText(b, std::string(text_bytes, 'x'));
    return b;
}

// The producer's end of one socket, read by the library's own reader for
// the filter container it has to skip.
class FdStream : public ZcomStream {
  public:
    explicit FdStream(int fd) : fd_(fd) {}
    bool Read(void* buffer, uint32_t length) override {
        auto* out = static_cast<uint8_t*>(buffer);
        for (uint32_t done = 0; done < length;) {
            const ssize_t got = ::recv(fd_, out + done, length - done, 0);
            if (got <= 0) {
                SetError(ZCOM_ERROR_NOT_CONNECTED);
                return false;
            }
            done += uint32_t(got);
        }
        return true;
    }
    bool Write(const void*, uint32_t) override { return false; }
    bool Flush() override { return true; }

  private:
    int fd_;
};

class FakeProducer {
  public:
    struct Shape {
        size_t text_bytes = 100;             // text of the one record
        std::chrono::milliseconds drip{0};   // 0: the reply is sent whole
        size_t sent_at_once = 16;            // bytes sent before the drip
        std::chrono::milliseconds delay{0};  // before each reply, SetFilter's too
        // What SetFilter gets: its reply; nothing while the connection
        // stays open (a producer busy with others); nothing, and its
        // container left unread (a producer with no room to read it); or
        // the connection closed (a producer refusing it).
        enum class FilterAnswer { kReply, kNone, kUnread, kClose };
        FilterAnswer filter_answer = FilterAnswer::kReply;
    };

    explicit FakeProducer(Shape shape) : shape_(shape) {}
    ~FakeProducer() { Stop(); }
    FakeProducer(const FakeProducer&) = delete;
    FakeProducer& operator=(const FakeProducer&) = delete;

    // Listens on a free loopback port; false when it cannot.
    bool Start() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (shape_.filter_answer == Shape::FilterAnswer::kUnread) {
            // A receive buffer of its own size, which the system does not
            // grow: what is not read soon stops the sender.
            const int small = 4096;
            ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        }
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof sa;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
            ::listen(listener_, 16) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
            return false;
        port_ = ntohs(sa.sin_port);
        acceptor_ = std::thread([this] { AcceptLoop(); });
        return true;
    }
    uint16_t Port() const { return port_; }
    // GetTraceData calls received.
    int Polls() const { return polls_; }
    // Replies the viewer cut off by closing the connection before their end.
    int CutOff() const { return cut_off_; }
    // SetFilter calls held unanswered (FilterAnswer::kNone or kUnread)
    // whose connection is still open.
    int FiltersWaiting() const { return filters_waiting_; }
    // SetFilter calls whose container was read whole.
    int FiltersRead() const { return filters_read_; }

    void Stop() {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            if (stopped_) return;
            stopped_ = true;
            for (int fd : fds_) ::shutdown(fd, SHUT_RDWR);
        }
        if (listener_ >= 0) ::shutdown(listener_, SHUT_RDWR);
        if (acceptor_.joinable()) acceptor_.join();
        for (std::thread& t : connections_) t.join();
        for (int fd : fds_) ::close(fd);
        if (listener_ >= 0) ::close(listener_);
    }

  private:
    void AcceptLoop() {
        for (;;) {
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) return;
            std::lock_guard<std::mutex> hold(mutex_);
            fds_.push_back(fd);
            if (stopped_) {
                ::shutdown(fd, SHUT_RDWR);
                return;
            }
            connections_.emplace_back([this, fd] { Serve(fd); });
        }
    }

    bool Send(int fd, const uint8_t* data, size_t size) {
        for (size_t done = 0; done < size;) {
            const ssize_t sent = ::send(fd, data + done, size - done, MSG_NOSIGNAL);
            if (sent <= 0) return false;
            done += size_t(sent);
        }
        return true;
    }

    // Waits up to `wait` on the connection; false when the viewer closed it
    // or the producer stops meanwhile.
    bool Pause(int fd, std::chrono::milliseconds wait) {
        pollfd p{fd, POLLRDHUP, 0};
        return ::poll(&p, 1, int(wait.count())) == 0;
    }

    bool Delay(int fd) { return shape_.delay.count() == 0 || Pause(fd, shape_.delay); }

    void Serve(int fd) {
        FdStream in(fd);
        for (;;) {
            int8_t code = 0;
            int32_t a = 0, b = 0, cookie = 0;
            int16_t method = 0;
            if (!in.ReadInt8(code)) return;
            if (code == 1) {  // connect: interface, class, cookie
                if (!in.ReadInt32(a) || !in.ReadInt32(b) || !in.ReadInt32(cookie)) return;
                Bytes reply;
                Put8(reply, 2);
                Put32(reply, uint32_t(cookie));
                Put32(reply, 1);
                Put32(reply, 0x38CE261E);
                if (!Send(fd, reply.data(), reply.size())) return;
                continue;
            }
            if (code != 3 || !in.ReadInt32(a) || !in.ReadInt16(method) || !in.ReadInt32(cookie)) return;
            Bytes reply;
            Put8(reply, 4);
            Put32(reply, uint32_t(cookie));
            if (method == 1 && shape_.filter_answer == Shape::FilterAnswer::kUnread) {
                ++filters_waiting_;
                while (Pause(fd, std::chrono::milliseconds(1000)) && !Stopped()) {
                }
                --filters_waiting_;
                return;
            }
            if (method == 1) {
                ZcomContainer filter;
                if (!zcom_older::ReadBinary(in, filter)) return;
                ++filters_read_;
                if (shape_.filter_answer == Shape::FilterAnswer::kNone) {
                    // Until the viewer gives up and closes the connection.
                    ++filters_waiting_;
                    while (Pause(fd, std::chrono::milliseconds(1000)) && !Stopped()) {
                    }
                    --filters_waiting_;
                    return;
                }
                if (shape_.filter_answer == Shape::FilterAnswer::kClose) {
                    ::shutdown(fd, SHUT_RDWR);
                    return;
                }
                if (!Delay(fd) || !Send(fd, reply.data(), reply.size())) return;
                continue;
            }
            ++polls_;
            if (!Delay(fd)) {
                if (!Stopped()) ++cut_off_;
                return;
            }
            const Bytes results = TraceResults(shape_.text_bytes);
            reply.insert(reply.end(), results.begin(), results.end());
            const size_t first =
                shape_.drip.count() > 0 ? std::min(shape_.sent_at_once, reply.size()) : reply.size();
            bool whole = Send(fd, reply.data(), first);
            for (size_t at = first; whole && at < reply.size(); ++at) {
                whole = Pause(fd, shape_.drip) && Send(fd, reply.data() + at, 1);
            }
            if (!whole) {
                if (!Stopped()) ++cut_off_;
                return;
            }
        }
    }

    bool Stopped() {
        std::lock_guard<std::mutex> hold(mutex_);
        return stopped_;
    }

    const Shape shape_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::thread acceptor_;
    std::mutex mutex_;
    bool stopped_ = false;
    std::vector<int> fds_;
    std::vector<std::thread> connections_;
    std::atomic<int> polls_{0};
    std::atomic<int> cut_off_{0};
    std::atomic<int> filters_waiting_{0};
    std::atomic<int> filters_read_{0};
};

}  // namespace quillwatch_test
