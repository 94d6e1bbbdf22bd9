// A peer that sends calls and never reads their replies: the kernel serves
// at most a few calls of that connection at a time, drops the connection
// once its send wait runs out (or its queue is full), goes back to its
// threads of before, and answers other clients meanwhile.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "tests/producer_child.h"
#include "tests/raw_peer.h"
#include "tests/zcom_test_objects.h"
#include "zcom_connection.h"
#include "zcom_kernel.h"

namespace {

using namespace zcom_test;
using Clock = std::chrono::steady_clock;

int ThreadCount() { return CountEntries("/proc/self/task"); }

// True once the kernel has closed its side (a FIN arrived), whatever the
// peer has left unread.
bool PeerClosed(RawPeer& peer) {
    pollfd p{peer.Fd(), POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

Bytes SizedCall(bool framed, uint32_t handle, uint32_t cookie, uint32_t result) {
    Bytes b;
    Put8(b, framed ? 8 : 3);
    if (framed) Put32(b, 10 + 4 + kSizedFiller);
    Put32(b, handle);
    Put16(b, kSized);
    Put32(b, cookie);
    Put32(b, result);
    b.insert(b.end(), kSizedFiller, 0);
    return b;
}

struct FloodCase {
    const char* name;
    bool framed;
    int calls;
};

class ZcomServedWork : public ::testing::TestWithParam<FloodCase> {};

TEST_P(ZcomServedWork, PeerThatNeverReadsGetsFewThreadsAndOthersAreAnswered) {
    const FloodCase& c = GetParam();
    // Send wait 2 s: the stuck peer is given up soon.
    ZcomKernel kernel(2, 2, 10);
    ASSERT_TRUE(kernel.Initialize(0, "127.0.0.1"));
    EchoServer server(&kernel);
    ASSERT_TRUE(server.Announce());
    const std::string location = "127.0.0.1:" + std::to_string(kernel.GetPort());

    ZcomKernel client_kernel(2, 2, 10);
    EchoProxy client(&client_kernel);
    ASSERT_TRUE(client.Connect(location.c_str(), 0));
    int32_t sum = 0;
    ASSERT_TRUE(client.Add(1, 2, sum));
    const int baseline = ThreadCount();
    ASSERT_GT(baseline, 0);

    auto stuck = std::make_unique<RawPeer>(kernel.GetPort(), 4096);
    ASSERT_TRUE(stuck->Connected());
    Bytes hello{6, 0, 0, 0, 0, 30, 0, 0, 0};
    PutText(hello, "Tarvik Component Object Model");
    ASSERT_TRUE(stuck->Send(hello));
    ASSERT_EQ(stuck->Receive(9).size(), 9u);
    Bytes connect{1};
    Put32(connect, kEchoInterface);
    Put32(connect, 0);
    Put32(connect, 1);
    ASSERT_TRUE(stuck->Send(connect));
    Bytes reply = stuck->Receive(13);
    ASSERT_EQ(reply.size(), 13u);
    const uint32_t handle = Get32(reply, 5);

    // Replies of 1 MiB fill the socket buffers after a few dozen calls.
    Bytes flood;
    for (int i = 1; i <= c.calls; ++i) {
        Bytes call = SizedCall(c.framed, handle, uint32_t(i), 1u << 20);
        flood.insert(flood.end(), call.begin(), call.end());
    }
    std::atomic<bool> sent{false};
    std::thread sender([&] {
        stuck->Send(flood);  // ends with an error once the kernel gives up
        sent = true;
    });

    // The thread count is sampled without pause until the peer is dropped.
    std::atomic<bool> dropped{false};
    std::atomic<int> peak{baseline};
    std::thread sampler([&] {
        while (!dropped) {
            const int n = ThreadCount();
            if (n > peak) peak = n;
            std::this_thread::yield();
        }
    });
    int answered = 0, asked = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    // At least one call: a framed flood can overrun the peer's queue and be
    // dropped before the first of them is made.
    do {
        ++asked;
        int32_t got = -1;
        if (client.Add(asked, 1000, got) && got == asked + 1000) ++answered;
    } while (!PeerClosed(*stuck) && Clock::now() < deadline);
    EXPECT_TRUE(PeerClosed(*stuck)) << "the kernel never gave up on the peer";
    dropped = true;
    sampler.join();
    // The peer leaves abruptly, its replies unread.
    ::shutdown(stuck->Fd(), SHUT_RDWR);
    sender.join();
    stuck.reset();

    // The reader, the running calls, the other client's call, the sender
    // and sampler threads and a little slack.
    EXPECT_LE(peak, baseline + ZcomConnection::kMaxRunningWork + 7);
    EXPECT_GT(asked, 0);
    EXPECT_EQ(answered, asked);

    RecordProperty("baseline_threads", baseline);
    RecordProperty("peak_threads", peak.load());
    // Back to the threads of before, but for the pool workers that served
    // the attack (its reader, running slots and disposal) and the other
    // client's calls, which now wait idle for reuse, and one spare.
    const int settled = baseline + ZcomConnection::kMaxRunningWork + 4;
    int now = ThreadCount();
    const auto settle = Clock::now() + std::chrono::seconds(10);
    while (now > settled && Clock::now() < settle) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // polling a condition
        now = ThreadCount();
    }
    EXPECT_LE(now, settled);
    RecordProperty("threads_after", now);
    int32_t after = 0;
    EXPECT_TRUE(client.Add(20, 22, after));
    EXPECT_EQ(after, 42);
}

INSTANTIATE_TEST_SUITE_P(Calls, ZcomServedWork,
                         ::testing::Values(FloodCase{"Raw", false, 3000}, FloodCase{"Framed", true, 3000}),
                         [](const ::testing::TestParamInfo<FloodCase>& info) { return info.param.name; });

}  // namespace
