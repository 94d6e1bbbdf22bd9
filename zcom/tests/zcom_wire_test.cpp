// The wire as a peer sees it: messages built byte by byte from the wire
// tables and sent over a plain socket to a live kernel on loopback.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "tests/raw_peer.h"
#include "tests/zcom_test_objects.h"
#include "zcom_kernel.h"
#include "zcom_runtime.h"

namespace {

using namespace zcom_test;

// The banner the kernel compares letter by letter; one changed letter ends the connection, as a
// test below checks.
const std::string kBanner = "Tarvik Component Object Model";

// Hello, code 6: the peer's id, level 30, then the banner as PutText lays it out. The kernel
// answers in 9 bytes: code 7, the same id and level 30.
Bytes Hello(uint32_t id, const std::string& banner = kBanner) {
    Bytes b;
    Put8(b, 6);
    Put32(b, id);
    Put32(b, 30);
    PutText(b, banner);
    return b;
}

// Connect request, code 1: interface, class and cookie. The 13-byte reply is code 2, the cookie,
// the handle and the class.
Bytes ConnectRequest(uint32_t interface_id, uint32_t class_id, uint32_t cookie) {
    Bytes b;
    Put8(b, 1);
    Put32(b, interface_id);
    Put32(b, class_id);
    Put32(b, cookie);
    return b;
}

// The 100 argument bytes of kSized asking for `result` bytes.
Bytes SizedArguments(uint32_t result) {
    Bytes b;
    Put32(b, result);
    // kSized reads these 96 filler bytes and discards them; only the leading count shapes the
    // reply.
    for (uint32_t i = 0; i < kSizedFiller; ++i) Put8(b, uint8_t(0xA0 + i));
    return b;
}

// Framed call, code 8: a length covering handle, method and cookie (4 + 2 + 4 = 10) plus the
// arguments. With 100 argument bytes the length is 110 and the whole message 1 + 4 + 110 = 115
// bytes.
Bytes FramedCall(uint32_t handle, uint16_t method, uint32_t cookie, const Bytes& arguments) {
    Bytes b;
    Put8(b, 8);
    Put32(b, uint32_t(10 + arguments.size()));
    Put32(b, handle);
    Put16(b, method);
    Put32(b, cookie);
    b.insert(b.end(), arguments.begin(), arguments.end());
    return b;
}

// Raw call, code 3: the same fields with no length, so the receiver must know how many argument
// bytes the method reads.
Bytes RawCall(uint32_t handle, uint16_t method, uint32_t cookie, const Bytes& arguments) {
    Bytes b;
    Put8(b, 3);
    Put32(b, handle);
    Put16(b, method);
    Put32(b, cookie);
    b.insert(b.end(), arguments.begin(), arguments.end());
    return b;
}

// The bytes 0, 1, 2, ... that kSized writes; uint8_t wraps after 255.
Bytes Counting(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i);
    return b;
}

class ZcomWire : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each test gets its own kernel on loopback with port 0, and GetPort then gives the port
        // it actually listens on.
        kernel_ = std::make_unique<ZcomKernel>(2, 2, 2);
        ASSERT_TRUE(kernel_->Initialize(0, "127.0.0.1"));
        server_ = std::make_unique<EchoServer>(kernel_.get());
        ASSERT_TRUE(server_->Announce());
        port_ = kernel_->GetPort();
    }
    void TearDown() override {
        // The server is destroyed before the kernel it was built on.
        server_.reset();
        kernel_.reset();
    }

    // Connects a peer and asks for the echo object; its handle.
    uint32_t ConnectEcho(RawPeer& peer, uint32_t cookie = 5) {
        EXPECT_TRUE(peer.Send(ConnectRequest(kEchoInterface, 0, cookie)));
        // Receive returns fewer bytes when the connection ends, so the size is checked before
        // reading fields; the handle sits at offset 5, between cookie and class.
        Bytes reply = peer.Receive(13);
        EXPECT_EQ(reply.size(), 13u);
        if (reply.size() != 13) return 0;
        EXPECT_EQ(reply[0], 2);
        EXPECT_EQ(Get32(reply, 1), cookie);
        EXPECT_EQ(Get32(reply, 9), kEchoClass);
        return Get32(reply, 5);
    }

    // Hello(1) must get a full 9-byte answer.
    bool SayHello(RawPeer& peer) { return peer.Send(Hello(1)) && peer.Receive(9).size() == 9; }

    std::unique_ptr<ZcomKernel> kernel_;
    std::unique_ptr<EchoServer> server_;
    uint16_t port_ = 0;
};

TEST_F(ZcomWire, HelloIsAnsweredWithItsIdAndLevel30) {
    RawPeer peer(port_);
    ASSERT_TRUE(peer.Connected());
    ASSERT_TRUE(peer.Send(Hello(77)));
    Bytes expected;
    Put8(expected, 7);
    Put32(expected, 77);
    Put32(expected, 30);
    EXPECT_EQ(peer.Receive(9), expected);
}

