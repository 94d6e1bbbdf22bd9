// ZcomSocket over loopback only: listening and connecting, buffered and
// direct writes, reads of messages however their bytes arrive, the waits of
// connect and receive, and a peer that closes.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <numeric>
#include <thread>
#include <vector>

#include "platform/sockets/tcp_socket.h"
#include "zcom_socket.h"

namespace {

constexpr uint32_t kLoopback = 0x0100007Fu;  // 127.0.0.1 in network order

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A listening socket on a free loopback port with a connected pair.
struct Pair {
    ZcomSocket listener;
    ZcomSocket server;
    ZcomSocket client;

    explicit Pair(uint32_t client_buffer = 0, int32_t receive_wait = 0)
        : listener(1024), server(8100), client(client_buffer, 0, 0, receive_wait) {
        EXPECT_TRUE(listener.Bind(kLoopback, 0));
        EXPECT_TRUE(listener.Listen(4));
        EXPECT_TRUE(client.Connect(kLoopback, listener.GetLocalPort()));
        EXPECT_TRUE(listener.Accept(server));
    }
};

TEST(ZcomSocket, ListensConnectsAndAccepts) {
    Pair p;
    EXPECT_EQ(p.listener.GetState(), ZCOM_SOCKET_LISTENING);
    EXPECT_EQ(p.listener.GetLocalAddress(), kLoopback);  // loopback stays loopback
    EXPECT_NE(p.listener.GetLocalPort(), 0);
    EXPECT_EQ(p.client.GetState(), ZCOM_SOCKET_CONNECTED);
    EXPECT_EQ(p.server.GetState(), ZCOM_SOCKET_CONNECTED);
    EXPECT_EQ(p.client.GetRemotePort(), p.listener.GetLocalPort());
    EXPECT_EQ(p.server.GetRemotePort(), p.client.GetLocalPort());
    EXPECT_EQ(p.server.GetRemoteAddress(), kLoopback);
    // State rules: no second bind, no accept into a connected target, no
    // connect on a listening socket, no listen on a closed one.
    EXPECT_FALSE(p.listener.Bind(kLoopback, 0));
    EXPECT_FALSE(p.listener.Accept(p.client));
    EXPECT_FALSE(p.listener.Connect(kLoopback, 1));
    ZcomSocket closed;
    EXPECT_FALSE(closed.Listen(4));
    EXPECT_EQ(closed.GetLocalPort(), 0);
}

TEST(ZcomSocket, LongestBacklogHoldsABurstOfConnectsNobodyAcceptsYet) {
    ZcomSocket listener;
    ASSERT_TRUE(listener.Bind(kLoopback, 0));
    ASSERT_TRUE(listener.Listen(platform::kMaxBacklog));
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(listener.GetLocalPort());
    sa.sin_addr.s_addr = kLoopback;
    // Each connect completes in the listener's queue; a short queue would
    // leave those beyond it waiting for the system to retry.
    constexpr int kBurst = 64;
    std::vector<pollfd> connects;
    for (int i = 0; i < kBurst; ++i) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        int r = ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        ASSERT_TRUE(r == 0 || errno == EINPROGRESS);
        connects.push_back(pollfd{fd, POLLOUT, 0});
    }
    int connected = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (connected < kBurst && Clock::now() < deadline) {
        ::poll(connects.data(), connects.size(), 100);
        connected = 0;
        for (pollfd& p : connects) {
            int error = 0;
            socklen_t n = sizeof error;
            if ((p.revents & POLLOUT) != 0 && ::getsockopt(p.fd, SOL_SOCKET, SO_ERROR, &error, &n) == 0 &&
                error == 0)
                ++connected;
        }
    }
    EXPECT_EQ(connected, kBurst);
    for (pollfd& p : connects) ::close(p.fd);
}

TEST(ZcomSocket, BufferedAndDirectWritesArriveInOrder) {
    Pair p(16);
    std::vector<uint8_t> data(36);
    std::iota(data.begin(), data.end(), uint8_t(1));
    EXPECT_TRUE(p.client.Write(data.data(), 4));  // buffered
    // Larger than the buffer: the 4 buffered bytes go first, then these.
    EXPECT_TRUE(p.client.Write(data.data() + 4, 32));
    std::vector<uint8_t> got(36);
    EXPECT_TRUE(p.server.Read(got.data(), 36));
    EXPECT_EQ(got, data);
    EXPECT_TRUE(p.client.Write(data.data(), 3));
    EXPECT_TRUE(p.client.Flush());
    EXPECT_TRUE(p.server.Read(got.data(), 3));
    EXPECT_TRUE(p.client.Read(got.data(), 0));  // nothing to read, no wait
}

TEST(ZcomSocket, ClosedPeerFailsReadWithErrorOne) {
    Pair p;
    p.server.Close();
    uint8_t byte;
    EXPECT_FALSE(p.client.Read(&byte, 1));
    EXPECT_EQ(p.client.GetError(), ZCOM_ERROR_NOT_CONNECTED);
    EXPECT_EQ(p.client.GetState(), ZCOM_SOCKET_CLOSED);
    EXPECT_FALSE(p.client.Read(&byte, 1));  // the error stays
}

