// The older level between two kernels of this process and against a raw
// peer: connect and calls without any hello, a connect to the own kernel
// as a local alias, and the faults of peer data that end a connection.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "fuzz/zcom_older_reader_fuzz.h"
#include "receiver/trace_producer_proxy.h"
#include "zcom/tests/producer_child.h"
#include "zcom/tests/raw_peer.h"
#include "zcom/tests/zcom_wait.h"
#include "zcom_older/zcom_older_kernel.h"

namespace {

using quillwatch::ITraceProducer;
using zcom_older_fuzz::ServedProducer;
using zcom_test::Bytes;
using zcom_test::Get32;
using zcom_test::Put16;
using zcom_test::Put32;
using zcom_test::Put8;
using zcom_test::RawPeer;

constexpr uint32_t kProducerClass = ZcomMakeId(56, 206, 38, 30);

class ZcomOlderKernelTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server_.Initialize(0));
        ASSERT_TRUE(served_.Register(kProducerClass));
    }
    std::string Location() const { return "127.0.0.1:" + std::to_string(server_.GetPort()); }

    zcom_older::ZcomKernel server_;
    zcom_older::ZcomKernel client_;
    ServedProducer served_{&server_};
};

TEST_F(ZcomOlderKernelTest, ProxyConnectsAndCallsAnotherKernel) {
    ITraceProducer proxy(&client_);
    ASSERT_TRUE(proxy.Connect(Location().c_str(), 0));
    EXPECT_EQ(proxy.GetState(), zcom_older::kStateRemote);
    EXPECT_NE(proxy.GetHandle(), 0u);
    EXPECT_EQ(proxy.GetClassId(), kProducerClass);
    for (int i = 0; i < 3; ++i) {
        ZcomContainer data;
        proxy.ResetError();
        proxy.Call(ITraceProducer::kGetTraceData, nullptr, &data);
        ASSERT_TRUE(proxy.IsOk()) << proxy.GetError();
        EXPECT_STREQ(data.GetString("0/Text"), "record");
    }
    ZcomContainer filter;
    filter.SetUInt("CJob/1/1", 0);
    proxy.Call(ITraceProducer::kSetFilter, &filter, nullptr);
    EXPECT_TRUE(proxy.IsOk());
    EXPECT_EQ(served_.filters_, 1u);
}

TEST_F(ZcomOlderKernelTest, UnservedInterfaceIsNotConnected) {
    class Other : public zcom_older::ZcomObject {
      public:
        explicit Other(zcom_older::ZcomKernel* k) : ZcomObject(k) { SetInterfaceId(ZcomMakeId(1, 2, 3, 4)); }
        void Invoke(ZcomStream* s, uint16_t, uint32_t) override { ArgumentsRead(s); }
    } other(&client_);
    EXPECT_FALSE(other.Connect(Location().c_str(), 0));
    EXPECT_EQ(other.GetState(), zcom_older::kStateNone);
}

TEST_F(ZcomOlderKernelTest, OwnKernelGivesALocalAlias) {
    ITraceProducer proxy(&server_);
    ASSERT_TRUE(proxy.Connect(("localhost:" + std::to_string(server_.GetPort())).c_str(), 0));
    EXPECT_EQ(proxy.GetState(), zcom_older::kStateAlias);
    ZcomContainer info;
    proxy.Call(ITraceProducer::kGetFilterInfo, nullptr, &info);
    EXPECT_TRUE(proxy.IsOk());
    EXPECT_STREQ(info.GetString("CJob/1/1/Desc"), "Error");
}

TEST_F(ZcomOlderKernelTest, LibraryLocationsAreRefused) {
    ITraceProducer proxy(&client_);
    EXPECT_FALSE(proxy.Connect("/tmp/component.so", 0));
    EXPECT_FALSE(proxy.Connect("C:\\component.dll", 0));
    EXPECT_EQ(proxy.GetState(), zcom_older::kStateNone);
}