TEST_F(ZcomWire, AskForHelloGetsTheBanner) {
    RawPeer peer(port_);
    // Code 10 asks for the kernel's hello, which comes with id 0 and the same banner.
    ASSERT_TRUE(peer.Send(Bytes{10}));
    Bytes expected = Hello(0);
    EXPECT_EQ(peer.Receive(expected.size()), expected);
}

TEST_F(ZcomWire, BannerDifferingByOneLetterBreaksTheConnection) {
    RawPeer peer(port_);
    ASSERT_TRUE(peer.Send(Hello(1, "Tarvik Component Object ModeL")));
    EXPECT_TRUE(peer.ClosedWithin(5000));
}

TEST_F(ZcomWire, ConnectRequestGivesTheAnnouncedObject) {
    RawPeer peer(port_);
    EXPECT_NE(ConnectEcho(peer), 0u);
}

TEST_F(ZcomWire, UnknownInterfaceGivesHandleZeroWithTheRequestedClass) {
    RawPeer peer(port_);
    const uint32_t asked_class = ZcomMakeId(9, 8, 7, 6);
    ASSERT_TRUE(peer.Send(ConnectRequest(ZcomMakeId(1, 1, 1, 1), asked_class, 42)));
    Bytes expected;
    Put8(expected, 2);
    Put32(expected, 42);
    Put32(expected, 0);
    Put32(expected, asked_class);
    EXPECT_EQ(peer.Receive(13), expected);
}

TEST_F(ZcomWire, FramedCallOf100ArgumentBytesIs115AndItsResult29) {
    RawPeer peer(port_);
    ASSERT_TRUE(SayHello(peer));
    uint32_t handle = ConnectEcho(peer);
    // The 100 argument bytes are the count 20 followed by 96 filler bytes.
    Bytes call = FramedCall(handle, kSized, 7, SizedArguments(20));
    ASSERT_EQ(call.size(), 115u);
    EXPECT_EQ(Get32(call, 1), 110u);
    ASSERT_TRUE(peer.Send(call));
    Bytes expected;
    // Framed reply: code 9, the cookie, the result length 20, then the 20 bytes: 1 + 4 + 4 + 20 =
    // 29.
    Put8(expected, 9);
    Put32(expected, 7);
    Put32(expected, 20);
    Bytes results = Counting(20);
    expected.insert(expected.end(), results.begin(), results.end());
    ASSERT_EQ(expected.size(), 29u);
    EXPECT_EQ(peer.Receive(29), expected);
}

TEST_F(ZcomWire, WithoutHelloTheSameReplyIsRaw) {
    RawPeer peer(port_);
    uint32_t handle = ConnectEcho(peer);
    ASSERT_TRUE(peer.Send(RawCall(handle, kSized, 7, SizedArguments(20))));
    Bytes expected;
    // Without a hello the reply is raw: code 4, the cookie and the result bytes with no length, 1
    // + 4 + 20 = 25.
    Put8(expected, 4);
    Put32(expected, 7);
    Bytes results = Counting(20);
    expected.insert(expected.end(), results.begin(), results.end());
    ASSERT_EQ(expected.size(), 25u);
    EXPECT_EQ(peer.Receive(25), expected);
}

TEST_F(ZcomWire, RawCallAfterHelloGetsARawReply) {
    RawPeer peer(port_);
    ASSERT_TRUE(SayHello(peer));
    uint32_t handle = ConnectEcho(peer);
    ASSERT_TRUE(peer.Send(RawCall(handle, kSized, 3, SizedArguments(4))));
    // Code 4, cookie 3 as four little-endian bytes, then the four results 0, 1, 2, 3.
    EXPECT_EQ(peer.Receive(9), (Bytes{4, 3, 0, 0, 0, 0, 1, 2, 3}));
}

TEST_F(ZcomWire, Code14ClosesTheConnectionWithTheLogLine) {
    namespace fs = std::filesystem;
    ZcomLogFile& log = ZcomRuntime::Instance().Log();
    // The test opens and closes the process-wide log itself, so it skips when the log is already
    // open.
    if (log.IsOn()) GTEST_SKIP() << "the process log is already on";
    // The process id in the name keeps concurrent runs in different processes from sharing one
    // file.
    fs::path path = fs::temp_directory_path() / ("zcom_wire_" + std::to_string(::getpid()) + "_ZCOM.log");
    fs::remove(path);
    ASSERT_TRUE(log.Open(path.string()));
    uint16_t local_port = 0;
    {
        RawPeer peer(port_);
        sockaddr_in sa{};
        socklen_t len = sizeof sa;
        ::getsockname(peer.Fd(), reinterpret_cast<sockaddr*>(&sa), &len);
        local_port = ntohs(sa.sin_port);
        ASSERT_TRUE(peer.Send(Bytes{14}));
        EXPECT_TRUE(peer.ClosedWithin(5000));
    }
    // Destroying the kernel first makes its threads finish writing before the log closes and the
    // file is read; the fixture's own TearDown later resets null pointers, which does nothing.
    TearDown();  // the kernel's threads have written everything
    log.Close();
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    fs::remove(path);
    std::string line = "Bad function code from 127.0.0.1:" + std::to_string(local_port) + " (Code 14)";
    EXPECT_NE(text.str().find(line), std::string::npos) << text.str();
}

