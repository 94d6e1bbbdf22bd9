// What a kernel grants its peers: oversized frames are refused before they
// are held, the frames of all connections share one budget, a message that
// stops half way closes its connection, connections beyond the limit are
// closed at once, idle pool workers end, and the listener outlives a
// process that ran out of descriptors.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/peer_stream.h"
#include "tests/producer_child.h"
#include "tests/raw_peer.h"
#include "tests/zcom_test_objects.h"
#include "tests/zcom_wait.h"
#include "trace_producer.h"
#include "zcom_container.h"
#include "zcom_kernel.h"
#include "zcom_kernel_internal.h"
#include "zcom_memory_stream.h"
#include "zcom_string.h"
#include "zcom_thread.h"
#include "zcom_thread_registry.h"
#include "zcom_wire.h"
#include "zcom_wstring.h"

namespace {

using namespace zcom_test;
using Clock = std::chrono::steady_clock;

Bytes Hello() {
    Bytes b{6, 0, 0, 0, 0, 30, 0, 0, 0};
    PutText(b, kZcomBanner);
    return b;
}

// A peer at level 30 holding a handle of the echo object.
struct EchoPeer {
    // The kernel's answers to the hello and the connect request come at
    // once, but on a busy machine they may take seconds.
    static constexpr int kAnswerMs = 30000;
    explicit EchoPeer(uint16_t port) : peer(port) {
        if (!peer.Connected() || !peer.Send(Hello()) || peer.Receive(9, kAnswerMs).size() != 9) return;
        Bytes connect{1};
        Put32(connect, kEchoInterface);
        Put32(connect, 0);
        Put32(connect, 1);
        if (!peer.Send(connect)) return;
        Bytes reply = peer.Receive(13, kAnswerMs);
        if (reply.size() == 13) handle = Get32(reply, 5);
    }
    // A framed echo call of n bytes, of which only `sent` go out.
    bool SendEcho(uint32_t cookie, uint32_t n, size_t sent) {
        Bytes b{8};
        Put32(b, 14 + n);
        Put32(b, handle);
        Put16(b, kEcho);
        Put32(b, cookie);
        Put32(b, n);
        b.resize(b.size() + n, 0x5A);
        b.resize(std::min(b.size(), sent));
        return peer.Send(b);
    }
    bool SendRest(uint32_t n, size_t sent) {
        size_t total = 1 + 4 + 14 + n;
        Bytes rest(total - sent, 0x5A);
        return peer.Send(rest);
    }
    // The framed echo reply of the cookie: 9, cookie, length, n, n bytes.
    bool EchoReplied(uint32_t cookie, uint32_t n) {
        Bytes head = peer.Receive(13, 10000);
        if (head.size() != 13 || head[0] != 9 || Get32(head, 1) != cookie || Get32(head, 9) != n)
            return false;
        return peer.Receive(n, 10000).size() == n;
    }
    RawPeer peer;
    uint32_t handle = 0;
};

struct LimitedServer {
    explicit LimitedServer(const ZcomKernelLimits& limits) {
        kernel.SetLimits(limits);
        EXPECT_TRUE(kernel.Initialize(0, "127.0.0.1"));
        server = std::make_unique<EchoServer>(&kernel);
        EXPECT_TRUE(server->Announce());
    }
    uint16_t Port() const { return kernel.GetPort(); }
    ZcomKernelInternal& Internal() { return *kernel.Internal(); }

    ZcomKernel kernel{2, 2, 0};
    std::unique_ptr<EchoServer> server;
};

ZcomKernelLimits Limits(uint32_t max_connections, uint32_t stall_ms, uint64_t budget,
                        uint32_t min_rate = ZcomKernelLimits{}.min_bytes_per_second) {
    ZcomKernelLimits limits;
    limits.max_connections = max_connections;
    limits.stall_ms = stall_ms;
    limits.frame_budget_bytes = budget;
    limits.min_bytes_per_second = min_rate;
    return limits;
}

// Sends one byte every `every_ms` until the kernel closes the connection;
// true when it did within `ms`.
bool DripUntilClosed(RawPeer& peer, int every_ms, int ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < deadline) {
        if (!peer.Send(Bytes{0x5A})) return true;
        if (peer.ClosedWithin(every_ms)) return true;
    }
    return false;
}

// A raw echo call on the handle, announcing n argument bytes and sending
// none of them.
Bytes RawEchoHead(uint32_t handle, uint32_t n) {
    Bytes call{3};
    Put32(call, handle);
    Put16(call, kEcho);
    Put32(call, 1);
    Put32(call, n);
    return call;
}

// ---- items read from a socket ----

// A stream that cannot tell what remains, like a socket: it gives the
// announcing head, then `available` bytes, then fails; it notes the
// largest single read asked of it.
class TricklingStream : public ZcomStream {
  public:
    TricklingStream(Bytes head, size_t available) : head_(std::move(head)), available_(available) {}
    bool Read(void* buffer, uint32_t length) override {
        largest_ = std::max<size_t>(largest_, length);
        auto* out = static_cast<uint8_t*>(buffer);
        for (uint32_t i = 0; i < length; ++i) {
            if (at_ < head_.size()) {
                out[i] = head_[at_++];
            } else if (given_ < available_) {
                out[i] = 'x';
                ++given_;
            } else {
                SetError(ZCOM_ERROR_NOT_CONNECTED);
                return false;
            }
        }
        return true;
    }
    bool Write(const void*, uint32_t) override { return false; }
    bool Flush() override { return true; }
    size_t Largest() const { return largest_; }

  private:
    Bytes head_;
    size_t available_;
    size_t at_ = 0;
    size_t given_ = 0;
    size_t largest_ = 0;
};

struct AnnouncedItem {
    const char* name;
    Bytes head;  // up to and including the 16 MiB count
    std::function<bool(ZcomStream&)> read;
};

class ZcomItemFromSocket : public testing::TestWithParam<AnnouncedItem> {};

TEST_P(ZcomItemFromSocket, GrowsAsItsBytesArrive) {
    const size_t available = 100 * 1024;
    TricklingStream stream(GetParam().head, available);
    EXPECT_FALSE(GetParam().read(stream));
    EXPECT_LE(stream.Largest(), std::max<size_t>(kZcomReadChunkBytes, available));
}

Bytes Count16MiB(Bytes head, uint32_t unit) {
    Put32(head, uint32_t(kZcomMaxItemBytes / unit));
    return head;
}

INSTANTIATE_TEST_SUITE_P(
    Items, ZcomItemFromSocket,
    testing::Values(
        AnnouncedItem{"String", Count16MiB({}, 1), [](ZcomStream& s) { return ZcomString().Read(s); }},
        AnnouncedItem{"WideString", Count16MiB({}, 2), [](ZcomStream& s) { return ZcomWString().Read(s); }},
        AnnouncedItem{"MemoryBlock", Count16MiB({}, 1),
                      [](ZcomStream& s) { return ZcomMemoryStream().ReadFrom(s); }},
        AnnouncedItem{"DoubleArray", Count16MiB({1, 0, 0, 0, 0}, 8),
                      [](ZcomStream& s) {
                          std::unique_ptr<ZcomContainerEntry> e(
                              ZcomContainer::CreateEntry(ZCOM_TYPE_DOUBLE_ARRAY));
                          return e->Read(s) && s.IsOk();
                      }}),
    [](const testing::TestParamInfo<AnnouncedItem>& info) { return info.param.name; });

// ---- frames above the maximum ----

struct OversizedFrame {
    const char* name;
    Bytes head;  // the code and what precedes the length
};

class ZcomOversizedFrame : public testing::TestWithParam<OversizedFrame> {};

TEST_P(ZcomOversizedFrame, IsRefusedAtItsLengthAndTheConnectionClosed) {
    LimitedServer s(ZcomKernelLimits{});
    EchoPeer good(s.Port());
    ASSERT_NE(good.handle, 0u);
    EchoPeer bad(s.Port());
    ASSERT_NE(bad.handle, 0u);
    Bytes b = GetParam().head;
    Put32(b, 64u * 1024 * 1024);
    // A megabyte of the 64 MiB follows; the kernel has closed before.
    b.resize(b.size() + (1u << 20), 0);
    bad.peer.Send(b);
    EXPECT_TRUE(bad.peer.ClosedWithin(10000));
    EXPECT_EQ(s.Internal().FrameBytesHeld(), 0u);
    ASSERT_TRUE(good.SendEcho(7, 100, SIZE_MAX));
    EXPECT_TRUE(good.EchoReplied(7, 100));
}

INSTANTIATE_TEST_SUITE_P(Codes, ZcomOversizedFrame,
                         testing::Values(OversizedFrame{"Invoke", {8}},
                                         OversizedFrame{"Reply", {9, 1, 0, 0, 0}},
                                         OversizedFrame{"Publication", {13}}),
                         [](const testing::TestParamInfo<OversizedFrame>& info) { return info.param.name; });

TEST(ZcomFrameLimits, TheLargestFrameIsServed) {
    LimitedServer s(ZcomKernelLimits{});
    EchoPeer peer(s.Port());
    ASSERT_NE(peer.handle, 0u);
    // The echo object answers up to 1 MiB; the frame itself may be larger.
    Bytes b{8};
    Put32(b, kZcomMaxFrameBytes);
    Put32(b, peer.handle);
    Put16(b, kEcho);
    Put32(b, 3);
    Put32(b, 1u << 20);
    b.resize(1 + 4 + kZcomMaxFrameBytes, 0x11);
    ASSERT_TRUE(peer.peer.Send(b));
    EXPECT_TRUE(peer.EchoReplied(3, 1u << 20));
    EXPECT_TRUE(Within(10000, [&] { return s.Internal().FrameBytesHeld() == 0; }));
}

TEST(ZcomFrameLimits, FramesOfAllConnectionsShareOneBudget) {
    // 256 KiB in all: a frame of 200 KiB half sent holds 128 KiB, so a
    // second one of 200 KiB cannot grow past 128 KiB. It waits for budget;
    // the first, whose bytes stopped, gives way to it once it could no
    // longer finish in its time at the rate it delivered (6 s and its size
    // at 64 KiB/s: after 4.6 s), or at the latest at its stall time.
    LimitedServer s(Limits(256, 6000, 256 * 1024));
    EchoPeer first(s.Port()), second(s.Port());
    ASSERT_NE(first.handle, 0u);
    ASSERT_NE(second.handle, 0u);
    const uint32_t n = 200 * 1024;
    const size_t half = 100 * 1024;
    ASSERT_TRUE(first.SendEcho(1, n, half));
    ASSERT_TRUE(Within(10000, [&] { return s.Internal().FrameBytesHeld() == 128 * 1024; }));
    ASSERT_TRUE(second.SendEcho(2, 1024, SIZE_MAX));
    ASSERT_TRUE(second.EchoReplied(2, 1024)) << "a small frame is served on its own reserve";
    ASSERT_TRUE(second.SendEcho(3, n, SIZE_MAX));
    EXPECT_TRUE(second.EchoReplied(3, n));
    EXPECT_TRUE(first.peer.ClosedWithin(10000));
    EXPECT_TRUE(Within(10000, [&] { return s.Internal().FrameBytesHeld() == 0; }));
    EXPECT_EQ(s.Internal().BudgetWaiters(), 0u);
}

TEST(ZcomFrameLimits, AFrameLargerThanTheWholeBudgetIsRefusedWithoutWaiting) {
    LimitedServer s(Limits(256, 30000, 256 * 1024));
    EchoPeer peer(s.Port());
    ASSERT_NE(peer.handle, 0u);
    const uint32_t n = 300 * 1024;
    ASSERT_TRUE(peer.SendEcho(1, n, SIZE_MAX));
    EXPECT_TRUE(peer.peer.ClosedWithin(10000));
    EXPECT_TRUE(Within(10000, [&] { return s.Internal().FrameBytesHeld() == 0; }));
    EXPECT_EQ(s.Internal().BudgetWaiters(), 0u);
}

