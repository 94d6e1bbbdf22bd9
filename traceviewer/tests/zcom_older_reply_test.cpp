// A producer's reply as a whole is bounded: one that drips its bytes is cut
// at the reply wait, one larger than the reply cap is refused, and either
// failure closes the connection, so that the proxy drops to state 0.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "fake_producer.h"
#include "receiver/trace_producer_proxy.h"
#include "zcom_older/zcom_older_kernel.h"

namespace {

using quillwatch::ITraceProducer;
using quillwatch_test::FakeProducer;

bool WaitUntil(const std::function<bool()>& done, int seconds) {
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
         !done() && std::chrono::steady_clock::now() < end;)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

struct ReplyRow {
    const char* name;
    FakeProducer::Shape shape;
    uint64_t cap;
    bool read;  // the reply is within its bounds
};

void PrintTo(const ReplyRow& row, std::ostream* out) { *out << row.name; }

class ZcomOlderReplyBounds : public testing::TestWithParam<ReplyRow> {};

TEST_P(ZcomOlderReplyBounds, HoldForTheWholeReply) {
    const ReplyRow& row = GetParam();
    FakeProducer producer(row.shape);
    ASSERT_TRUE(producer.Start());
    zcom_older::ZcomKernel kernel;
    kernel.SetReplyWaitSeconds(1);
    kernel.SetMaxReplyBytes(row.cap);
    ITraceProducer proxy(&kernel);
    ASSERT_TRUE(proxy.Connect(("127.0.0.1:" + std::to_string(producer.Port())).c_str(), 0));

    ZcomContainer data;
    proxy.ResetError();
    proxy.Call(ITraceProducer::kGetTraceData, nullptr, &data);
    if (row.read) {
        ASSERT_TRUE(proxy.IsOk()) << proxy.GetError();
        ASSERT_NE(data.GetString("0/Text"), nullptr);
        EXPECT_EQ(std::string(data.GetString("0/Text")).size(), row.shape.text_bytes);
        EXPECT_EQ(proxy.GetState(), zcom_older::kStateRemote);
        return;
    }
    EXPECT_EQ(proxy.GetError(), zcom_older::kErrorReplyStream);
    EXPECT_EQ(data.GetCount(), 0u);
    EXPECT_TRUE(WaitUntil([&] { return proxy.GetState() == zcom_older::kStateNone; }, 10))
        << "the connection stayed open";
    if (row.shape.drip.count() > 0) {
        EXPECT_TRUE(WaitUntil([&] { return producer.CutOff() == 1; }, 10)) << "the reply was not cut off";
    }
    // The next connection is served as before.
    ASSERT_TRUE(proxy.Connect(("127.0.0.1:" + std::to_string(producer.Port())).c_str(), 0));
    EXPECT_EQ(producer.Polls(), 1);
}

FakeProducer::Shape Whole(size_t text_bytes) {
    FakeProducer::Shape shape;
    shape.text_bytes = text_bytes;
    return shape;
}

FakeProducer::Shape Dripping(std::chrono::milliseconds every, size_t sent_at_once) {
    FakeProducer::Shape shape;
    shape.drip = every;
    shape.sent_at_once = sent_at_once;
    return shape;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ZcomOlderReplyBounds,
    // The results of TraceResults(n) take 53 + n bytes.
    testing::Values(ReplyRow{"ExactlyTheCap", Whole(64 * 1024 - 53), 64 * 1024, true},
                    // One byte every 300 ms never ends a read's wait of 1 s.
                    ReplyRow{"DrippingAfterItsHead", Dripping(std::chrono::milliseconds(300), 5),
                             zcom_older::ZcomKernel::kMaxReplyBytes, false},
                    ReplyRow{"DrippingInItsText", Dripping(std::chrono::milliseconds(300), 60),
                             zcom_older::ZcomKernel::kMaxReplyBytes, false},
                    ReplyRow{"OverTheCap", Whole(256 * 1024), 64 * 1024, false},
                    ReplyRow{"OneByteOverTheCap", Whole(64 * 1024 - 52), 64 * 1024, false}),
    [](const testing::TestParamInfo<ReplyRow>& info) { return info.param.name; });

}  // namespace