TEST(ZcomSocket, ClosedPeerFailsWriteWithErrorTwoAndNoSignal) {
    Pair p;
    p.server.Close();
    // The first sends may still be accepted by the system; the peer's reset
    // then fails a later one. A SIGPIPE would end this test program.
    std::vector<uint8_t> block(4096, 0x33);
    bool failed = false;
    for (int i = 0; i < 1000 && !failed; ++i) failed = !p.client.Write(block.data(), uint32_t(block.size()));
    EXPECT_TRUE(failed);
    EXPECT_EQ(p.client.GetError(), ZCOM_ERROR_COMMUNICATION);
    EXPECT_EQ(p.client.GetState(), ZCOM_SOCKET_CLOSED);
}

TEST(ZcomSocket, WriteOutsideConnectedStateIsErrorTwo) {
    ZcomSocket s(64);
    uint8_t byte = 1;
    EXPECT_FALSE(s.Write(&byte, 1));
    EXPECT_EQ(s.GetError(), ZCOM_ERROR_COMMUNICATION);
    ZcomSocket r;
    EXPECT_FALSE(r.Read(&byte, 1));
    EXPECT_EQ(r.GetError(), ZCOM_ERROR_NOT_CONNECTED);
}

TEST(ZcomSocket, ReceiveWaitOnSilentPeerFailsAfterAboutTwoSeconds) {
    Pair p(0, 2);
    uint8_t byte;
    Clock::time_point start = Clock::now();
    EXPECT_FALSE(p.client.Read(&byte, 1));
    double seconds = SecondsSince(start);
    EXPECT_GE(seconds, 1.9);
    EXPECT_LT(seconds, 10.0);
    EXPECT_EQ(p.client.GetError(), ZCOM_ERROR_NOT_CONNECTED);
    EXPECT_EQ(p.client.GetState(), ZCOM_SOCKET_CLOSED);
}

// Raw loopback connections that fill a listening socket's accept queue, so
// that the system answers no further connection attempt.
class FullBacklog {
  public:
    FullBacklog() {
        EXPECT_TRUE(listener_.Bind(kLoopback, 0));
        EXPECT_TRUE(listener_.Listen(0));
        for (int i = 0; i < 16; ++i) {
            int fd = platform::CreateTcpSocket();
            platform::SetNonBlocking(fd, true);
            platform::ConnectSocket(fd, kLoopback, listener_.GetLocalPort());
            fillers_.push_back(fd);
            if (platform::WaitWritable(fd, 300) != platform::WaitResult::kReady) break;
        }
    }
    ~FullBacklog() {
        for (int fd : fillers_) platform::CloseSocket(fd);
    }
    uint16_t Port() const { return listener_.GetLocalPort(); }

  private:
    ZcomSocket listener_;
    std::vector<int> fillers_;
};

TEST(ZcomSocket, ConnectWaitToUnansweredAddressFailsAfterAboutTwoSeconds) {
    FullBacklog full;
    ZcomSocket s(0, 2);
    Clock::time_point start = Clock::now();
    EXPECT_FALSE(s.Connect(kLoopback, full.Port()));
    double seconds = SecondsSince(start);
    EXPECT_GE(seconds, 1.9);
    EXPECT_LT(seconds, 10.0);
    EXPECT_EQ(s.GetState(), ZCOM_SOCKET_CLOSED);
}

TEST(ZcomSocket, ConnectWaitToRefusingPortFailsAtOnce) {
    // A bound port that does not listen refuses at once.
    ZcomSocket bound;
    ASSERT_TRUE(bound.Bind(kLoopback, 0));
    ZcomSocket s(0, 2);
    EXPECT_FALSE(s.Connect(kLoopback, bound.GetLocalPort()));
    EXPECT_EQ(s.GetState(), ZCOM_SOCKET_CLOSED);
    ZcomSocket blocking;
    EXPECT_FALSE(blocking.Connect(kLoopback, bound.GetLocalPort()));
}