// ---- messages that wait to grow hold the whole budget ----

// A message whose bytes have come slowly starts to wait to grow; a younger
// call fills the rest of the budget and waits to grow as well, so that each
// waits for what the other holds. The slow one, which could not arrive in
// its own time at the rate it delivered, gives way, though it began to hold
// first; the call that can finish is served.
TEST(ZcomFrameLimits, AWaitingGrowerThatCannotFinishGivesWayBeforeAYoungerCallThatCan) {
    constexpr uint64_t kBudget = 1u << 20;
    constexpr uint32_t kSlowFrame = kZcomMaxFrameBytes - 14, kFrame = 700u << 10;
    constexpr size_t kHead = 1 + 4 + 14;
    constexpr int kEventMs = 60000;
    LimitedServer s(Limits(256, 20000, kBudget));
    // 256 KiB + 1 of a largest frame at once: it holds 512 KiB.
    EchoPeer slow(s.Port());
    ASSERT_NE(slow.handle, 0u);
    ASSERT_TRUE(slow.SendEcho(1, kSlowFrame, kHead + (256u << 10) + 1));
    ASSERT_TRUE(Within(kEventMs, [&] { return s.Internal().FrameBytesHeld() == 512u << 10; }));
    // Then nothing for 12 s, within the stall time of 20 s: at 43 KiB/s its
    // message could not come in its time.
    std::this_thread::sleep_for(std::chrono::milliseconds(12000));  // the slow peer's pace
    // The younger call: 300 KiB of 700 KiB at once, holding 512 KiB.
    EchoPeer call(s.Port());
    ASSERT_NE(call.handle, 0u);
    const size_t call_part = kHead + (300u << 10);
    ASSERT_TRUE(call.SendEcho(2, kFrame, call_part));
    ASSERT_TRUE(Within(kEventMs, [&] { return s.Internal().FrameBytesHeld() == kBudget; }));
    // The slow one sends up to its next step and waits for 512 KiB more;
    // then the call sends the rest and waits for 188 KiB.
    ASSERT_TRUE(slow.peer.Send(Bytes(256u << 10, 0x5A)));
    ASSERT_TRUE(Within(kEventMs, [&] { return s.Internal().BudgetWaiters() == 1; }));
    ASSERT_TRUE(call.SendRest(kFrame, call_part));
    EXPECT_TRUE(call.EchoReplied(2, kFrame)) << "the call that could finish was not served";
    EXPECT_TRUE(slow.peer.ClosedWithin(kEventMs)) << "the slow message did not give way";
    EXPECT_TRUE(Within(kEventMs, [&] { return s.Internal().FrameBytesHeld() == 0; }));
    EXPECT_EQ(s.Internal().BudgetWaiters(), 0u);
}

// A holder that sent half its frame at once and now trickles a byte every
// 0.8 s is judged over its last seconds: once its burst lies more than 10 s
// back it cannot finish at the rate it delivers, and no pause of its own
// protects it, though a holder beside it delivered less (that one owes a few
// bytes and can finish). A call that waits for the budget they fill is
// served once the trickler has given way, long before the stall time.
TEST(ZcomFrameLimits, AHolderWhoseBurstLiesBackIsNotKeptByAQuietFinisherBesideIt) {
    constexpr uint32_t kFrame = 1u << 20, kFinisherFrame = 256u << 10;
    constexpr size_t kHead = 1 + 4 + 14;
    constexpr int kStallMs = 90000;
    LimitedServer s(Limits(256, kStallMs, kFrame + kFinisherFrame));
    // Half the frame and a byte at once: it holds the whole frame.
    EchoPeer trickler(s.Port());
    ASSERT_NE(trickler.handle, 0u);
    ASSERT_TRUE(trickler.SendEcho(1, kFrame - 14, 1 + 4 + kFrame / 2 + 1));
    // All but 10 bytes of its frame: it holds its frame and can finish.
    EchoPeer finisher(s.Port());
    ASSERT_NE(finisher.handle, 0u);
    ASSERT_TRUE(finisher.SendEcho(2, kFinisherFrame - 14, kHead - 14 + kFinisherFrame - 10));
    ASSERT_TRUE(Within(60000, [&] { return s.Internal().FrameBytesHeld() == kFrame + kFinisherFrame; }));
    // The peers' paces: the trickler a byte every 0.8 s, the finisher one
    // every 4 s, less than the trickler over any 10 s and enough for its
    // last bytes.
    std::atomic<bool> done{false};
    std::thread pace([&] {
        for (int tick = 1; !done; ++tick) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the peers' pace
            if (tick % 8 == 0) trickler.peer.Send(Bytes{0x5A});
            if (tick % 40 == 0) finisher.peer.Send(Bytes{0x5A});
        }
    });
    EchoPeer call(s.Port());
    ASSERT_NE(call.handle, 0u);
    constexpr uint32_t kCall = 200u << 10;
    const auto start = Clock::now();
    ASSERT_TRUE(call.SendEcho(3, kCall, SIZE_MAX));
    // Within 15 s of the trickler's burst, far below the stall time: the
    // trickler gave way.
    constexpr int kServedWithinMs = 15000;
    Bytes head = call.peer.Receive(13, kServedWithinMs);
    const int64_t served_ms = (Clock::now() - start) / std::chrono::milliseconds(1);
    done = true;
    pace.join();
    ASSERT_EQ(head.size(), 13u) << "the call was not served within " << kServedWithinMs << " ms";
    EXPECT_EQ(call.peer.Receive(kCall, 10000).size(), kCall);
    EXPECT_TRUE(trickler.peer.ClosedWithin(10000));
    EXPECT_TRUE(finisher.peer.SilentFor(0)) << "the finisher, which could finish, was closed";
    RecordProperty("served_after_ms", std::to_string(served_ms));
}

// A connection's calls one after another: the second is sent as soon as the
// first has replied, while the first still holds what it read (as while its
// heap goes back to the system), together more than one connection may
// hold. The second is served all the same: what a call holds after its reply
// never counts against the next.
struct NextCall {
    const char* name;
    bool framed;
};

void PrintTo(const NextCall& row, std::ostream* out) { *out << row.name; }

class ZcomNextCall : public testing::TestWithParam<NextCall> {};

TEST_P(ZcomNextCall, IsServedWhileTheOneBeforeStillGivesBack) {
    const NextCall& row = GetParam();
    constexpr uint32_t kArguments = 10u << 20;  // more than half of what a connection may hold
    LimitedServer s(ZcomKernelLimits{});
    // The calls that stay end before the server goes, whatever happens.
    struct ReleaseKept {
        EchoServer& server;
        ~ReleaseKept() { server.Release(); }
    } release_kept{*s.server};
    RawPeer peer(s.Port());
    ASSERT_TRUE(peer.Connected());
    if (row.framed) {
        ASSERT_TRUE(peer.Send(Hello()));
        ASSERT_EQ(peer.Receive(9, EchoPeer::kAnswerMs).size(), 9u);
    }
    Bytes connect{1};
    Put32(connect, kEchoInterface);
    Put32(connect, 0);
    Put32(connect, 1);
    ASSERT_TRUE(peer.Send(connect));
    const Bytes connected = peer.Receive(13, EchoPeer::kAnswerMs);
    ASSERT_EQ(connected.size(), 13u);
    const uint32_t handle = Get32(connected, 5);
    auto call = [&](uint32_t cookie) {
        Bytes b{uint8_t(row.framed ? 8 : 3)};
        if (row.framed) Put32(b, 14 + kArguments);
        Put32(b, handle);
        Put16(b, kKeep);
        Put32(b, cookie);
        Put32(b, kArguments);
        b.resize(b.size() + kArguments, 0x5A);
        return b;
    };
    // The reply: raw 4, the cookie and n, or framed 9, the cookie, the
    // results' length and n.
    auto replied = [&](uint32_t cookie) {
        const Bytes head = peer.Receive(row.framed ? 13 : 9, 60000);
        return head.size() == (row.framed ? 13u : 9u) && head[0] == (row.framed ? 9 : 4) &&
               Get32(head, 1) == cookie && Get32(head, row.framed ? 9 : 5) == kArguments;
    };
    ASSERT_TRUE(peer.Send(call(1)));
    ASSERT_TRUE(replied(1));
    // The first stays with what it read; the next comes at once.
    ASSERT_TRUE(peer.Send(call(2)));
    EXPECT_TRUE(replied(2)) << "the next call was refused";
    // Both stay (the second once past its reply).
    EXPECT_TRUE(Within(10000, [&] { return s.server->Kept() == 2; })) << s.server->Kept() << " kept";
    s.server->Release();
    EXPECT_TRUE(Within(10000, [&] { return s.Internal().FrameBytesHeld() == 0; }));
    EXPECT_TRUE(peer.SilentFor(0)) << "the connection was closed";
}

INSTANTIATE_TEST_SUITE_P(Forms, ZcomNextCall,
                         testing::Values(NextCall{"Raw", false}, NextCall{"Framed", true}),
                         [](const testing::TestParamInfo<NextCall>& info) { return info.param.name; });

struct WaitingGrowers {
    const char* name;
    int peers;       // the first among them included
    bool come_back;  // a refused peer sends its call again on a new connection
};

void PrintTo(const WaitingGrowers& row, std::ostream* out) { *out << row.name; }

class ZcomWaitingGrowers : public testing::TestWithParam<WaitingGrowers> {};

