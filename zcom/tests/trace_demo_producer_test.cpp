// The demo producer program: it serves the trace producer on the loopback
// port it prints, writes records a viewer can read, ends by itself after the
// seconds given, and refuses a malformed command line.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "peer_stream.h"
#include "raw_peer.h"
#include "tests/producer_child.h"
#include "trace_producer.h"
#include "zcom_container.h"
#include "zcom_memory_stream.h"

namespace {

using zcom_test::Bytes;
using zcom_test::Get32;
using zcom_test::Put16;
using zcom_test::Put32;
using zcom_test::Put8;
using zcom_test::RawPeer;

// Runs the program with its output on a pipe; Port() is what it printed.
class DemoProcess {
  public:
    explicit DemoProcess(std::vector<std::string> arguments) {
        pid_ = zcom_test::SpawnDemoProducer(std::move(arguments), &out_, &port_);
    }
    ~DemoProcess() {
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
        if (out_ != nullptr) std::fclose(out_);
    }
    uint16_t Port() const { return port_; }
    // The exit status, or -1 when the program did not end normally.
    int Wait() {
        int status = 0;
        pid_t pid = pid_;
        pid_ = -1;
        if (pid <= 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }

  private:
    pid_t pid_ = -1;
    std::FILE* out_ = nullptr;
    uint16_t port_ = 0;
};

// Connects to the producer object and calls method, expecting a raw reply
// with a container.
std::unique_ptr<ZcomContainer> Call(RawPeer& peer, uint32_t handle, uint16_t method, uint32_t cookie) {
    Bytes call;
    Put8(call, 3);
    Put32(call, handle);
    Put16(call, method);
    Put32(call, cookie);
    auto out = std::make_unique<ZcomContainer>();
    if (!peer.Send(call)) return out;
    Bytes head = peer.Receive(5);
    EXPECT_EQ(head.size(), 5u);
    if (head.size() != 5) return out;
    EXPECT_EQ(head[0], 4);
    // The reply body is read into memory byte by byte through the peer.
    zcom_test::PeerStream stream(peer);
    EXPECT_TRUE(out->Read(stream));
    return out;
}

TEST(TraceDemoProducer, ServesRecordsOnItsPortAndEndsAfterItsTime) {
    // Long enough for the calls below on a busy machine.
    DemoProcess demo({"0", "10"});
    ASSERT_NE(demo.Port(), 0) << "demo producer did not start: " << TRACE_DEMO_PRODUCER;
    RawPeer peer(demo.Port());
    ASSERT_TRUE(peer.Connected());
    Bytes connect;
    Put8(connect, 1);
    Put32(connect, kTraceProducerInterfaceId);
    Put32(connect, 0);
    Put32(connect, 1);
    ASSERT_TRUE(peer.Send(connect));
    Bytes reply = peer.Receive(13);
    ASSERT_EQ(reply.size(), 13u);
    ASSERT_EQ(reply[0], 2);
    uint32_t handle = Get32(reply, 5);
    ASSERT_NE(handle, 0u);

    std::unique_ptr<ZcomContainer> info = Call(peer, handle, ITraceProducer::kGetFilterInfo, 2);
    EXPECT_STREQ(info->GetString("CEnhancerJob/1/15/Desc"), "Console");
    EXPECT_STREQ(info->GetString("CHotFolderWatcher/demo/6/Desc"), "Verbose");

    ZcomContainer filter;
    filter.SetUInt("CHotFolderWatcher/demo/6", 0);
    ZcomMemoryStream form;
    filter.Write(form);
    Bytes call;
    Put8(call, 3);
    Put32(call, handle);
    Put16(call, ITraceProducer::kSetFilter);
    Put32(call, 3);
    call.insert(call.end(), form.GetData(), form.GetData() + form.GetLength());
    ASSERT_TRUE(peer.Send(call));
    ASSERT_EQ(peer.Receive(5).size(), 5u);

    // Four records a second: polled as the trace viewer does, until records
    // have come.
    std::string first_text;
    for (uint32_t cookie = 4; first_text.empty(); ++cookie) {
        std::unique_ptr<ZcomContainer> data = Call(peer, handle, ITraceProducer::kGetTraceData, cookie);
        // Its clock, and the records since the last poll.
        ASSERT_NE(data->GetCount(), 0u) << "no answer to the poll";
        if (const char* text = data->GetString("0/Text")) {
            first_text = text;
            break;
        }
        ASSERT_TRUE(peer.SilentFor(200)) << "the producer sent what was not asked for";  // the viewer's poll
    }
    EXPECT_EQ(first_text.rfind("scan ", 0), 0u);
    EXPECT_EQ(demo.Wait(), 0);
}

struct BadCommandLine {
    const char* name;
    std::vector<std::string> arguments;
};

class TraceDemoProducerCommandLine : public testing::TestWithParam<BadCommandLine> {};

TEST_P(TraceDemoProducerCommandLine, IsRefused) {
    DemoProcess demo(GetParam().arguments);
    EXPECT_EQ(demo.Wait(), 2);
}

INSTANTIATE_TEST_SUITE_P(Rows, TraceDemoProducerCommandLine,
                         testing::Values(BadCommandLine{"NoPort", {}},
                                         BadCommandLine{"PortNotANumber", {"x9000"}},
                                         BadCommandLine{"PortTooLarge", {"65536"}},
                                         BadCommandLine{"ZeroSeconds", {"0", "0"}},
                                         BadCommandLine{"ExtraArgument", {"0", "1", "2"}},
                                         BadCommandLine{"UnknownOption", {"0", "--limit=1"}},
                                         BadCommandLine{"LimitNotANumber", {"0", "--stall-ms=x"}}),
                         [](const testing::TestParamInfo<BadCommandLine>& info) { return info.param.name; });

}  // namespace
