// ZcomSocket over loopback only: listening and connecting, buffered and
// direct writes, the waits of connect and receive, and a peer that closes.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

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

TEST(ZcomSocket, ResolvesDottedTextAndLocalhost) {
    EXPECT_EQ(ZcomResolveAddress("127.0.0.1", 0), kLoopback);
    EXPECT_EQ(ZcomResolveAddress("10.1.2.3", 0), 0x0302010Au);
    EXPECT_EQ(ZcomResolveAddress("localhost", 0), kLoopback);
    EXPECT_EQ(ZcomResolveAddress("localhost", 50), 0u);
}

}  // namespace
