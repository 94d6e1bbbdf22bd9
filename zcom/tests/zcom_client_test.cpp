// The client side: a proxy connects to an object of another process (the
// test server program) or of this one, calls it and waits for its reply
// with a time limit; proxies bind, copy and report their address.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "tests/zcom_test_objects.h"
#include "zcom_kernel.h"
#include "zcom_string.h"

// posix_spawn hands this table to the server child, so it runs with this process's environment.
extern char** environ;

namespace {

using namespace zcom_test;

// The test server program on a pipe pair: it prints its port and ends when
// its standard input closes.
class ServerProcess {
  public:
    // Both pipes are made close-on-exec so the child inherits none of their ends except fds 0 and
    // 1. Those two come from dup2, which leaves close-on-exec off. If the child also kept the
    // write end of its own stdin, that input would never reach end-of-file. On any failure port_
    // stays 0, which each test checks first.
    ServerProcess() {
        int to_child[2], from_child[2];
        if (::pipe2(to_child, O_CLOEXEC) != 0 || ::pipe2(from_child, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
        posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
        char* argv[] = {const_cast<char*>(ZCOM_TEST_SERVER), nullptr};
        // pid_ is reset to -1 on a failed spawn so the destructor does not wait for a child that
        // never started.
        if (posix_spawn(&pid_, ZCOM_TEST_SERVER, &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(to_child[0]);
        ::close(from_child[1]);
        // Keeping the write end of the child's stdin open is what keeps the server alive; closing
        // it is the signal to end.
        input_ = to_child[1];
        std::FILE* out = ::fdopen(from_child[0], "r");
        unsigned port = 0;
        // fscanf blocks until the server prints its port as a decimal number or closes its stdout.
        // A port above 65535 would be cut down to 16 bits.
        if (pid_ > 0 && out != nullptr && std::fscanf(out, "%u", &port) == 1) port_ = uint16_t(port);
        if (out != nullptr) std::fclose(out);
    }
    // The order matters: stdin is closed first so the server ends, then waitpid reaps it. Waiting
    // first would block for good.
    ~ServerProcess() {
        if (input_ >= 0) ::close(input_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    uint16_t Port() const { return port_; }

  private:
    pid_t pid_ = -1;
    int input_ = -1;
    uint16_t port_ = 0;
};

std::string Loopback(uint16_t port) { return "127.0.0.1:" + std::to_string(port); }

TEST(ZcomTwoProcesses, ClientCallsAnObjectOfAnotherProcess) {
    ServerProcess server;
    ASSERT_NE(server.Port(), 0) << "test server did not start: " << ZCOM_TEST_SERVER;
    ZcomKernel client_kernel(2, 2, 1);
    EchoProxy proxy(&client_kernel);
    // It connects with class id 0, yet the class id read back is kEchoClass, so that id comes from
    // the server's object.
    ASSERT_TRUE(proxy.Connect(Loopback(server.Port()).c_str(), 0));
    EXPECT_EQ(proxy.GetState(), ZCOM_STATE_REMOTE);
    EXPECT_EQ(proxy.GetClassId(), kEchoClass);
    int32_t sum = 0;
    ASSERT_TRUE(proxy.Add(40, 2, sum));
    EXPECT_EQ(sum, 42);
    std::vector<uint8_t> in(5000), out;
    // The cast keeps the low byte, so the pattern wraps every 256 bytes: i = 37 gives 259, which
    // is stored as 3.
    for (size_t i = 0; i < in.size(); ++i) in[i] = uint8_t(i * 7);
    ASSERT_TRUE(proxy.Echo(in, out));
    EXPECT_EQ(out, in);
}

TEST(ZcomTwoProcesses, SendAndWaitFailsAfterTheReplyTimeoutAndTheProxyDialsAnew) {
    ServerProcess server;
    ASSERT_NE(server.Port(), 0);
    ZcomKernel client_kernel(2, 2, 1);
    EchoProxy proxy(&client_kernel);
    ASSERT_TRUE(proxy.Connect(Loopback(server.Port()).c_str(), 0));
    // The server does not reply to Silent within the proxy's reply limit, so the call fails with a
    // communication error.
    EXPECT_FALSE(proxy.Silent());
    EXPECT_EQ(proxy.GetError(), ZCOM_ERROR_COMMUNICATION);
    // The timed-out connection was closed; a connected proxy dials again.
    int32_t sum = 0;
    bool ok = false;
    // Redialling may not succeed on the first try. The loop allows up to 50 attempts, 20 ms apart,
    // before the proxy must be usable again.
    for (int attempt = 0; attempt < 50 && !ok; ++attempt) {
        ok = proxy.Add(1, 2, sum);
        if (!ok) ZcomSleep(20);
    }
    EXPECT_TRUE(ok);
    EXPECT_EQ(sum, 3);
}

TEST(ZcomClient, RefusedConnectionsAndMalformedLocations) {
    ZcomKernel kernel(1, 1, 1);
    EchoProxy proxy(&kernel);
    EXPECT_FALSE(proxy.ConnectRemote("127.0.0.1", 0));  // no port
    EXPECT_FALSE(proxy.ConnectRemote((std::string(200, 'h') + ":5000").c_str(), 0));
    EXPECT_FALSE(proxy.ConnectRemote("127.0.0.1:notaport", 0));
    EXPECT_FALSE(proxy.ConnectRemote("127.0.0.1:1", 0));  // nothing listens
    EXPECT_FALSE(proxy.IsBound());
    // An unbound proxy starts no call; it returns null and records the communication error.
    EXPECT_EQ(proxy.BeginInvoke(kAdd, nullptr, nullptr), nullptr);
    EXPECT_EQ(proxy.GetError(), ZCOM_ERROR_COMMUNICATION);
}

TEST(ZcomClient, ConnectToOwnKernelFindsTheLocalObject) {
    ZcomKernel kernel(1, 1, 1);
    // Port 0 is passed, and the port actually in use is read back through GetPort.
    ASSERT_TRUE(kernel.Initialize(0, "127.0.0.1"));
    EchoServer server(&kernel);
    ASSERT_TRUE(server.Announce());
    EchoProxy proxy(&kernel);
    ASSERT_TRUE(proxy.Connect(Loopback(kernel.GetPort()).c_str(), 0));
    // Dialling its own kernel's address makes the proxy an alias whose target is the local server
    // object's address.
    EXPECT_EQ(proxy.GetState(), ZCOM_STATE_ALIAS);
    EXPECT_EQ(proxy.GetTarget(), reinterpret_cast<uintptr_t>(&server));
    EchoProxy by_path(&kernel);
    EXPECT_TRUE(by_path.Connect("some/component", kEchoClass));
    EchoProxy wrong_class(&kernel);
    // A null path with a class id no object has announced finds nothing.
    EXPECT_FALSE(wrong_class.Connect(nullptr, ZcomMakeId(1, 2, 3, 4)));
}

TEST(ZcomClient, TwoKernelsInOneProcessTalkFramed) {
    ZcomKernel server_kernel(1, 1, 1);
    ASSERT_TRUE(server_kernel.Initialize(0, "127.0.0.1"));
    EchoServer server(&server_kernel);
    ASSERT_TRUE(server.Announce());
    ZcomKernel client_kernel(1, 1, 2);
    EchoProxy proxy(&client_kernel);
    ASSERT_TRUE(proxy.ConnectRemote(Loopback(server_kernel.GetPort()).c_str(), kEchoClass));
    // Twenty calls in a row over one connection check that each reply is matched to its own
    // request.
    for (int i = 0; i < 20; ++i) {
        int32_t sum = 0;
        ASSERT_TRUE(proxy.Add(i, 1000, sum));
        EXPECT_EQ(sum, i + 1000);
    }
}

TEST(ZcomObject, RegistrationAnnounceAndCopies) {
    ZcomKernel kernel(0, 0, 0);
    EchoProxy plain(&kernel);
    EXPECT_FALSE(plain.Announce());  // not registered
    EchoServer server(&kernel);
    EXPECT_EQ(server.GetState(), ZCOM_STATE_LOCAL);
    server.Register(ZcomMakeId(1, 1, 1, 1));  // already has a class id
    EXPECT_EQ(server.GetClassId(), kEchoClass);
    EchoProxy copy(&kernel);
    // Assigning through the ZcomObject base makes the copy an alias sharing the server's target.
    static_cast<ZcomObject&>(copy) = server;
    EXPECT_EQ(copy.GetState(), ZCOM_STATE_ALIAS);
    EXPECT_EQ(copy.GetTarget(), server.GetTarget());
    EXPECT_FALSE(server.ConnectRemote("127.0.0.1:1", 0));  // never rebound
    EchoProxy remote(&kernel);
    remote.BindRemote(7, 0x1401A8C0u, 5000, kEchoClass);  // 192.168.1.20
    uint32_t address = 0;
    EXPECT_TRUE(remote.GetProperty("RemoteAddr", address));
    EXPECT_EQ(address, 0x1401A8C0u);
    // Property names are matched case-sensitively.
    EXPECT_FALSE(remote.GetProperty("remoteaddr", address));
    remote.Detach();
    EXPECT_FALSE(remote.IsBound());
}

TEST(ZcomString, CompareOrdersBytesUnsignedWithPrefixFirst) {
    EXPECT_EQ(ZcomString("ab").Compare(ZcomString("abc")), -1);
    EXPECT_EQ(ZcomString("b").Compare(ZcomString("a")), 1);
    EXPECT_EQ(ZcomString("x").Compare(ZcomString("x")), 0);
    // Bytes compare as unsigned: 0xE9 ranks above 'a' (0x61). With signed char it would rank below
    // it.
    EXPECT_EQ(ZcomString("\xE9").Compare(ZcomString("a")), 1);
}

}  // namespace
