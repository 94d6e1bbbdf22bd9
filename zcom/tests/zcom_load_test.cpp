// Many clients against one kernel: every call gets exactly its own reply,
// and a client that never reads does not hold up the others (its replies
// fail after the send wait and its connection is closed). The full-size
// run with figures is the benchmark zcom_calls_bench.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/raw_peer.h"
#include "tests/zcom_test_objects.h"
#include "zcom_kernel.h"

namespace {

using namespace zcom_test;

struct LoadServer {
    ZcomKernel kernel{2, 1, 5};
    std::unique_ptr<EchoServer> server;
    LoadServer() {
        EXPECT_TRUE(kernel.Initialize(0, "127.0.0.1"));
        server = std::make_unique<EchoServer>(&kernel);
        EXPECT_TRUE(server->Announce());
    }
    std::string Location() const { return "127.0.0.1:" + std::to_string(kernel.GetPort()); }
};

// Each client has a kernel (and so a connection) of its own; the sum of
// each call is unique, so a lost, swapped or repeated reply shows.
int RunClients(const std::string& location, int clients, int calls) {
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            ZcomKernel kernel(2, 2, 10);
            EchoProxy proxy(&kernel);
            if (!proxy.Connect(location.c_str(), 0)) return;
            for (int i = 0; i < calls; ++i) {
                int32_t sum = -1;
                if (proxy.Add(c * 1000000, i, sum) && sum == c * 1000000 + i) good.fetch_add(1);
            }
        });
    }
    for (auto& t : threads) t.join();
    return good.load();
}

TEST(ZcomLoad, EveryCallOfEveryClientGetsItsOwnReply) {
    LoadServer s;
    EXPECT_EQ(RunClients(s.Location(), 8, 500), 8 * 500);
}

TEST(ZcomLoad, ClientThatNeverReadsDoesNotHoldUpTheOthers) {
    LoadServer s;
    RawPeer stuck(s.kernel.GetPort(), 65536);
    Bytes hello{6, 0, 0, 0, 0, 30, 0, 0, 0};
    PutText(hello, "Tarvik Component Object Model");
    ASSERT_TRUE(stuck.Send(hello));
    ASSERT_EQ(stuck.Receive(9).size(), 9u);
    Bytes connect{1};
    Put32(connect, kEchoInterface);
    Put32(connect, 0);
    Put32(connect, 1);
    ASSERT_TRUE(stuck.Send(connect));
    Bytes reply = stuck.Receive(13);
    ASSERT_EQ(reply.size(), 13u);
    uint32_t handle = Get32(reply, 5);
    // Ask for far more reply bytes than the socket buffers hold (64 MiB
    // against at most 36 MiB on this system), and never
    // read them.
    for (uint32_t cookie = 1; cookie <= 64; ++cookie) {
        Bytes call{8};
        Put32(call, 110);
        Put32(call, handle);
        Put16(call, kSized);
        Put32(call, cookie);
        Put32(call, 1u << 20);
        call.insert(call.end(), kSizedFiller, 0);
        ASSERT_TRUE(stuck.Send(call));
    }
    EXPECT_EQ(RunClients(s.Location(), 4, 200), 4 * 200);
    // The kernel gives up on the stuck peer after its send wait (1 s, and
    // at most one more second of retry); only then does the peer read what
    // was sent before and find the connection closed.
    ZcomSleep(3000);
    EXPECT_TRUE(stuck.ClosedWithin(20000));
}

}  // namespace