TEST_F(ZcomOlderKernelTest, ProxyOfAClosedConnectionFailsWithError1) {
    ITraceProducer proxy(&client_);
    ASSERT_TRUE(proxy.Connect(Location().c_str(), 0));
    server_.Uninitialize();
    // The client's connection thread sees the close and unbinds the proxy.
    for (int i = 0; i < 500 && proxy.GetState() != zcom_older::kStateNone; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ZcomContainer data;
    proxy.ResetError();
    proxy.Call(ITraceProducer::kGetTraceData, nullptr, &data);
    EXPECT_EQ(proxy.GetError(), zcom_older::kErrorNotConnected);
}

// Connects a raw peer and returns the handle of the served producer.
uint32_t RawConnect(RawPeer& peer, int ms = 5000) {
    Bytes connect;
    Put8(connect, 1);
    Put32(connect, ITraceProducer::kInterfaceId);
    Put32(connect, 0);
    Put32(connect, 77);
    if (!peer.Send(connect)) return 0;
    Bytes reply = peer.Receive(13, ms);
    if (reply.size() != 13 || reply[0] != 2 || Get32(reply, 1) != 77) return 0;
    return Get32(reply, 5);
}

TEST_F(ZcomOlderKernelTest, RawPeerGetsRawReplies) {
    RawPeer peer(server_.GetPort());
    ASSERT_TRUE(peer.Connected());
    uint32_t handle = RawConnect(peer);
    ASSERT_NE(handle, 0u);
    Bytes call;
    Put8(call, 3);
    Put32(call, handle);
    Put16(call, ITraceProducer::kGetTraceData);
    Put32(call, 5);
    ASSERT_TRUE(peer.Send(call));
    Bytes head = peer.Receive(5);
    ASSERT_EQ(head.size(), 5u);
    EXPECT_EQ(head[0], 4);
    EXPECT_EQ(Get32(head, 1), 5u);
}

// A local process that connects to the viewer's own kernel and then stops
// reading, or stops halfway through a message, holds up only its own
// connection, which the kernel drops after the reply wait; the viewer's
// calls to its producer go on meanwhile.
class BigProducer : public ServedProducer {
  public:
    using ServedProducer::ServedProducer;
    void GetTraceData(ZcomContainer& out) override {
        out.SetString("0/Text", std::string(256 * 1024, 'x').c_str());
    }
};

// What the stalled peer sends after its connect reply, given the handle.
struct StallRow {
    const char* name;
    Bytes (*bytes)(uint32_t handle);
};

Bytes CallsNeverRead(uint32_t handle) {
    // Replies of 256 KiB outgrow every socket buffer (at most 4 MiB here)
    // after a few calls.
    Bytes b;
    for (uint32_t cookie = 1; cookie <= 200; ++cookie) {
        Put8(b, 3);
        Put32(b, handle);
        Put16(b, ITraceProducer::kGetTraceData);
        Put32(b, cookie);
    }
    return b;
}

Bytes HalfACall(uint32_t handle) { return Bytes{3, uint8_t(handle), uint8_t(handle >> 8)}; }

bool ClosedByKernel(const RawPeer& peer) {
    pollfd p{peer.Fd(), POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

class ZcomOlderStalledPeer : public ZcomOlderKernelTest, public testing::WithParamInterface<StallRow> {};

TEST_P(ZcomOlderStalledPeer, HoldsUpOnlyItsOwnConnection) {
    client_.SetReplyWaitSeconds(1);
    ASSERT_TRUE(client_.Initialize(0));
    BigProducer own(&client_);
    ASSERT_TRUE(own.Register(kProducerClass));
    ITraceProducer proxy(&client_);
    ASSERT_TRUE(proxy.Connect(Location().c_str(), 0));
    RawPeer stalled(client_.GetPort(), 4096);
    ASSERT_TRUE(stalled.Connected());
    const uint32_t handle = RawConnect(stalled);
    ASSERT_NE(handle, 0u);
    const Bytes bytes = GetParam().bytes(handle);
    std::thread sender([&] { stalled.Send(bytes); });  // ends when the kernel drops the peer
    int calls = 0, good = 0;
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         !ClosedByKernel(stalled) && std::chrono::steady_clock::now() < end;) {
        ZcomContainer data;
        proxy.ResetError();
        proxy.Call(ITraceProducer::kGetTraceData, nullptr, &data);
        ++calls;
        if (proxy.IsOk()) ++good;
    }
    EXPECT_TRUE(ClosedByKernel(stalled)) << "the stalled peer was never dropped";
    ::shutdown(stalled.Fd(), SHUT_RDWR);
    sender.join();
    EXPECT_GT(calls, 0);
    EXPECT_EQ(good, calls);
    ZcomContainer data;
    proxy.ResetError();
    proxy.Call(ITraceProducer::kGetTraceData, nullptr, &data);
    EXPECT_TRUE(proxy.IsOk()) << proxy.GetError();
}

INSTANTIATE_TEST_SUITE_P(Rows, ZcomOlderStalledPeer,
                         testing::Values(StallRow{"NeverReadsItsReplies", CallsNeverRead},
                                         StallRow{"StopsHalfwayThroughAMessage", HalfACall}),
                         [](const testing::TestParamInfo<StallRow>& info) { return info.param.name; });

struct FaultRow {
    const char* name;
    Bytes message;  // after a connect; 0xFFFFFFFF stands for the handle
};

class ZcomOlderPeerFault : public ZcomOlderKernelTest, public testing::WithParamInterface<FaultRow> {};

TEST_P(ZcomOlderPeerFault, EndsTheConnection) {
    RawPeer peer(server_.GetPort());
    ASSERT_TRUE(peer.Connected());
    ASSERT_NE(RawConnect(peer), 0u);
    ASSERT_TRUE(peer.Send(GetParam().message));
    EXPECT_TRUE(peer.ClosedWithin(5000));
}

Bytes Message(std::initializer_list<uint8_t> bytes) { return Bytes(bytes); }

INSTANTIATE_TEST_SUITE_P(
    Rows, ZcomOlderPeerFault,
    testing::Values(FaultRow{"UnknownCode", Message({7, 0, 0, 0, 0})},
                    FaultRow{"HelloOfTheNewerLevel", Message({6, 0, 0, 0, 0})},
                    FaultRow{"ReplyNobodyAwaits", Message({4, 99, 0, 0, 0})},
                    FaultRow{"ConnectReplyNobodyAwaits", Message({2, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0})},
                    FaultRow{"CallOfUnknownHandle", Message({3, 0x39, 0x30, 0, 0, 2, 0, 1, 0, 0, 0})},
                    FaultRow{"Close", Message({5})}),
    [](const testing::TestParamInfo<FaultRow>& info) { return info.param.name; });

// ---- what the listener grants its peers ----

TEST_F(ZcomOlderKernelTest, ConnectionsPastTheCapAreRefused) {
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (uint32_t i = 0; i < zcom_older::ZcomKernel::kMaxConnections; ++i) {
        peers.push_back(std::make_unique<RawPeer>(server_.GetPort()));
        ASSERT_NE(RawConnect(*peers.back()), 0u) << "connection " << i + 1;
    }
    RawPeer refused(server_.GetPort());
    ASSERT_TRUE(refused.Connected());
    EXPECT_TRUE(refused.ClosedWithin(10000));
    EXPECT_EQ(server_.AcceptedConnections(), zcom_older::ZcomKernel::kMaxConnections);
    // A place given up is taken again.
    peers.front().reset();
    ASSERT_TRUE(zcom_test::Within(
        10000, [&] { return server_.AcceptedConnections() < zcom_older::ZcomKernel::kMaxConnections; }));
    RawPeer later(server_.GetPort());
    EXPECT_NE(RawConnect(later), 0u);
}

// An older kernel in a process of its own runs out of descriptors: its
// listener fails to accept while none is left, waits, and takes the waiting
// peers and a new one once descriptors are free again.
TEST(ZcomOlderListener, AcceptsAgainOnceDescriptorsAreFree) {
    zcom_test::ProducerChild child({}, ZCOM_OLDER_TEST_SERVER);
    ASSERT_NE(child.Port(), 0) << "server did not start: " << ZCOM_OLDER_TEST_SERVER;
    auto first = std::make_unique<RawPeer>(child.Port());
    ASSERT_NE(RawConnect(*first), 0u);
    const int highest = child.HighestFd();
    ASSERT_GE(highest, 0);
    // Room for two more descriptors above the highest, and any free below.
    const int limit = highest + 3;
    const int room = limit - child.OpenDescriptors();
    ASSERT_GE(room, 2);
    ASSERT_LE(room, 32) << "the server's descriptor numbers are not dense";
    ASSERT_TRUE(child.LimitDescriptors(rlim_t(limit)));
    // More peers than the room: the backlog holds those not accepted.
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (int i = 0; i < room + 4; ++i) {
        peers.push_back(std::make_unique<RawPeer>(child.Port()));
        ASSERT_TRUE(peers.back()->Connected());
    }
    // The server fills its descriptors up to the limit; its next accept fails.
    ASSERT_TRUE(zcom_test::Within(10000, [&] { return child.HighestFd() == limit - 1; }));
    peers.clear();
    first.reset();
    // Once the closed connections have given their descriptors back, the
    // listener takes the waiting ones and then this one.
    RawPeer late(child.Port());
    ASSERT_TRUE(late.Connected());
    EXPECT_NE(RawConnect(late, 20000), 0u);
}

}  // namespace