TEST_F(ZcomWire, NoOperationLeavesTheConnectionAsItWas) {
    RawPeer peer(port_);
    // Code 12 is a single byte that changes nothing, so the hello after it must still be answered.
    ASSERT_TRUE(peer.Send(Bytes{12}));
    EXPECT_TRUE(SayHello(peer));
}

TEST_F(ZcomWire, HandleNotGivenToThisConnectionGetsNoService) {
    RawPeer owner(port_);
    uint32_t handle = ConnectEcho(owner);
    ASSERT_NE(handle, 0u);
    RawPeer stranger(port_);
    ASSERT_TRUE(SayHello(stranger));
    // Framed: no reply, the connection stays.
    ASSERT_TRUE(stranger.Send(FramedCall(handle, kSized, 9, SizedArguments(20))));
    // A framed call carries its length, so the kernel can skip a call on a handle this connection
    // was not given and keep reading; no reply may come.
    EXPECT_TRUE(stranger.SilentFor(300));
    EXPECT_TRUE(SayHello(stranger));
    // Raw: the arguments cannot be skipped, so the connection goes.
    ASSERT_TRUE(stranger.Send(RawCall(handle, kSized, 9, SizedArguments(20))));
    EXPECT_TRUE(stranger.ClosedWithin(5000));
    // The owner is still served.
    ASSERT_TRUE(owner.Send(RawCall(handle, kSized, 1, SizedArguments(1))));
    // The owner's handle still works: code 4, cookie 1, then one result byte, 0.
    EXPECT_EQ(owner.Receive(6), (Bytes{4, 1, 0, 0, 0, 0}));
}

TEST_F(ZcomWire, UnknownMethodGetsNoReplyAndTheConnectionStays) {
    RawPeer peer(port_);
    ASSERT_TRUE(SayHello(peer));
    uint32_t handle = ConnectEcho(peer);
    // Method 99 falls to EchoServer's default, which sets ZCOM_ERROR_NO_METHOD; no reply comes and
    // the frame length lets the 8 argument bytes be skipped.
    ASSERT_TRUE(peer.Send(FramedCall(handle, 99, 4, Bytes(8, 0))));
    EXPECT_TRUE(peer.SilentFor(300));
    EXPECT_TRUE(SayHello(peer));
}

TEST_F(ZcomWire, FramedLengthAbove64MiBClosesTheConnection) {
    RawPeer peer(port_);
    Bytes b;
    Put8(b, 8);
    // A length one byte past 64 MiB; only the 5 header bytes are sent, and the kernel must close
    // rather than wait for the body.
    Put32(b, 64u * 1024 * 1024 + 1);
    ASSERT_TRUE(peer.Send(b));
    EXPECT_TRUE(peer.ClosedWithin(5000));
}

TEST_F(ZcomWire, CloseMessageEndsTheConnection) {
    RawPeer peer(port_);
    // Code 5 is the close message.
    ASSERT_TRUE(peer.Send(Bytes{5}));
    EXPECT_TRUE(peer.ClosedWithin(5000));
}

// Peers hang up while the kernel goes away: each reader thread still
// reports its ended connection to the kernel, so the kernel must outlive
// every reader it started (the sanitizer build catches a reader that
// touches a freed kernel).
TEST(ZcomKernelTeardown, PeersHangingUpWhileTheKernelGoesAway) {
    // Twenty rounds give the race between ending readers and the kernel's destruction more chances
    // to show.
    for (int round = 0; round < 20; ++round) {
        auto kernel = std::make_unique<ZcomKernel>(2, 2, 2);
        ASSERT_TRUE(kernel->Initialize(0, "127.0.0.1"));
        std::vector<std::unique_ptr<RawPeer>> peers;
        for (int i = 0; i < 4; ++i) {
            peers.push_back(std::make_unique<RawPeer>(kernel->GetPort()));
            ASSERT_TRUE(peers.back()->Send(Hello(1)));
            ASSERT_EQ(peers.back()->Receive(9).size(), 9u);
        }
        // Each peer sends the close code and the kernel is destroyed at once, while its readers
        // may still be handling those endings.
        for (auto& peer : peers) peer->Send(Bytes{5});
        kernel.reset();
    }
}

TEST(ZcomKernelInit, LoopbackMeansLoopbackAndReinitialises) {
    ZcomKernel kernel(0, 0, 0);
    ASSERT_TRUE(kernel.Initialize(0, "127.0.0.1"));
    // A second Initialize while initialized fails; after Uninitialize the port reads 0 and
    // Initialize works again.
    EXPECT_FALSE(kernel.Initialize(0, "127.0.0.1"));
    EXPECT_NE(kernel.GetPort(), 0);
    kernel.Uninitialize();
    EXPECT_EQ(kernel.GetPort(), 0);
    EXPECT_TRUE(kernel.Initialize(0, "127.0.0.1"));
    kernel.Uninitialize();
    // An unresolvable host name makes Initialize fail.
    EXPECT_FALSE(kernel.Initialize(0, "no-such-host.invalid"));
}

}  // namespace