// Framed echo calls of 900 KiB on a budget of 1 MiB: each holds 128 KiB,
// then 256 KiB, 512 KiB and its whole frame as its bytes arrive, so that
// calls arriving together fill the budget between them and all wait to
// grow, none of them able to give anything back (none fits whole beside
// what the first holds). The first to hold budget
// goes on and is served, those that began to hold last giving way; every
// other call is served or refused, and none waits for the stall time (ten
// minutes here). Peers that come back when refused are all served in turn.
TEST_P(ZcomWaitingGrowers, TheFirstInLineIsServedAndNoneWaitsForTheStallTime) {
    const WaitingGrowers& row = GetParam();
    constexpr uint32_t kFrame = 900u << 10;
    constexpr uint64_t kBudget = 1u << 20;
    // Far beyond any wait below: a call still waiting for budget then has
    // been left waiting.
    constexpr int kEventMs = 60000;
    LimitedServer s(Limits(256, 600000, kBudget));
    auto replied = [&](EchoPeer& p, uint32_t cookie) {
        Bytes head = p.peer.Receive(13, kEventMs);
        return head.size() == 13 && head[0] == 9 && Get32(head, 1) == cookie && Get32(head, 9) == kFrame &&
               p.peer.Receive(kFrame, kEventMs).size() == kFrame;
    };
    // The first begins to hold before the others come: 200 KiB of its
    // frame, so that it holds 256 KiB.
    EchoPeer first(s.Port());
    ASSERT_NE(first.handle, 0u);
    const size_t first_part = 200u << 10;
    ASSERT_TRUE(first.SendEcho(1, kFrame, first_part));
    ASSERT_TRUE(Within(kEventMs, [&] { return s.Internal().FrameBytesHeld() == 256u << 10; }));
    std::atomic<int> served{0}, refused{0}, lost{0};
    std::vector<std::thread> others;
    for (int i = 1; i < row.peers; ++i) {
        others.emplace_back([&, i] {
            for (uint32_t cookie = uint32_t(i) * 100;; ++cookie) {
                EchoPeer p(s.Port());
                if (p.handle == 0) {
                    ++lost;
                    return;
                }
                // A send cut short by a refusal is seen as the reply's.
                p.SendEcho(cookie, kFrame, SIZE_MAX);
                if (replied(p, cookie)) {
                    ++served;
                    return;
                }
                if (!p.peer.ClosedWithin(kEventMs)) {
                    ++lost;
                    return;
                }
                ++refused;
                if (!row.come_back) return;
            }
        });
    }
    // The others all wait to grow, for what the first holds among others;
    // the first then asks for more as well.
    const bool waiting =
        Within(kEventMs, [&] { return s.Internal().BudgetWaiters() == size_t(row.peers - 1); });
    EXPECT_TRUE(waiting) << s.Internal().BudgetWaiters() << " waiting";
    ASSERT_TRUE(first.SendRest(kFrame, first_part));
    EXPECT_TRUE(replied(first, 1)) << "the first in line was not served";
    for (std::thread& t : others) t.join();
    EXPECT_EQ(lost, 0) << "calls neither served nor refused";
    EXPECT_EQ(served + refused, row.come_back ? served + refused : row.peers - 1);
    if (row.come_back) {
        EXPECT_EQ(served, row.peers - 1);
    } else {
        EXPECT_GE(refused, 1) << "no call gave way";
    }
    RecordProperty("served", std::to_string(served.load()));
    RecordProperty("refused", std::to_string(refused.load()));
    EXPECT_TRUE(Within(kEventMs, [&] { return s.Internal().FrameBytesHeld() == 0; }));
    EXPECT_EQ(s.Internal().BudgetWaiters(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Calls, ZcomWaitingGrowers,
                         testing::Values(WaitingGrowers{"MoreThanTheBudgetHolds", 6, false},
                                         WaitingGrowers{"ComingBackWhenRefused", 6, true}),
                         [](const testing::TestParamInfo<WaitingGrowers>& info) { return info.param.name; });

// ---- messages that stop half way ----

struct HalfMessage {
    const char* name;
    Bytes bytes;
};

class ZcomStalledMessage : public testing::TestWithParam<HalfMessage> {};

TEST_P(ZcomStalledMessage, ClosesItsConnectionAfterTheStallTime) {
    LimitedServer s(Limits(256, 300, 256u << 20));
    EchoPeer idle(s.Port());
    ASSERT_NE(idle.handle, 0u);
    EchoPeer stalled(s.Port());
    ASSERT_NE(stalled.handle, 0u);
    Bytes b = GetParam().bytes;
    if (b.size() > 1 && b[0] == 3) {
        // A raw call on the handle the peer holds, cut after its method.
        Bytes call{3};
        Put32(call, stalled.handle);
        Put16(call, kAdd);
        b = call;
    }
    ASSERT_TRUE(stalled.peer.Send(b));
    EXPECT_TRUE(stalled.peer.ClosedWithin(20000));
    // A peer silent between messages for longer than that is still served.
    ASSERT_TRUE(idle.SendEcho(5, 10, SIZE_MAX));
    EXPECT_TRUE(idle.EchoReplied(5, 10));
}

INSTANTIATE_TEST_SUITE_P(Messages, ZcomStalledMessage,
                         testing::Values(HalfMessage{"FramedInvoke", {8, 100, 0, 0, 0, 1, 2, 3}},
                                         HalfMessage{"FrameLength", {8, 100}},
                                         HalfMessage{"RawInvoke", {3, 0}},
                                         HalfMessage{"ConnectRequest", {1, 1, 2, 3}},
                                         HalfMessage{"Publication", {13, 50, 0, 0, 0, 6}}),
                         [](const testing::TestParamInfo<HalfMessage>& info) { return info.param.name; });

// ---- messages that trickle ----

struct TrickledMessage {
    const char* name;
    Bytes head;  // empty: a raw echo call announcing 1 MiB
    bool first;  // sent as the first bytes of a fresh connection
};

class ZcomTrickledMessage : public testing::TestWithParam<TrickledMessage> {};

TEST_P(ZcomTrickledMessage, IsClosedOnceItFallsBehindTheLeastRate) {
    // A byte every 100 ms never stalls for 300 ms, but stays far below
    // 64 KiB/s: the message runs out of time after about 300 ms of waiting.
    LimitedServer s(Limits(256, 300, 256u << 20));
    EchoPeer idle(s.Port());
    ASSERT_NE(idle.handle, 0u);
    std::unique_ptr<EchoPeer> helloed;
    std::unique_ptr<RawPeer> fresh;
    RawPeer* dripping = nullptr;
    if (GetParam().first) {
        fresh = std::make_unique<RawPeer>(s.Port());
        dripping = fresh.get();
    } else {
        helloed = std::make_unique<EchoPeer>(s.Port());
        ASSERT_NE(helloed->handle, 0u);
        dripping = &helloed->peer;
    }
    Bytes head = GetParam().head.empty() ? RawEchoHead(helloed->handle, 1u << 20) : GetParam().head;
    ASSERT_TRUE(dripping->Send(head));
    EXPECT_TRUE(DripUntilClosed(*dripping, 100, 20000));
    EXPECT_TRUE(Within(10000, [&] { return s.Internal().FrameBytesHeld() == 0; }));
    ASSERT_TRUE(idle.SendEcho(5, 10, SIZE_MAX));
    EXPECT_TRUE(idle.EchoReplied(5, 10));
}

INSTANTIATE_TEST_SUITE_P(Messages, ZcomTrickledMessage,
                         testing::Values(TrickledMessage{"FramedInvoke", {8, 0, 0, 16, 0, 1, 2, 3}, false},
                                         TrickledMessage{"RawInvokeArguments", {}, false},
                                         TrickledMessage{"Publication", {13, 0, 0, 16, 0, 6}, false},
                                         TrickledMessage{
                                             "FirstMessageOfAConnection", {8, 0, 0, 16, 0}, true}),
                         [](const testing::TestParamInfo<TrickledMessage>& info) { return info.param.name; });

TEST(ZcomMessageTime, MessageKeepingTheLeastRateIsServedPastTheStallTime) {
    // 256 bytes a second at least: every 64 bytes earn 250 ms, and a chunk
    // goes every 60 ms, so the 2 KiB call may take well over the 1 s
    // stall time in all.
    LimitedServer s(Limits(256, 1000, 256u << 20, 256));
    EchoPeer peer(s.Port());
    ASSERT_NE(peer.handle, 0u);
    const uint32_t n = 2048;
    Bytes call{8};
    Put32(call, 14 + n);
    Put32(call, peer.handle);
    Put16(call, kEcho);
    Put32(call, 11);
    Put32(call, n);
    call.resize(call.size() + n, 0x33);
    const auto start = Clock::now();
    for (size_t at = 0; at < call.size(); at += 64) {
        Bytes chunk(call.begin() + long(at), call.begin() + long(std::min(call.size(), at + 64)));
        ASSERT_TRUE(peer.peer.Send(chunk));
        // Pacing of the peer under test, not a wait for the kernel.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    EXPECT_GT(Clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_TRUE(peer.EchoReplied(11, n));
}

// ---- first messages ----

TEST(ZcomFirstMessage, ConnectionSilentForTheStallTimeIsClosed) {
    LimitedServer s(Limits(256, 300, 256u << 20));
    EchoPeer known(s.Port());
    ASSERT_NE(known.handle, 0u);
    RawPeer silent(s.Port());
    ASSERT_TRUE(silent.Connected());
    EXPECT_TRUE(silent.ClosedWithin(20000));
    EXPECT_TRUE(Within(10000, [&] { return s.Internal().AcceptedConnections() == 1; }));
    // A peer that sent whole messages may stay silent as long as it likes.
    ASSERT_TRUE(known.SendEcho(4, 16, SIZE_MAX));
    EXPECT_TRUE(known.EchoReplied(4, 16));
}

// ---- frames too short for their code ----

class ZcomShortFrame : public testing::TestWithParam<HalfMessage> {};

TEST_P(ZcomShortFrame, IsClosedAsMalformed) {
    LimitedServer s(ZcomKernelLimits{});
    EchoPeer peer(s.Port());
    ASSERT_NE(peer.handle, 0u);
    ASSERT_TRUE(peer.peer.Send(GetParam().bytes));
    EXPECT_TRUE(peer.peer.ClosedWithin(10000));
}

INSTANTIATE_TEST_SUITE_P(Frames, ZcomShortFrame,
                         testing::Values(HalfMessage{"EmptyInvoke", {8, 0, 0, 0, 0}},
                                         HalfMessage{"InvokeWithoutItsCookie",
                                                     {8, 6, 0, 0, 0, 1, 0, 0, 0, 3, 0}},
                                         HalfMessage{"EmptyPublication", {13, 0, 0, 0, 0}}),
                         [](const testing::TestParamInfo<HalfMessage>& info) { return info.param.name; });

// ---- raw arguments ----

struct RawArguments {
    const char* name;
    uint64_t budget;
    uint32_t announced;
};

class ZcomRawArguments : public testing::TestWithParam<RawArguments> {};

TEST_P(ZcomRawArguments, AreBoundedLikeAFrame) {
    LimitedServer s(Limits(256, 30000, GetParam().budget));
    EchoPeer good(s.Port());
    ASSERT_NE(good.handle, 0u);
    EchoPeer bad(s.Port());
    ASSERT_NE(bad.handle, 0u);
    Bytes call = RawEchoHead(bad.handle, GetParam().announced);
    // A megabyte of what was announced follows; the kernel has closed before.
    call.resize(call.size() + (1u << 20), 0x44);
    bad.peer.Send(call);
    EXPECT_TRUE(bad.peer.ClosedWithin(10000));
    EXPECT_TRUE(Within(10000, [&] { return s.Internal().FrameBytesHeld() == 0; }));
    ASSERT_TRUE(good.SendEcho(8, 100, SIZE_MAX));
    EXPECT_TRUE(good.EchoReplied(8, 100));
}

INSTANTIATE_TEST_SUITE_P(Rows, ZcomRawArguments,
                         testing::Values(RawArguments{"BeyondTheFrameBudget", 256 * 1024, 1u << 20},
                                         RawArguments{"BeyondTheLargestFrame", 256u << 20,
                                                      kZcomMaxFrameBytes}),
                         [](const testing::TestParamInfo<RawArguments>& info) { return info.param.name; });

TEST(ZcomRawArguments, RawCallWithinTheBudgetIsServedAndGivesItBack) {
    LimitedServer s(Limits(256, 30000, 256 * 1024));
    EchoPeer peer(s.Port());
    ASSERT_NE(peer.handle, 0u);
    Bytes call = RawEchoHead(peer.handle, 100 * 1024);
    call.resize(call.size() + 100 * 1024, 0x55);
    ASSERT_TRUE(peer.peer.Send(call));
    Bytes reply = peer.peer.Receive(9 + 100 * 1024, 10000);
    ASSERT_EQ(reply.size(), 9u + 100 * 1024);
    EXPECT_EQ(reply[0], 4);
    EXPECT_EQ(Get32(reply, 5), 100u * 1024);
    EXPECT_TRUE(Within(10000, [&] { return s.Internal().FrameBytesHeld() == 0; }));
    // A small call is held on its connection's reserve, and gives it back.
    call = RawEchoHead(peer.handle, 1024);
    call.resize(call.size() + 1024, 0x55);
    ASSERT_TRUE(peer.peer.Send(call));
    EXPECT_EQ(peer.peer.Receive(9 + 1024, 10000).size(), 9u + 1024);
    EXPECT_TRUE(Within(10000, [&] { return s.Internal().ReserveBytesHeld() == 0; }));
    EXPECT_EQ(s.Internal().FrameBytesHeld(), 0u);
}

// ---- connections beyond the limit ----

TEST(ZcomConnectionLimit, FurtherConnectionsAreClosedAtOnceWhileOthersAreServed) {
    LimitedServer s(Limits(4, 30000, 256u << 20));
    std::vector<std::unique_ptr<EchoPeer>> peers;
    for (int i = 0; i < 4; ++i) {
        peers.push_back(std::make_unique<EchoPeer>(s.Port()));
        ASSERT_NE(peers.back()->handle, 0u);
    }
    for (int i = 0; i < 3; ++i) {
        RawPeer extra(s.Port());
        ASSERT_TRUE(extra.Connected());
        EXPECT_TRUE(extra.ClosedWithin(10000));
    }
    ASSERT_TRUE(peers[0]->SendEcho(9, 64, SIZE_MAX));
    EXPECT_TRUE(peers[0]->EchoReplied(9, 64));
    // One leaves: its place is free again.
    peers.pop_back();
    ASSERT_TRUE(Within(10000, [&] { return s.Internal().AcceptedConnections() == 3; }));
    EchoPeer late(s.Port());
    EXPECT_NE(late.handle, 0u);
}

TEST(ZcomConnectionLimit, NewcomerTakesThePlaceOfTheOldestSilentConnection) {
    LimitedServer s(Limits(4, 30000, 256u << 20));
    EchoPeer known(s.Port());
    ASSERT_NE(known.handle, 0u);
    std::vector<std::unique_ptr<RawPeer>> silent;
    for (int i = 0; i < 3; ++i) {
        silent.push_back(std::make_unique<RawPeer>(s.Port()));
        ASSERT_TRUE(silent.back()->Connected());
        // Accepted in this order.
        ASSERT_TRUE(Within(10000, [&] { return s.Internal().AcceptedConnections() == uint32_t(2 + i); }));
    }
    EchoPeer newcomer(s.Port());
    EXPECT_NE(newcomer.handle, 0u);
    EXPECT_TRUE(silent[0]->ClosedWithin(10000));
    EXPECT_TRUE(silent[1]->SilentFor(100));
    EXPECT_TRUE(silent[2]->SilentFor(100));
    EXPECT_TRUE(Within(10000, [&] { return s.Internal().AcceptedConnections() == 4; }));
    ASSERT_TRUE(known.SendEcho(2, 32, SIZE_MAX));
    EXPECT_TRUE(known.EchoReplied(2, 32));
}

TEST(ZcomConnectionLimit, RegularCallerOutlastsAStormOfNewcomers) {
    // 8 places, 64 newcomers that never send a byte, and between them a
    // peer that calls: only newcomers make room for newcomers.
    LimitedServer s(Limits(8, 30000, 256u << 20));
    EchoPeer regular(s.Port());
    ASSERT_NE(regular.handle, 0u);
    std::vector<std::unique_ptr<RawPeer>> storm;
    for (uint32_t i = 0; i < 64; ++i) {
        storm.push_back(std::make_unique<RawPeer>(s.Port()));
        ASSERT_TRUE(regular.SendEcho(100 + i, 8, SIZE_MAX));
        ASSERT_TRUE(regular.EchoReplied(100 + i, 8)) << "call " << i;
    }
    EXPECT_LE(s.Internal().AcceptedConnections(), 8u);
}

TEST(ZcomConnectionLimit, PeerIdlePastTheStallTimeGivesWayToANewcomer) {
    LimitedServer s(Limits(2, 300, 256u << 20));
    EchoPeer idle(s.Port()), busy(s.Port());
    ASSERT_NE(idle.handle, 0u);
    ASSERT_NE(busy.handle, 0u);
    // Until the idle one has been idle for the stall time, newcomers are
    // closed at once; then one takes its place.
    std::unique_ptr<EchoPeer> newcomer;
    uint32_t cookie = 0;
    EXPECT_TRUE(Within(20000, [&] {
        ++cookie;
        if (!busy.SendEcho(cookie, 4, SIZE_MAX) || !busy.EchoReplied(cookie, 4)) return true;
        newcomer = std::make_unique<EchoPeer>(s.Port());
        return newcomer->handle != 0;
    }));
    ASSERT_TRUE(newcomer && newcomer->handle != 0);
    EXPECT_TRUE(idle.peer.ClosedWithin(10000));
    ASSERT_TRUE(busy.SendEcho(1000, 4, SIZE_MAX));
    EXPECT_TRUE(busy.EchoReplied(1000, 4));
}

// ---- idle pool workers ----

TEST(ZcomThreadPool, IdleWorkersEndAfterTheirIdleTime) {
    ZcomThreadRegistry& registry = ZcomThreadRegistry::Instance();
    struct IdleTime {
        ZcomThreadRegistry& registry;
        uint32_t before = registry.IdleMs();
        ~IdleTime() { registry.SetIdleMs(before); }
    } restore{registry};
    registry.SetIdleMs(200);
    constexpr int kTasks = 16;
    std::mutex mutex;
    std::condition_variable changed;
    int started = 0;
    bool release = false;
    {
        std::vector<std::unique_ptr<ZcomThread>> threads;
        struct Blocker : ZcomThread {
            std::function<void()> body;
            void Run() override { body(); }
        };
        for (int i = 0; i < kTasks; ++i) {
            auto t = std::make_unique<Blocker>();
            t->body = [&] {
                std::unique_lock<std::mutex> hold(mutex);
                ++started;
                changed.notify_all();
                changed.wait(hold, [&] { return release; });
            };
            t->Start();
            threads.push_back(std::move(t));
        }
        {
            std::unique_lock<std::mutex> hold(mutex);
            ASSERT_TRUE(changed.wait_for(hold, std::chrono::seconds(10), [&] { return started == kTasks; }));
        }
        int busy_threads = CountEntries("/proc/self/task");
        {
            std::lock_guard<std::mutex> hold(mutex);
            release = true;
        }
        changed.notify_all();
        for (auto& t : threads) ASSERT_TRUE(Within(10000, [&] { return !t->IsRunning(); }));
        EXPECT_TRUE(Within(10000, [&] { return CountEntries("/proc/self/task") <= busy_threads - kTasks; }));
    }
    EXPECT_TRUE(Within(10000, [&] { return registry.IdleWorkers() == 0; }));
}

// ---- the listener after descriptors ran out ----

bool ConnectReplied(RawPeer& peer, int ms) {
    Bytes connect{1};
    Put32(connect, kTraceProducerInterfaceId);
    Put32(connect, 0);
    Put32(connect, 42);
    if (!peer.Send(connect)) return false;
    Bytes reply = peer.Receive(13, ms);
    return reply.size() == 13 && reply[0] == 2 && Get32(reply, 5) != 0;
}

TEST(ZcomListener, AcceptsAgainAfterTheProcessRanOutOfDescriptors) {
    // A build whose every check works without descriptors of its own.
    ProducerChild child({}, DESCRIPTOR_TEST_PRODUCER);
    ASSERT_NE(child.Port(), 0) << "demo producer did not start: " << DESCRIPTOR_TEST_PRODUCER;
    auto first = std::make_unique<RawPeer>(child.Port());
    ASSERT_TRUE(ConnectReplied(*first, 10000));
    int highest = child.HighestFd();
    ASSERT_GE(highest, 0);
    // Room for two more descriptors above the highest, and any free below.
    const int limit = highest + 3;
    const int room = limit - child.OpenDescriptors();
    ASSERT_GE(room, 2);
    ASSERT_LE(room, 64) << "the child's descriptor numbers are not dense";
    ASSERT_TRUE(child.LimitDescriptors(rlim_t(limit)));
    // More peers than the room: the backlog holds those not accepted.
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (int i = 0; i < room + 4; ++i) {
        peers.push_back(std::make_unique<RawPeer>(child.Port()));
        ASSERT_TRUE(peers.back()->Connected());
    }
    // The child fills its descriptors up to the limit; its next accept fails.
    ASSERT_TRUE(Within(10000, [&] { return child.HighestFd() == limit - 1; }));
    peers.clear();
    first.reset();
    // Once the closed connections have given their descriptors back, the
    // listener takes the waiting ones and then this one.
    RawPeer late(child.Port());
    ASSERT_TRUE(late.Connected());
    EXPECT_TRUE(ConnectReplied(late, 20000));
}

// ---- the demo producer against hostile peers ----

// A connection to the producer object at the older client's level, as the
// trace viewer makes it: connect requests and raw calls.
struct ProducerPeer {
    explicit ProducerPeer(uint16_t port) : peer(port) {
        Bytes connect{1};
        Put32(connect, kTraceProducerInterfaceId);
        Put32(connect, 0);
        Put32(connect, 42);
        if (!peer.Connected() || !peer.Send(connect)) return;
        Bytes reply = peer.Receive(13, 10000);
        if (reply.size() == 13 && reply[0] == 2) handle = Get32(reply, 5);
    }
    // A poll for records, as the viewer makes it.
    bool Poll() {
        std::unique_ptr<ZcomContainer> data =
            RawCallForContainer(peer, handle, ITraceProducer::kGetTraceData, ++cookie);
        return data != nullptr && data->GetFirstChild() != nullptr;
    }
    // A framed poll declaring a frame of `frame_bytes`, of which only the
    // first `sent` bytes go out (filler past the call itself).
    Bytes FramedPoll(uint32_t frame_bytes, size_t sent, uint32_t poll_cookie = 1) const {
        Bytes call{8};
        Put32(call, frame_bytes);
        Put32(call, handle);
        Put16(call, ITraceProducer::kGetTraceData);
        Put32(call, poll_cookie);
        call.resize(1 + 4 + sent, 0x77);
        return call;
    }
    RawPeer peer;
    uint32_t handle = 0;
    uint32_t cookie = 0;
};

// A string entry of a filter announcing n bytes of text.
Bytes StringEntryHead(uint32_t index, uint32_t n) {
    Bytes b;
    Put16(b, ZCOM_TYPE_STRING);
    PutText(b, std::to_string(index));
    Put32(b, n + 1);
    return b;
}

TEST(ZcomProducerUnderAttack, HugeRawFilterIsRefusedAndTheProducerStaysSmall) {
    ProducerChild child;
    ASSERT_NE(child.Port(), 0) << "demo producer did not start: " << TRACE_DEMO_PRODUCER;
    ProducerPeer attacker(child.Port());
    ASSERT_NE(attacker.handle, 0u);
    // SetFilter with 60 texts of 15 MiB: 900 MiB, sent until the producer
    // closes the connection.
    constexpr uint32_t kTexts = 60, kText = 15u << 20;
    Bytes head{3};
    Put32(head, attacker.handle);
    Put16(head, ITraceProducer::kSetFilter);
    Put32(head, 9);
    PutText(head, "");
    Put32(head, kTexts);
    bool cut = !attacker.peer.Send(head);
    const Bytes text(1u << 20, 'x');
    uint64_t sent = head.size();
    for (uint32_t i = 0; i < kTexts && !cut; ++i) {
        cut = !attacker.peer.Send(StringEntryHead(i, kText));
        for (uint32_t at = 0; at < kText && !cut; at += uint32_t(text.size())) {
            cut = !attacker.peer.Send(text);
            if (!cut) sent += text.size();
        }
        cut = cut || !attacker.peer.Send(Bytes{0});
    }
    EXPECT_TRUE(cut || attacker.peer.ClosedWithin(20000));
    EXPECT_LT(sent, uint64_t(kTexts) * kText / 4) << "the producer read on";
    // What the refused call read goes back; the producer serves on.
    EXPECT_TRUE(Within(20000, [&] { return child.ResidentBytes() < 400ull * 1000 * 1000; }))
        << child.ResidentBytes() << " bytes resident";
    ProducerPeer viewer(child.Port());
    ASSERT_NE(viewer.handle, 0u);
    EXPECT_TRUE(viewer.Poll());
}

TEST(ZcomProducerUnderAttack, SilentConnectionsGiveWayToCallers) {
    // The default limits: 256 connections, 30 s to send a first message.
    ProducerChild child;
    ASSERT_NE(child.Port(), 0) << "demo producer did not start: " << TRACE_DEMO_PRODUCER;
    ProducerPeer regular(child.Port());
    ASSERT_NE(regular.handle, 0u);
    std::vector<std::unique_ptr<RawPeer>> silent;
    for (int i = 0; i < 256; ++i) {
        silent.push_back(std::make_unique<RawPeer>(child.Port()));
        ASSERT_TRUE(silent.back()->Connected());
        if (i % 32 == 31) {
            ASSERT_TRUE(regular.Poll()) << "after " << i + 1 << " silent connections";
        }
    }
    // The listener and 256 connections: every place is taken.
    ASSERT_TRUE(Within(20000, [&] { return child.OpenSockets() >= 257; })) << child.OpenSockets();
    // A newcomer is served long before the silent ones' 30 s are over: it
    // takes the place of the oldest of them.
    const auto start = Clock::now();
    ProducerPeer viewer(child.Port());
    ASSERT_NE(viewer.handle, 0u);
    EXPECT_TRUE(viewer.Poll());
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    EXPECT_TRUE(silent.front()->ClosedWithin(10000));
    EXPECT_TRUE(regular.Poll());
}

TEST(ZcomProducerUnderAttack, DrippingPeersAreClosedAndFramedCallsServed) {
    // 16 frames of 128 KiB half sent fill a 2 MiB frame budget; a byte
    // every 200 ms never stalls for 1 s but falls far behind 64 KiB/s.
    ProducerChild child({"--stall-ms=1000", "--frame-budget=2097152"});
    ASSERT_NE(child.Port(), 0) << "demo producer did not start: " << TRACE_DEMO_PRODUCER;
    constexpr uint32_t kFrame = 128 * 1024;
    std::vector<std::unique_ptr<ProducerPeer>> dripping;
    for (int i = 0; i < 16; ++i) {
        dripping.push_back(std::make_unique<ProducerPeer>(child.Port()));
        ProducerPeer& p = *dripping.back();
        ASSERT_NE(p.handle, 0u);
        ASSERT_TRUE(p.peer.Send(Hello()));
        ASSERT_EQ(p.peer.Receive(9).size(), 9u);
        ASSERT_TRUE(p.peer.Send(p.FramedPoll(kFrame, kFrame / 2)));
    }
    std::vector<bool> closed(dripping.size(), false);
    size_t open = dripping.size();
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (open != 0 && Clock::now() < deadline) {
        for (size_t i = 0; i < dripping.size(); ++i) {
            if (closed[i]) continue;
            RawPeer& p = dripping[i]->peer;
            if (!p.Send(Bytes{0x77}) || p.ClosedWithin(0)) {
                closed[i] = true;
                --open;
            }
        }
        // Pacing of the dripping peers, not a wait for the producer.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_EQ(open, 0u) << "peers still dripping after 30 s";
    // Their frames' budget is free again: a framed poll is served.
    ProducerPeer viewer(child.Port());
    ASSERT_NE(viewer.handle, 0u);
    ASSERT_TRUE(viewer.peer.Send(Hello()));
    ASSERT_EQ(viewer.peer.Receive(9).size(), 9u);
    ASSERT_TRUE(viewer.peer.Send(viewer.FramedPoll(10, 10, 5)));
    Bytes reply = viewer.peer.Receive(9, 10000);
    ASSERT_EQ(reply.size(), 9u);
    EXPECT_EQ(reply[0], 9);
    EXPECT_EQ(Get32(reply, 1), 5u);
}

// ---- a spent frame budget and the calls of a normal client ----

// Bytes written to loopback connections of `port` that their reader has not
// taken yet: the listener's side's receive queues and the peers' side's send
// queues, from the system's table of TCP sockets.
uint64_t UnreadBytesOnPort(uint16_t port) {
    std::FILE* table = std::fopen("/proc/net/tcp", "r");
    if (table == nullptr) return UINT64_MAX;
    char line[512];
    uint64_t unread = 0;
    while (std::fgets(line, sizeof line, table) != nullptr) {
        unsigned local_port = 0, remote_port = 0, state = 0;
        unsigned long sending = 0, receiving = 0;
        if (std::sscanf(line, " %*u: %*8X:%4X %*8X:%4X %2X %8lX:%8lX", &local_port, &remote_port, &state,
                        &sending, &receiving) != 5 ||
            state != 1)  // established
            continue;
        if (local_port == port) unread += receiving;
        if (remote_port == port) unread += sending;
    }
    std::fclose(table);
    return unread;
}

// Frames that fill the budget and are dropped when their peers leave go
// back to the system, round after round: the allocator is not left to keep
// blocks of that size in the heaps of the threads that read them.
TEST(ZcomProducerUnderAttack, FramesOfPeersThatLeftGoBackToTheSystem) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator holds freed memory back; resident size means little here";
#endif
    ProducerChild child;
    ASSERT_NE(child.Port(), 0) << "demo producer did not start: " << TRACE_DEMO_PRODUCER;
    const uint64_t budget = ZcomKernelLimits{}.frame_budget_bytes;
    for (int round = 0; round < 3; ++round) {
        std::vector<std::unique_ptr<ProducerPeer>> peers;
        for (uint64_t held = 0; held < budget; held += kZcomMaxFrameBytes) {
            peers.push_back(std::make_unique<ProducerPeer>(child.Port()));
            ProducerPeer& p = *peers.back();
            ASSERT_NE(p.handle, 0u);
            ASSERT_TRUE(p.peer.Send(Hello()));
            ASSERT_EQ(p.peer.Receive(9).size(), 9u);
            // Every byte of the largest frame but its last.
            ASSERT_TRUE(p.peer.Send(p.FramedPoll(kZcomMaxFrameBytes, kZcomMaxFrameBytes - 1)));
        }
        ASSERT_TRUE(Within(60000, [&] { return UnreadBytesOnPort(child.Port()) == 0; }))
            << "round " << round << ": " << UnreadBytesOnPort(child.Port()) << " bytes unread";
        peers.clear();
        EXPECT_TRUE(Within(20000, [&] { return child.ResidentBytes() < 64ull * 1000 * 1000; }))
            << "round " << round << ": " << child.ResidentBytes() << " bytes resident after the peers left";
    }
}

// The calls a normal client makes, one per row, each on a new connection.
struct NormalCall {
    const char* name;
    bool framed;
    uint16_t method;
    uint32_t filter_entries;     // SetFilter's container: one-byte entries,
    uint32_t viewer_categories;  // or categories as the trace viewer sends them
};

// SetFilter's container as the trace viewer builds it from what it shows:
// /Class/Instance/N/Description, 100 categories to an instance, with
// descriptions of 24 characters.
Bytes ViewerFilter(uint32_t categories) {
    ZcomContainer filter;
    for (uint32_t i = 0; i < categories; ++i) {
        const std::string path = "Class" + std::to_string(i / 1000) + "/Instance" + std::to_string(i / 100) +
                                 "/" + std::to_string(i % 100) + "/Description";
        EXPECT_TRUE(filter.AddEntry(path.c_str(), new ZcomStringEntry(std::string(24, 'd').c_str())));
    }
    ZcomMemoryStream out(1u << 20);  // grows a megabyte at a time
    EXPECT_TRUE(filter.Write(out));
    return Bytes(out.GetData(), out.GetData() + out.GetLength());
}

// 16 peers that have each announced the largest frame and sent half of it
// (and a byte): each holds one largest frame of the budget, together all of
// it, until their bytes have stopped for 10 s of their message time (before
// that they could still finish in their time at the rate they delivered, so
// none of them is closed for a call), or at the latest for the stall time.
class ZcomSpentBudget : public testing::TestWithParam<NormalCall> {
  protected:
    static void SetUpTestSuite() {
        // Long enough for every row on a busy machine.
        child_ = new ProducerChild({}, TRACE_DEMO_PRODUCER, 1800);
        ASSERT_NE(child_->Port(), 0) << "demo producer did not start: " << TRACE_DEMO_PRODUCER;
        holders_ = new std::vector<std::unique_ptr<ProducerPeer>>;
    }
    // Every row starts with the whole budget held by new holders, whose
    // stall time starts now.
    void SetUp() override {
        if (child_->Port() == 0) GTEST_SKIP() << "demo producer did not start";
        holders_->clear();
        // The row before has gone: its holders and calls hold nothing more,
        // so that no new holder waits for room, and none ages meanwhile
        // (only its listener is left).
        ASSERT_TRUE(Within(60000, [] { return child_->OpenSockets() == 1; }))
            << child_->OpenSockets() << " sockets";
        const uint64_t budget = ZcomKernelLimits{}.frame_budget_bytes;
        for (uint64_t held = holders_->size() * uint64_t(kZcomMaxFrameBytes); held < budget;
             held += kZcomMaxFrameBytes) {
            holders_->push_back(std::make_unique<ProducerPeer>(child_->Port()));
            ProducerPeer& p = *holders_->back();
            ASSERT_NE(p.handle, 0u);
            ASSERT_TRUE(p.peer.Send(Hello()));
            ASSERT_EQ(p.peer.Receive(9).size(), 9u);
        }
        // Their bytes go all at once, so that none has waited long since its
        // last byte when the row begins, however slowly the producer reads.
        constexpr uint32_t kSent = kZcomMaxFrameBytes / 2 + 1;
        constexpr uint32_t kHead = 10;  // handle, method and cookie
        const Bytes rest(kSent - kHead, 0x77);
        std::vector<int> sent(holders_->size(), 0);
        std::vector<std::thread> senders;
        for (size_t i = 0; i < holders_->size(); ++i) {
            senders.emplace_back([&, i] {
                ProducerPeer& p = *(*holders_)[i];
                sent[i] = p.peer.Send(p.FramedPoll(kZcomMaxFrameBytes, kHead)) && p.peer.Send(rest);
            });
        }
        for (std::thread& t : senders) t.join();
        for (size_t i = 0; i < sent.size(); ++i) ASSERT_TRUE(sent[i]) << "holder " << i;
        // The producer has read every byte: past half of each frame, so each
        // holds the whole frame.
        ASSERT_TRUE(Within(60000, [] { return UnreadBytesOnPort(child_->Port()) == 0; }))
            << UnreadBytesOnPort(child_->Port()) << " bytes unread";
    }
    static void TearDownTestSuite() {
        delete holders_;
        holders_ = nullptr;
        delete child_;
        child_ = nullptr;
    }

    static ProducerChild* child_;
    static std::vector<std::unique_ptr<ProducerPeer>>* holders_;
};

ProducerChild* ZcomSpentBudget::child_ = nullptr;
std::vector<std::unique_ptr<ProducerPeer>>* ZcomSpentBudget::holders_ = nullptr;

TEST_P(ZcomSpentBudget, NormalCallsAreServedOnTheirOwnReserve) {
    const NormalCall& row = GetParam();
    ProducerPeer client(child_->Port());
    ASSERT_NE(client.handle, 0u);
    if (row.framed) {
        ASSERT_TRUE(client.peer.Send(Hello()));
        ASSERT_EQ(client.peer.Receive(9).size(), 9u);
    }
    Bytes filter;
    if (row.method == ITraceProducer::kSetFilter)
        filter = row.viewer_categories != 0 ? ViewerFilter(row.viewer_categories)
                                            : ByteEntriesFilter(row.filter_entries);
    // Several calls in a row, as a viewer polls.
    for (uint32_t cookie = 1; cookie <= 5; ++cookie) {
        Bytes call{uint8_t(row.framed ? 8 : 3)};
        if (row.framed) Put32(call, uint32_t(10 + filter.size()));
        Put32(call, client.handle);
        Put16(call, row.method);
        Put32(call, cookie);
        call.insert(call.end(), filter.begin(), filter.end());
        ASSERT_TRUE(client.peer.Send(call));
        // The reply head: raw 4 and the cookie, or framed 9, the cookie and
        // the results' length; then the results.
        Bytes head = client.peer.Receive(row.framed ? 9 : 5, 45000);
        ASSERT_EQ(head.size(), row.framed ? 9u : 5u) << "call " << cookie << " refused";
        EXPECT_EQ(head[0], row.framed ? 9 : 4);
        EXPECT_EQ(Get32(head, 1), cookie);
        if (row.method != ITraceProducer::kSetFilter) {
            ZcomContainer data;
            if (row.framed) {
                Bytes results = client.peer.Receive(Get32(head, 5), 20000);
                ZcomMemoryStream stream(results.size() + 1);
                stream.Write(results.data(), uint32_t(results.size()));
                ASSERT_TRUE(data.Read(stream));
            } else {
                PeerStream stream(client.peer);
                ASSERT_TRUE(data.Read(stream));
            }
            if (row.method == ITraceProducer::kGetTraceData) {
                EXPECT_NE(data.Find("Clock"), nullptr);
            }
        } else if (row.framed) {
            EXPECT_EQ(Get32(head, 5), 0u);
        }
    }
    // Calls that fit their reserve leave the holders be; a larger one waited
    // for budget, which holders whose bytes stopped gave up.
    if (row.filter_entries <= 200 && row.viewer_categories == 0) {
        for (auto& holder : *holders_) EXPECT_TRUE(holder->peer.SilentFor(0));
    }
}

// 200 one-byte entries take 1.4 KB on the wire and about 19 KB built; 9,000
// take 63 KB on the wire, but what they build needs the budget. The trace
// viewer's filter of 230 categories takes 14 KB on the wire and 52 KB built,
// which passes the reserve with the raw bytes; of 5,000, 0.3 MB and 1.1 MB;
// of 50,000, 3.0 MB and 11 MB.
INSTANTIATE_TEST_SUITE_P(
    Calls, ZcomSpentBudget,
    testing::Values(NormalCall{"RawPoll", false, ITraceProducer::kGetTraceData, 0, 0},
                    NormalCall{"FramedPoll", true, ITraceProducer::kGetTraceData, 0, 0},
                    NormalCall{"RawFilterInfo", false, ITraceProducer::kGetFilterInfo, 0, 0},
                    NormalCall{"RawFilter", false, ITraceProducer::kSetFilter, 200, 0},
                    NormalCall{"FramedFilter", true, ITraceProducer::kSetFilter, 200, 0},
                    NormalCall{"FramedFilterBuildingMuch", true, ITraceProducer::kSetFilter, 9000, 0},
                    NormalCall{"RawFilterBuildingMuch", false, ITraceProducer::kSetFilter, 9000, 0},
                    NormalCall{"ViewerFilterOf230Categories", false, ITraceProducer::kSetFilter, 0, 230},
                    NormalCall{"ViewerFilterOf5000Categories", false, ITraceProducer::kSetFilter, 0, 5000},
                    NormalCall{"ViewerFilterOf50000Categories", false, ITraceProducer::kSetFilter, 0, 50000}),
    [](const testing::TestParamInfo<NormalCall>& info) { return info.param.name; });

// ---- a spent frame budget: who gives way to a waiting call ----

// A call of SetFilter with the trace viewer's filter (built by
// ViewerFilter, or of n categories), raw or framed (the peer has said hello
// then).
Bytes ViewerFilterCall(uint32_t handle, const Bytes& filter, bool framed, uint32_t cookie) {
    Bytes call{uint8_t(framed ? 8 : 3)};
    if (framed) Put32(call, uint32_t(10 + filter.size()));
    Put32(call, handle);
    Put16(call, ITraceProducer::kSetFilter);
    Put32(call, cookie);
    call.insert(call.end(), filter.begin(), filter.end());
    return call;
}

Bytes ViewerFilterCall(uint32_t handle, uint32_t categories, bool framed, uint32_t cookie) {
    return ViewerFilterCall(handle, ViewerFilter(categories), framed, cookie);
}

// True when SetFilter's reply of the cookie arrives within ms: raw 4 and
// the cookie, or framed 9, the cookie and an empty result.
bool FilterReplied(RawPeer& peer, bool framed, uint32_t cookie, int ms) {
    Bytes head = peer.Receive(framed ? 9 : 5, ms);
    if (head.size() != (framed ? 9u : 5u) || head[0] != (framed ? 9 : 4) || Get32(head, 1) != cookie)
        return false;
    return !framed || Get32(head, 5) == 0;
}

// ---- a connection's calls one after another ----

struct RepeatedFilter {
    const char* name;
    bool framed;
    uint32_t categories;
};

void PrintTo(const RepeatedFilter& row, std::ostream* out) { *out << row.name; }

class ZcomRepeatedFilter : public testing::TestWithParam<RepeatedFilter> {};

// The same legal filter, as large as one connection may hold almost (3.0 MB
// on the wire, building 11 MB), sent again and again on one connection, each
// as soon as the one before is answered, the producer otherwise idle: every
// one is served. What an earlier call still holds while its heap goes back
// to the system never counts against the next.
TEST_P(ZcomRepeatedFilter, IsServedEveryTimeOnOneConnection) {
    const RepeatedFilter& row = GetParam();
    ProducerChild child;
    ASSERT_NE(child.Port(), 0) << "demo producer did not start: " << TRACE_DEMO_PRODUCER;
    ProducerPeer client(child.Port());
    ASSERT_NE(client.handle, 0u);
    if (row.framed) {
        ASSERT_TRUE(client.peer.Send(Hello()));
        ASSERT_EQ(client.peer.Receive(9).size(), 9u);
    }
    constexpr uint32_t kCalls = 10;
    Bytes call = ViewerFilterCall(client.handle, row.categories, row.framed, 0);
    // The cookie follows the code, the frame's length when framed, the
    // handle and the method.
    const size_t cookie_at = row.framed ? 11 : 7;
    uint32_t served = 0;
    for (uint32_t cookie = 1; cookie <= kCalls; ++cookie) {
        for (size_t i = 0; i < 4; ++i) call[cookie_at + i] = uint8_t(cookie >> (8 * i));
        if (!client.peer.Send(call) || !FilterReplied(client.peer, row.framed, cookie, 60000)) break;
        ++served;
    }
    EXPECT_EQ(served, kCalls);
}

INSTANTIATE_TEST_SUITE_P(Calls, ZcomRepeatedFilter,
                         testing::Values(RepeatedFilter{"RawViewerFilterOf50000Categories", false, 50000},
                                         RepeatedFilter{"FramedViewerFilterOf50000Categories", true, 50000}),
                         [](const testing::TestParamInfo<RepeatedFilter>& info) { return info.param.name; });

// How a peer holds budget and keeps its message alive.
enum class HolderKind {
    // A framed poll announcing the largest frame: `burst` bytes of it, then
    // `piece` bytes every `every_ms`.
    kFramed,
    // A raw SetFilter announcing 262,143 one-byte entries: `burst` of them
    // (7 bytes each), then `piece` bytes of further entries every
    // `every_ms`.
    kRaw,
};

struct Holders {
    HolderKind kind;
    int count;
    uint32_t burst;
    uint32_t piece;
    int every_ms;
};

// The first bytes of a holder's message.
Bytes HolderStart(const Holders& how, const ProducerPeer& p) {
    if (how.kind == HolderKind::kFramed) return p.FramedPoll(kZcomMaxFrameBytes, how.burst);
    Bytes call{3};
    Put32(call, p.handle);
    Put16(call, ITraceProducer::kSetFilter);
    Put32(call, 1);
    // The root's name, then its count of entries: more than are sent.
    const Bytes entries = ByteEntriesFilter(how.burst);
    call.insert(call.end(), entries.begin(), entries.begin() + 5);
    Put32(call, 262143);
    call.insert(call.end(), entries.begin() + 9, entries.end());
    return call;
}

// Peers that hold the producer's budget, kept up by a pacing thread: each
// sends its piece every so often until closed; Replace takes a new peer for
// each one the producer closed.
class HolderPeers {
  public:
    HolderPeers(uint16_t port, Holders how) : port_(port), how_(how) {
        std::lock_guard<std::mutex> hold(mutex_);
        for (int i = 0; i < how_.count; ++i) peers_.push_back(Start());
        trickled_.assign(peers_.size(), 0);
        thread_ = std::thread([this] {
            std::unique_lock<std::mutex> hold(mutex_);
            while (!changed_.wait_for(hold, std::chrono::milliseconds(how_.every_ms),
                                      [this] { return stop_; })) {
                for (size_t i = 0; i < peers_.size(); ++i) {
                    if (!peers_[i]) continue;
                    Bytes piece(how_.piece, 0x77);
                    if (how_.kind == HolderKind::kRaw) {
                        // The bytes of further one-byte entries, so that the
                        // message stays well formed.
                        const Bytes entry = ByteEntriesFilter(1);
                        for (uint8_t& b : piece) b = entry[9 + trickled_[i]++ % 7];
                    }
                    peers_[i]->peer.Send(piece);
                }
            }
        });
    }
    ~HolderPeers() {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    // Peers closed since the last call, each replaced by a new one.
    size_t Replace() {
        std::lock_guard<std::mutex> hold(mutex_);
        size_t closed = 0;
        for (size_t i = 0; i < peers_.size(); ++i) {
            if (peers_[i] && !peers_[i]->peer.ClosedWithin(0)) continue;
            ++closed;
            peers_[i] = Start();
            trickled_[i] = 0;
        }
        closed_ += closed;
        return closed;
    }
    size_t Closed() {
        Replace();
        std::lock_guard<std::mutex> hold(mutex_);
        return closed_;
    }

  private:
    std::unique_ptr<ProducerPeer> Start() {
        auto p = std::make_unique<ProducerPeer>(port_);
        if (p->handle == 0) return nullptr;
        if (how_.kind == HolderKind::kFramed && (!p->peer.Send(Hello()) || p->peer.Receive(9).size() != 9))
            return nullptr;
        if (!p->peer.Send(HolderStart(how_, *p))) return nullptr;
        return p;
    }

    uint16_t port_;
    Holders how_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::unique_ptr<ProducerPeer>> peers_;
    std::vector<size_t> trickled_;  // bytes each peer sent since its burst
    size_t closed_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

enum class GiveWayCase {
    // Holders keep the budget spent; the viewer's filter, sent on a new
    // connection again and again, waits for budget each time.
    kViewerAmongHolders,
    // Holders and an honest upload that pauses on the way hold the budget;
    // a call waits during the pause.
    kHonestClientPauses,
    // A holder delivering at a good rate holds the budget; a waiting call's
    // peer leaves.
    kWaiterLeaves,
};

struct GiveWayRow {
    const char* name;
    GiveWayCase what;
    std::vector<std::string> limits;  // the demo producer's
    Holders holders;
    bool framed;          // the waiting filter's form
    uint32_t categories;  // the waiting filter's categories
    // The honest client's framed poll: its frame, sent at 2 MiB/s, pausing
    // for pause_ms after pause_after bytes; the waiting filter is sent
    // wait_at_ms into the pause.
    uint32_t honest_frame = 0;
    uint32_t pause_after = 0;
    int pause_ms = 0;
    int wait_at_ms = 0;
    // Whether the waiting filter is served within the viewer's reply wait
    // and a holder gives way to it: not when only the paused honest client
    // could, since a holder that delivered less keeps what it holds.
    bool holders_give_way = true;
    // When the honest client starts, after the holders.
    int honest_after_ms = 0;
    // How long the waiting filter may wait: the viewer's reply wait, or
    // longer where the honest client, once it goes on, competes with it.
    int wait_ms = 5000;
    // How soon a waiting call whose peer has closed its side leaves.
    int dropped_within_ms = 20000;
};

void PrintTo(const GiveWayRow& row, std::ostream* out) { *out << row.name; }

// The trace viewer's reply wait.
constexpr int kViewerReplyWaitMs = 5000;

// Peers holding a producer's frame budget and a call that needs some of it:
// the call is served within the trace viewer's reply wait, since a holder
// that cannot finish its message in its time at the rate it delivered gives
// way, a holder that can keeps what it holds, and nothing is held that was
// not built; a waiting call whose peer has gone leaves its place at once.
class ZcomSpentBudgetGiveWay : public testing::TestWithParam<GiveWayRow> {};

TEST_P(ZcomSpentBudgetGiveWay, TheCallIsServedAndOnlyAHolderThatCannotFinishGivesWay) {
    const GiveWayRow& row = GetParam();
    ProducerChild child(row.limits);
    ASSERT_NE(child.Port(), 0) << "demo producer did not start: " << TRACE_DEMO_PRODUCER;
    // Built before the peers' paces begin, so that the time it takes does
    // not count into theirs.
    const Bytes filter = ViewerFilter(row.categories);

    if (row.what == GiveWayCase::kWaiterLeaves) {
        // A holder that has sent half a frame of 8 MiB, holding a budget of
        // 8 MiB, and delivers the rest at 100 KiB/s, which keeps it, until
        // the waiting call has gone; then the rest at once.
        constexpr uint32_t kFrame = 8u << 20, kStart = (4u << 20) + 1, kPiece = 4u << 10;
        ProducerPeer holder(child.Port());
        ASSERT_NE(holder.handle, 0u);
        ASSERT_TRUE(holder.peer.Send(Hello()));
        ASSERT_EQ(holder.peer.Receive(9).size(), 9u);
        ASSERT_TRUE(holder.peer.Send(holder.FramedPoll(kFrame, kStart)));
        ASSERT_TRUE(Within(60000, [&] { return UnreadBytesOnPort(child.Port()) == 0; }));
        std::atomic<bool> waiter_gone{false};
        std::thread pace([&] {
            uint32_t sent = kStart;
            for (; !waiter_gone && sent + kPiece < kFrame; sent += kPiece) {
                if (!holder.peer.Send(Bytes(kPiece, 0x77))) return;
                std::this_thread::sleep_for(std::chrono::milliseconds(40));  // the peer's pace
            }
            holder.peer.Send(Bytes(kFrame - sent, 0x77));
        });
        const int sockets = child.OpenSockets();
        {
            ProducerPeer waiter(child.Port());
            ASSERT_NE(waiter.handle, 0u);
            ASSERT_TRUE(Within(10000, [&] { return child.OpenSockets() == sockets + 1; }));
            ASSERT_TRUE(waiter.peer.Send(ViewerFilterCall(waiter.handle, filter, row.framed, 7)));
            // It waits: no reply while the holder holds the budget.
            EXPECT_TRUE(waiter.peer.SilentFor(1000));
        }
        // The waiting call goes with its peer, while the holder still holds
        // the budget (it would wait for it up to the stall time).
        const auto closed = Clock::now();
        const bool dropped = Within(row.dropped_within_ms, [&] { return child.OpenSockets() == sockets; });
        RecordProperty("dropped_after_ms",
                       std::to_string((Clock::now() - closed) / std::chrono::milliseconds(1)));
        waiter_gone = true;
        pace.join();
        EXPECT_TRUE(dropped) << child.OpenSockets() << " sockets";
        // The holder was served in full.
        Bytes reply = holder.peer.Receive(9, 20000);
        ASSERT_EQ(reply.size(), 9u);
        EXPECT_EQ(reply[0], 9);
        return;
    }

    HolderPeers holders(child.Port(), row.holders);
    auto filter_served = [&](uint32_t cookie, int wait_ms) {
        ProducerPeer viewer(child.Port());
        if (viewer.handle == 0) return false;
        if (row.framed && (!viewer.peer.Send(Hello()) || viewer.peer.Receive(9).size() != 9)) return false;
        if (!viewer.peer.Send(ViewerFilterCall(viewer.handle, filter, row.framed, cookie))) return false;
        return FilterReplied(viewer.peer, row.framed, cookie, wait_ms);
    };

    if (row.what == GiveWayCase::kViewerAmongHolders) {
        // As the trace viewer sends its filter again when it was not
        // answered in time; holders the producer closed come back.
        constexpr int kTries = 10;
        int served = 0;
        int64_t longest_ms = 0;
        for (int t = 0; t < kTries; ++t) {
            holders.Replace();
            const auto start = Clock::now();
            if (!filter_served(uint32_t(t + 1), kViewerReplyWaitMs)) continue;
            ++served;
            longest_ms = std::max<int64_t>(
                longest_ms,
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
        }
        EXPECT_GE(served, kTries - 1) << "of " << kTries << " tries";
        RecordProperty("longest_served_ms", std::to_string(longest_ms));
        RecordProperty("holders_closed", std::to_string(holders.Closed()));
        return;
    }

    // An honest upload: a framed poll at 2 MiB/s that pauses on the way (a
    // stalled link), then sends the rest at the same rate. Its connection
    // and that of the filter that waits are made, and their messages built,
    // before the peers' paces begin, so that the time these take on a busy
    // machine does not count into the holders' time.
    ProducerPeer honest(child.Port());
    ASSERT_NE(honest.handle, 0u);
    ASSERT_TRUE(honest.peer.Send(Hello()));
    ASSERT_EQ(honest.peer.Receive(9).size(), 9u);
    const Bytes call = honest.FramedPoll(row.honest_frame, row.honest_frame, 3);
    auto viewer = std::make_unique<ProducerPeer>(child.Port());
    ASSERT_NE(viewer->handle, 0u);
    if (row.framed) {
        ASSERT_TRUE(viewer->peer.Send(Hello()));
        ASSERT_EQ(viewer->peer.Receive(9).size(), 9u);
    }
    const Bytes filter_call = ViewerFilterCall(viewer->handle, filter, row.framed, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(row.honest_after_ms));  // the honest peer comes
    std::mutex paused_mutex;
    std::condition_variable paused_changed;
    bool paused = false;
    std::thread upload([&] {
        constexpr size_t kPiece = 256u << 10;  // every 125 ms: 2 MiB/s
        auto send = [&](size_t from, size_t to) {
            for (size_t at = from; at < to; at += kPiece) {
                if (!honest.peer.Send(
                        Bytes(call.begin() + long(at), call.begin() + long(std::min(to, at + kPiece)))))
                    return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(125));  // the peer's pace
            }
            return true;
        };
        // Cut short before its pause, it lets the row go on, which then
        // finds it cut.
        const bool reached_pause = send(0, row.pause_after);
        {
            std::lock_guard<std::mutex> hold(paused_mutex);
            paused = true;
        }
        paused_changed.notify_all();
        if (!reached_pause) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(row.pause_ms));  // the stalled link
        send(row.pause_after, call.size());
    });
    {
        std::unique_lock<std::mutex> hold(paused_mutex);
        paused_changed.wait(hold, [&] { return paused; });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(row.wait_at_ms));  // into the pause
    const auto start = Clock::now();
    const bool served =
        viewer->peer.Send(filter_call) && FilterReplied(viewer->peer, row.framed, 5, row.wait_ms);
    viewer.reset();  // a filter still waiting leaves with its peer
    RecordProperty(
        "served_after_ms",
        std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count()));
    // The waiting call may wait up to the stall time (30 s) for budget the
    // honest client needs once it goes on; it is done within 50 s.
    const Bytes head = honest.peer.Receive(9, 50000);
    upload.join();
    EXPECT_TRUE(head.size() == 9 && head[0] == 9 && Get32(head, 1) == 3) << "the honest client was cut";
    if (row.holders_give_way) {
        EXPECT_TRUE(served) << "the waiting filter was not served within " << row.wait_ms << " ms";
        if (row.holders.count != 0) {
            EXPECT_GE(holders.Closed(), 1u) << "no trickler gave way";
        }
    } else {
        EXPECT_EQ(holders.Closed(), 0u) << "a holder that could finish was closed";
    }
}

// Tricklers: framed ones send 64 KiB + 1 of the largest frame, and so hold
// 128 KiB each, then a byte every 0.8 s; raw ones send 800 one-byte entries
// (5.6 KB, building 77 KB: about 85 KB held) or 9,000 (63 KB, about 0.9 MiB
// held), then a byte every 2 s. Framed holders at 64 KiB/s send 64 KiB + 1
// of the largest frame, which takes them past their reserve, then 16 KiB
// every 250 ms. The trace viewer's filter of 230
// categories needs the budget (14 KB on the wire, 52 KB built, and its raw
// bytes); of 5,000, 0.3 MB and 1.1 MB.
constexpr Holders kFramedTricklers{HolderKind::kFramed, 16, (64u << 10) + 1, 1, 800};
constexpr Holders kRawTricklers{HolderKind::kRaw, 32, 800, 1, 2000};
constexpr Holders kLargeRawTricklers{HolderKind::kRaw, 8, 9000, 1, 2000};
constexpr Holders kFramedAt64KiBs{HolderKind::kFramed, 16, (64u << 10) + 1, 16u << 10, 250};
constexpr Holders kBurstHolders{HolderKind::kFramed, 16, (8u << 20) + 1, 1, 800};

INSTANTIATE_TEST_SUITE_P(
    Holders, ZcomSpentBudgetGiveWay,
    testing::Values(GiveWayRow{"TricklersAt800msAndTheViewersRawFilterOf230",
                               GiveWayCase::kViewerAmongHolders,
                               {"--frame-budget=2097152"},
                               kFramedTricklers,
                               false,
                               230},
                    GiveWayRow{"TricklersAt900msAndAFramedViewerFilterOf5000",
                               GiveWayCase::kViewerAmongHolders,
                               {"--frame-budget=2097152"},
                               Holders{HolderKind::kFramed, 16, (64u << 10) + 1, 1, 900},
                               true,
                               5000},
                    GiveWayRow{"RawHoldersAByteEvery2sAndTheViewersRawFilterOf230",
                               GiveWayCase::kViewerAmongHolders,
                               {"--frame-budget=2097152"},
                               kRawTricklers,
                               false,
                               230},
                    GiveWayRow{"RawHoldersAByteEvery2sAndAFramedViewerFilterOf5000",
                               GiveWayCase::kViewerAmongHolders,
                               {"--frame-budget=2097152"},
                               kRawTricklers,
                               true,
                               5000},
                    GiveWayRow{"RawHoldersAByteEvery2sOnTheDefaultBudgetAndTheViewersRawFilterOf230",
                               GiveWayCase::kViewerAmongHolders,
                               {},
                               kRawTricklers,
                               false,
                               230},
                    GiveWayRow{"RawHoldersAByteEvery2sOnTheDefaultBudgetAndAFramedViewerFilterOf5000",
                               GiveWayCase::kViewerAmongHolders,
                               {},
                               kRawTricklers,
                               true,
                               5000},
                    GiveWayRow{"FramedHoldersAt64KiBsAndTheViewersRawFilterOf230",
                               GiveWayCase::kViewerAmongHolders,
                               {},
                               kFramedAt64KiBs,
                               false,
                               230},
                    GiveWayRow{"FramedHoldersAt64KiBsAndAFramedViewerFilterOf5000",
                               GiveWayCase::kViewerAmongHolders,
                               {},
                               kFramedAt64KiBs,
                               true,
                               5000},
                    GiveWayRow{"HonestUploadOf16MiBPausing4500msAmongTricklers",
                               GiveWayCase::kHonestClientPauses,
                               {"--frame-budget=16777216"},
                               kLargeRawTricklers,
                               true,
                               5000,
                               kZcomMaxFrameBytes,
                               6u << 20,
                               4500,
                               3800},
                    GiveWayRow{"HonestClientPausing2sAmongTricklers",
                               GiveWayCase::kHonestClientPauses,
                               {"--frame-budget=16777216"},
                               kLargeRawTricklers,
                               true,
                               5000,
                               kZcomMaxFrameBytes,
                               6u << 20,
                               2000,
                               0,
                               true,
                               0,
                               25000},
                    GiveWayRow{"HonestClientPausing2sEarlyInALargestFrame",
                               GiveWayCase::kHonestClientPauses,
                               {"--frame-budget=16777216"},
                               Holders{HolderKind::kRaw, 17, 9000, 1, 2000},
                               true,
                               5000,
                               kZcomMaxFrameBytes,
                               (128u << 10) + 1,
                               2000,
                               0,
                               true,
                               0,
                               25000},
                    // A holder that sent half a largest frame at once and then a byte
                    // every 2 s could still finish in its time; an honest client that
                    // comes 3 s later, sends 192 KiB of 2 MiB at once and pauses 8 s
                    // could not at its rate after 5.8 s, but delivered more over the
                    // same time: neither is closed for a filter of 10,000 categories
                    // (0.6 MB on the wire, 2.2 MB built) that waits.
                    GiveWayRow{"HonestClientPausing8sBesideAHolderThatDeliveredLess",
                               GiveWayCase::kHonestClientPauses,
                               {"--frame-budget=18939904"},
                               Holders{HolderKind::kFramed, 1, (8u << 20) + 1, 1, 2000},
                               true,
                               10000,
                               2u << 20,
                               (192u << 10) + 1,
                               8000,
                               1000,
                               false,
                               3000},
                    GiveWayRow{"HonestClientAloneOnTheBudgetPausing2sEarly",
                               GiveWayCase::kHonestClientPauses,
                               {"--frame-budget=16777216"},
                               Holders{HolderKind::kRaw, 0, 0, 1, 2000},
                               false,
                               230,
                               8u << 20,
                               (128u << 10) + 1,
                               2000,
                               0},
                    GiveWayRow{"WaiterWhosePeerCloses",
                               GiveWayCase::kWaiterLeaves,
                               {"--frame-budget=8388608"},
                               Holders{HolderKind::kRaw, 0, 0, 1, 2000},
                               false,
                               230},
                    // The filter of 5,000 categories is 0.3 MB, more than the
                    // producer's side of the connection takes by default once
                    // its reads stop: the peer's end comes after those bytes.
                    GiveWayRow{"WaiterOfTheViewersRawFilterOf5000WhosePeerCloses",
                               GiveWayCase::kWaiterLeaves,
                               {"--frame-budget=8388608"},
                               Holders{HolderKind::kRaw, 0, 0, 1, 2000},
                               false,
                               5000,
                               0,
                               0,
                               0,
                               0,
                               false,
                               0,
                               0,
                               1000},
                    // 16 peers that each sent half a largest frame at once and
                    // then a byte every 0.8 s hold the whole default budget; the
                    // honest upload waits until they are judged over their last
                    // seconds, then pauses and goes on.
                    GiveWayRow{"HonestUploadOf16MiBPausing4500msAmongBurstHolders",
                               GiveWayCase::kHonestClientPauses,
                               {},
                               kBurstHolders,
                               false,
                               230,
                               kZcomMaxFrameBytes,
                               6u << 20,
                               4500,
                               3800}),
    [](const testing::TestParamInfo<GiveWayRow>& info) { return info.param.name; });

// ---- holders that send half a largest frame at once, then trickle ----

// Holders at the default limits: each announces the largest frame and sends
// half of it and a byte at once, so that it holds a whole largest frame of
// the budget (16 of them hold all of it), then a byte every `every_ms`.
struct BurstShape {
    const char* name;
    int count;
    int every_ms;
    // A holder the producer closes comes back on a new connection and does
    // the same again.
    bool come_back;
};

void PrintTo(const BurstShape& row, std::ostream* out) { *out << row.name; }

// The holders of a shape, each on a thread of its own: its burst may wait
// until the producer has room for it.
class BurstHolders {
  public:
    BurstHolders(uint16_t port, const BurstShape& shape)
        : port_(port), shape_(shape), body_(kBurst - kCallHead, 0x77) {}
    ~BurstHolders() {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            stop_ = true;
            // Wakes a holder blocked in its burst or waiting for its next
            // byte's time.
            for (int fd : fds_)
                if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
        }
        changed_.notify_all();
        for (std::thread& t : threads_) t.join();
    }
    // Starts n more holders.
    void Start(int n) {
        for (int i = 0; i < n; ++i) {
            std::lock_guard<std::mutex> hold(mutex_);
            fds_.push_back(-1);
            threads_.emplace_back([this, slot = fds_.size() - 1] { Run(slot); });
        }
    }
    // Waits until n bursts in all have been sent (the producer has read all
    // but what the connections buffer); false after `ms`.
    bool WaitForBursts(size_t n, int ms) {
        std::unique_lock<std::mutex> hold(mutex_);
        return changed_.wait_for(hold, std::chrono::milliseconds(ms), [&] { return bursts_ >= n; });
    }
    size_t Closed() {
        std::lock_guard<std::mutex> hold(mutex_);
        return closed_;
    }

    static constexpr uint32_t kBurst = (kZcomMaxFrameBytes / 2) + 1;

  private:
    // The framed poll's code, length, handle, method and cookie.
    static constexpr uint32_t kCallHead = 10;

    void Run(size_t slot) {
        for (;;) {
            {
                std::lock_guard<std::mutex> hold(mutex_);
                if (stop_) return;
            }
            ProducerPeer p(port_);
            {
                std::lock_guard<std::mutex> hold(mutex_);
                if (stop_) return;
                fds_[slot] = p.peer.Fd();
            }
            const bool burst = p.handle != 0 && p.peer.Send(Hello()) && p.peer.Receive(9).size() == 9 &&
                               p.peer.Send(p.FramedPoll(kZcomMaxFrameBytes, kCallHead)) && p.peer.Send(body_);
            if (burst) {
                {
                    std::lock_guard<std::mutex> hold(mutex_);
                    ++bursts_;
                }
                changed_.notify_all();
                // The peer's pace, until the producer closes it.
                while (!p.peer.ClosedWithin(shape_.every_ms)) p.peer.Send(Bytes{0x77});
            }
            std::unique_lock<std::mutex> hold(mutex_);
            fds_[slot] = -1;
            if (stop_) return;
            ++closed_;
            if (!shape_.come_back) {
                changed_.wait(hold, [this] { return stop_; });
                return;
            }
        }
    }

    const uint16_t port_;
    const BurstShape shape_;
    const Bytes body_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int> fds_;  // each holder's current connection, -1 between them
    size_t bursts_ = 0;
    size_t closed_ = 0;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

class ZcomBurstHolders : public testing::TestWithParam<BurstShape> {};

// The burst buys no trickle: a holder is judged over its last seconds as
// well as its whole message, so holders whose burst lies more than 10 s of
// their message time back and that now deliver too little to finish in
// their time give way, and the trace viewer's filters, raw of 230
// categories and framed of 5,000, sent together on new connections, are
// served within 15 s of the burst. Holders beyond the 16 the budget holds
// wait in line before the filters; holders that come back do so each time
// they are closed, and the filters, sent again as soon as they were served,
// are served within 15 s each time, also when the holders that waited in
// line have just taken the budget and sent their burst.
TEST_P(ZcomBurstHolders, TheViewersFiltersAreServedWithin15sOfTheBurst) {
    const BurstShape& row = GetParam();
    constexpr int kServedWithinMs = 15000;
    // Far beyond the waits above: what takes longer has been left waiting.
    constexpr int kEventMs = 120000;
    ProducerChild child;
    ASSERT_NE(child.Port(), 0) << "demo producer did not start: " << TRACE_DEMO_PRODUCER;
    const int holding = int(ZcomKernelLimits{}.frame_budget_bytes / kZcomMaxFrameBytes);
    BurstHolders holders(child.Port(), row);
    holders.Start(std::min(row.count, holding));
    ASSERT_TRUE(holders.WaitForBursts(size_t(std::min(row.count, holding)), kEventMs));
    // The producer has read every byte of them: each holds a largest frame.
    ASSERT_TRUE(Within(kEventMs, [&] { return UnreadBytesOnPort(child.Port()) == 0; }))
        << UnreadBytesOnPort(child.Port()) << " bytes unread";
    auto burst = Clock::now();
    // The others wait in line for room, before the filters.
    holders.Start(row.count - std::min(row.count, holding));

    // Sends the filter on a new connection until it is served, as the trace
    // viewer sends a filter again that was refused; the time from `from`.
    const Bytes raw_filter = ViewerFilter(230), framed_filter = ViewerFilter(5000);
    auto served_after = [&](bool framed, const Bytes& filter, uint32_t cookie,
                            Clock::time_point from) -> int64_t {
        for (;;) {
            const auto left = kEventMs - (Clock::now() - from) / std::chrono::milliseconds(1);
            if (left <= 0) return INT64_MAX;
            ProducerPeer viewer(child.Port());
            if (viewer.handle == 0) continue;
            if (framed && (!viewer.peer.Send(Hello()) || viewer.peer.Receive(9).size() != 9)) continue;
            // A send cut short by a refusal is seen as the reply's.
            viewer.peer.Send(ViewerFilterCall(viewer.handle, filter, framed, cookie));
            if (FilterReplied(viewer.peer, framed, cookie, int(left)))
                return (Clock::now() - from) / std::chrono::milliseconds(1);
        }
    };
    const int rounds = row.come_back ? 3 : 1;
    for (int round = 0; round < rounds; ++round) {
        int64_t raw_ms = 0, framed_ms = 0;
        std::thread raw([&] { raw_ms = served_after(false, raw_filter, uint32_t(10 + round), burst); });
        framed_ms = served_after(true, framed_filter, uint32_t(20 + round), burst);
        raw.join();
        EXPECT_LE(raw_ms, kServedWithinMs) << "round " << round << ": the raw filter of 230 categories";
        EXPECT_LE(framed_ms, kServedWithinMs)
            << "round " << round << ": the framed filter of 5,000 categories";
        RecordProperty("raw_ms_" + std::to_string(round), std::to_string(raw_ms));
        RecordProperty("framed_ms_" + std::to_string(round), std::to_string(framed_ms));
        // At once the next round: holders closed for these filters come
        // back, and those that waited in line have just sent their burst.
        burst = Clock::now();
    }
    EXPECT_GE(holders.Closed(), 1u);
    RecordProperty("holders_closed", std::to_string(holders.Closed()));
}

INSTANTIATE_TEST_SUITE_P(Shapes, ZcomBurstHolders,
                         testing::Values(BurstShape{"SixteenAByteEvery800ms", 16, 800, false},
                                         BurstShape{"SixteenAByteEvery20s", 16, 20000, false},
                                         BurstShape{"ThirtyTwoAByteEvery3s", 32, 3000, false},
                                         BurstShape{"SixteenAByteEvery800msComingBack", 16, 800, true},
                                         BurstShape{"ThirtyTwoAByteEvery3sComingBack", 32, 3000, true}),
                         [](const testing::TestParamInfo<BurstShape>& info) { return info.param.name; });

}  // namespace