TEST(ZcomSocket, CloseEndsABlockedAccept) {
    ZcomSocket listener;
    ASSERT_TRUE(listener.Bind(kLoopback, 0));
    ASSERT_TRUE(listener.Listen(4));
    ZcomSocket target;
    bool accepted = true;
    std::thread acceptor([&] { accepted = listener.Accept(target); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    listener.Close();
    acceptor.join();
    EXPECT_FALSE(accepted);
}

// Reads of the given field sizes, however the bytes of a message arrive:
// split at each chosen byte, the tail sent together with the next message.
struct SplitRow {
    const char* name;
    std::vector<uint32_t> fields;
    std::vector<uint32_t> splits;  // empty: every byte inside the message
};

class ZcomSocketSplitMessage : public testing::TestWithParam<SplitRow> {};

std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = uint8_t(seed + i * 7);
    return bytes;
}

// Reads the fields from index `field` on whose bytes end at or before
// `until`, appending them to out; returns the index of the next field.
size_t ReadFields(ZcomSocket& socket, const std::vector<uint32_t>& fields, size_t field, size_t until,
                  std::vector<uint8_t>& out) {
    for (; field < fields.size() && out.size() + fields[field] <= until; ++field) {
        size_t at = out.size();
        out.resize(at + fields[field]);
        if (!socket.Read(out.data() + at, fields[field])) break;
    }
    return field;
}

TEST_P(ZcomSocketSplitMessage, EveryFieldReadsItsOwnBytes) {
    const std::vector<uint32_t>& fields = GetParam().fields;
    const size_t length = std::accumulate(fields.begin(), fields.end(), size_t(0));
    std::vector<uint32_t> splits = GetParam().splits;
    if (splits.empty()) {
        for (uint32_t at = 1; at < length; ++at) splits.push_back(at);
    }
    Pair p;
    uint8_t seed = 1;
    for (uint32_t split : splits) {
        SCOPED_TRACE("split after byte " + std::to_string(split));
        const std::vector<uint8_t> first = Pattern(length, seed++);
        const std::vector<uint8_t> second = Pattern(length, seed++);
        ASSERT_TRUE(p.client.SendAll(first.data(), split));
        // The fields wholly before the split take what has arrived so far;
        // the next one needs bytes of both sends.
        std::vector<uint8_t> got;
        size_t next = ReadFields(p.server, fields, 0, split, got);
        std::vector<uint8_t> rest(first.begin() + split, first.end());
        rest.insert(rest.end(), second.begin(), second.end());
        ASSERT_TRUE(p.client.SendAll(rest.data(), uint32_t(rest.size())));
        ReadFields(p.server, fields, next, length, got);
        ASSERT_EQ(got, first);
        got.clear();
        ReadFields(p.server, fields, 0, length, got);
        ASSERT_EQ(got, second);
        ASSERT_TRUE(p.server.IsOk());
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ZcomSocketSplitMessage,
                         testing::Values(
                             // A raw call's head and a short text, split at every byte.
                             SplitRow{"SmallFields", {1, 4, 2, 4, 4, 7, 1}, {}},
                             // A field longer than the read-ahead is received straight into the
                             // caller's buffer after what was received ahead of it.
                             SplitRow{"AFieldLongerThanTheReadAhead",
                                      {1, 4, ZcomSocket::kReadAhead + 100, 2},
                                      {1, 3, 5, 6, 100, ZcomSocket::kReadAhead, ZcomSocket::kReadAhead + 104,
                                       ZcomSocket::kReadAhead + 106}},
                             SplitRow{"FieldsFillingTheReadAheadExactly",
                                      {ZcomSocket::kReadAhead - 1, 1, ZcomSocket::kReadAhead - 1, 1},
                                      {1, ZcomSocket::kReadAhead - 1, ZcomSocket::kReadAhead,
                                       ZcomSocket::kReadAhead + 1, 2 * ZcomSocket::kReadAhead - 1}}),
                         [](const testing::TestParamInfo<SplitRow>& info) { return info.param.name; });

// Bytes received ahead but never read make the close a reset, as unread
// bytes in the system's own buffer do: a peer that is not reading, and so
// would never reach an orderly end queued behind the data sent to it, still
// sees the connection end.
TEST(ZcomSocket, ClosedWithBytesReceivedAheadUnreadResetsTheConnection) {
    ZcomSocket listener(1024);
    ASSERT_TRUE(listener.Bind(kLoopback, 0));
    ASSERT_TRUE(listener.Listen(4));
    const int peer = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(peer, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(listener.GetLocalPort());
    sa.sin_addr.s_addr = kLoopback;
    ASSERT_EQ(::connect(peer, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    auto server = std::make_unique<ZcomSocket>();
    ASSERT_TRUE(listener.Accept(*server));
    const uint8_t two_messages[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(::send(peer, two_messages, sizeof two_messages, MSG_NOSIGNAL), ssize_t(sizeof two_messages));
    uint8_t first[4];
    ASSERT_TRUE(server->Read(first, sizeof first));
    server.reset();
    // The orderly end may come first; the reset follows it.
    bool reset = false;
    for (auto end = Clock::now() + std::chrono::seconds(10); !reset && Clock::now() < end;) {
        pollfd p{peer, POLLIN, 0};
        ASSERT_GE(::poll(&p, 1, 1000), 0);
        reset = (p.revents & (POLLERR | POLLHUP)) != 0;
        if (!reset) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(reset) << "the peer saw no reset";
    int error = 0;
    socklen_t length = sizeof error;
    ::getsockopt(peer, SOL_SOCKET, SO_ERROR, &error, &length);
    // ECONNRESET, or EPIPE when the orderly end came before the reset.
    EXPECT_TRUE(error == ECONNRESET || error == EPIPE) << error;
    ::close(peer);
}

TEST(ZcomSocket, ResolvesDottedTextAndLocalhost) {
    EXPECT_EQ(ZcomResolveAddress("127.0.0.1", 0), kLoopback);
    EXPECT_EQ(ZcomResolveAddress("10.1.2.3", 0), 0x0302010Au);
    EXPECT_EQ(ZcomResolveAddress("localhost", 0), kLoopback);
    EXPECT_EQ(ZcomResolveAddress("localhost", 50), 0u);
}

}  // namespace
