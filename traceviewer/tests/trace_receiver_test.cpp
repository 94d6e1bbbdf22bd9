// The receiver against the project's demo trace producer: it connects
// without any hello, polls raw replies, places the entries against the
// time base of the first reply, reports the producer going away and
// reconnects when it comes back. Also the dispatch of replies without
// "Clock" (nested entries) and of file commands, with no producer.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "budget_holders.h"
#include "demo_producer_process.h"
#include "fake_producer.h"
#include "receiver/trace_receiver.h"
#include "zcom/tests/producer_child.h"
#include "zcom_container.h"
#include "zcom_older/zcom_older_kernel.h"

namespace {

using Clock = std::chrono::steady_clock;

// Longer than any answer of a producer on a loaded machine takes.
constexpr int32_t kLongReplyWaitSeconds = 60;

class RecordingOutput : public CTraceOutput {
  public:
    void AddEntry(const CTraceEntry& entry) override { entries.push_back(entry); }
    bool Has(const std::string& text) const {
        for (const CTraceEntry& e : entries)
            if (e.text == text) return true;
        return false;
    }
    std::vector<CTraceEntry> entries;
};

class RecordingFrame : public CReceiverFrame {
  public:
    void PostConnectionState(int state) override {
        std::lock_guard<std::mutex> hold(mutex);
        posted.push_back(state);
    }
    void SetConnectionState(int state) override { shown = state; }
    void SetAddress(const std::string& a, const std::string& p) override { address = a + ":" + p; }
    std::mutex mutex;
    std::vector<int> posted;
    int shown = -1;
    std::string address;
};

// Delivers the reconnect and filter threads' entries until `text` arrives
// (or 30 s passed, which fails the test).
bool AwaitEntry(CTraceReceiver& receiver, RecordingOutput& out, const std::string& text) {
    for (auto end = Clock::now() + std::chrono::seconds(30); Clock::now() < end;) {
        receiver.DeliverPending();
        if (out.Has(text)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

class TraceReceiverLive : public testing::Test {
  protected:
    void SetUp() override {
        port_ = quillwatch_test::FreePort();
        ASSERT_NE(port_, 0);
        ASSERT_TRUE(demo_.Start(port_)) << "demo producer did not start: " << TRACE_DEMO_PRODUCER;
        kernel_.SetReplyWaitSeconds(kLongReplyWaitSeconds);
        receiver_.SetFileOutput(&file_);
        receiver_.SetWindowOutput(&window_);
        receiver_.SetMainWindow(&frame_);
    }
    void TearDown() override { receiver_.Stop(); }

    uint16_t port_ = 0;
    quillwatch_test::DemoProducer demo_;
    zcom_older::ZcomKernel kernel_;
    CTraceReceiver receiver_{&kernel_};
    RecordingOutput file_, window_;
    RecordingFrame frame_;
};

TEST_F(TraceReceiverLive, PollsEntriesWithTheirTimeBase) {
    const std::map<std::string, uint32_t> colors{{"State", 0x00FF00}};
    receiver_.SetColorMap(&colors);
    ASSERT_TRUE(receiver_.Start("127.0.0.1", std::to_string(port_)));
    EXPECT_FALSE(receiver_.Start("127.0.0.1", std::to_string(port_)));
    ASSERT_TRUE(AwaitEntry(receiver_, window_, "Connected to TraceProducer"));
    EXPECT_EQ(window_.entries.back().color, CTraceReceiver::kLocalColor);
    // The producer traces only the categories a filter enables.
    // The program names its categories just after it starts serving.
    ZcomContainer info;
    for (auto end = Clock::now() + std::chrono::seconds(10);
         info.GetString("CEnhancerJob/1/15/Desc") == nullptr && Clock::now() < end;) {
        info.Clear();
        ASSERT_TRUE(receiver_.RequestFilterInfo(info));
    }
    EXPECT_STREQ(info.GetString("CEnhancerJob/1/15/Desc"), "Console");
    ZcomContainer filter;
    filter.SetUInt("CHotFolderWatcher/demo/6", 0);
    filter.SetUInt("CEnhancerJob/1/3", 0);
    ASSERT_TRUE(receiver_.SendFilter(filter));
    const std::time_t before = std::time(nullptr);
    ASSERT_TRUE(receiver_.Poll());
    EXPECT_EQ(frame_.address, "127.0.0.1:" + std::to_string(port_));
    EXPECT_EQ(frame_.shown, 0);
    EXPECT_NE(receiver_.GetClockBase(), 0u);
    EXPECT_FALSE(receiver_.IsNested());
    EXPECT_GE(receiver_.GetTimeBase(), before);
    // Four records a second: a poll after a second brings some.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    size_t seen = window_.entries.size();
    ASSERT_TRUE(receiver_.Poll());
    ASSERT_GT(window_.entries.size(), seen);
    bool state_entry = false;
    for (size_t i = seen; i < window_.entries.size(); ++i) {
        const CTraceEntry& e = window_.entries[i];
        EXPECT_FALSE(e.text.empty());
        EXPECT_EQ(e.hour.size(), 2u);
        EXPECT_EQ(e.hundredths.size(), 2u);
        if (e.category_name == "State") {
            state_entry = true;
            EXPECT_EQ(e.color, 0x00FF00u);
            EXPECT_EQ(e.class_name, "CEnhancerJob");
        }
    }
    EXPECT_TRUE(state_entry);
    EXPECT_EQ(file_.entries.size(), window_.entries.size());
}

TEST_F(TraceReceiverLive, ReportsTheProducerDownAndReconnects) {
    ASSERT_TRUE(receiver_.Start("localhost", std::to_string(port_)));
    ASSERT_TRUE(AwaitEntry(receiver_, window_, "Connected to TraceProducer"));
    ASSERT_TRUE(receiver_.Poll());
    demo_.Kill();
    bool down = false;
    for (auto end = Clock::now() + std::chrono::seconds(10); !down && Clock::now() < end;) {
        down = !receiver_.Poll() && window_.Has("Connection to TraceProducer down");
        if (!down) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(down);
    EXPECT_EQ(window_.entries.back().color, CTraceReceiver::kLocalColor);
    EXPECT_FALSE(receiver_.IsConnected());
    window_.entries.clear();
    ASSERT_TRUE(demo_.Start(port_));
    const auto restarted = Clock::now();
    ASSERT_TRUE(AwaitEntry(receiver_, window_, "Reconnected to TraceProducer"));
    RecordProperty(
        "reconnect_ms",
        int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - restarted).count()));
    EXPECT_TRUE(receiver_.Poll());
    {
        std::lock_guard<std::mutex> hold(frame_.mutex);
        ASSERT_GE(frame_.posted.size(), 2u);
        EXPECT_EQ(frame_.posted.back(), 0);
    }
    EXPECT_TRUE(receiver_.Stop());
    EXPECT_FALSE(receiver_.Stop());
    EXPECT_FALSE(receiver_.IsConnected());
}

TEST_F(TraceReceiverLive, SilentProducerIsReportedDownAfterTheReplyWait) {
    ASSERT_TRUE(receiver_.Start("127.0.0.1", std::to_string(port_)));
    ASSERT_TRUE(AwaitEntry(receiver_, window_, "Connected to TraceProducer"));
    ASSERT_TRUE(receiver_.Poll());
    // A short reply wait only for the calls the stopped producer leaves
    // unanswered.
    kernel_.SetReplyWaitSeconds(1);
    ASSERT_TRUE(demo_.Signal(SIGSTOP));
    // The poll returns (after the reply wait) instead of waiting for ever.
    EXPECT_FALSE(receiver_.Poll());
    EXPECT_TRUE(window_.Has("Connection to TraceProducer down"));
    EXPECT_FALSE(receiver_.IsConnected());
    EXPECT_FALSE(receiver_.Poll());
    kernel_.SetReplyWaitSeconds(kLongReplyWaitSeconds);
    ASSERT_TRUE(demo_.Signal(SIGCONT));
    window_.entries.clear();
    ASSERT_TRUE(AwaitEntry(receiver_, window_, "Reconnected to TraceProducer"));
    EXPECT_TRUE(receiver_.Poll());
}

TEST_F(TraceReceiverLive, OlderProxyCallsTheNewerKernelWithoutHello) {
    quillwatch::ITraceProducer proxy(&kernel_);
    ASSERT_TRUE(proxy.Connect(("127.0.0.1:" + std::to_string(port_)).c_str(), 0));
    EXPECT_EQ(proxy.GetState(), zcom_older::kStateRemote);
    EXPECT_NE(proxy.GetHandle(), 0u);
    for (int call = 0; call < 3; ++call) {
        ZcomContainer reply;
        proxy.ResetError();
        proxy.Call(quillwatch::ITraceProducer::kGetTraceData, nullptr, &reply);
        ASSERT_TRUE(proxy.IsOk()) << "call " << call << ": error " << proxy.GetError();
        unsigned int clock = 0;
        EXPECT_TRUE(reply.GetUInt("Clock", clock));
    }
}

// The trace viewer's filter of n categories as it builds it from the
// producer's tree: /Class/Instance/N/Desc, 100 categories to an instance,
// with descriptions of 24 characters. 5,000 of them take 0.27 MB on the
// wire.
void ViewerFilter(uint32_t categories, ZcomContainer& filter) {
    for (uint32_t i = 0; i < categories; ++i) {
        const std::string path = "Class" + std::to_string(i / 1000) + "/Instance" + std::to_string(i / 100) +
                                 "/" + std::to_string(i % 100) + "/Desc";
        filter.SetString(path.c_str(), std::string(24, 'd').c_str());
    }
}

// A filter the producer does not take: the viewer says what happened, not
// that the producer is down, and its polls go on over their own connection.
// No reply wait cuts an answer short here: the producer's connects and
// polls are waited for as long as they take; only the filter's wait is cut
// short in the row that needs it.
struct FilterRow {
    const char* name;
    quillwatch_test::FakeProducer::Shape::FilterAnswer answer;
    const char* text;
    int filter_wait_ms;   // the filter's wait (0: the reply wait)
    uint32_t categories;  // of the filter; 50,000 take more than the connection buffers hold
};

void PrintTo(const FilterRow& row, std::ostream* out) { *out << row.name; }

// A receiver and a fake producer that answers the filter as told; no reply
// wait cuts an answer short.
struct ReceiverOnFakeProducer {
    explicit ReceiverOnFakeProducer(quillwatch_test::FakeProducer::Shape::FilterAnswer answer)
        : producer([answer] {
              quillwatch_test::FakeProducer::Shape shape;
              shape.filter_answer = answer;
              return shape;
          }()) {
        kernel.SetReplyWaitSeconds(kLongReplyWaitSeconds);
        receiver.SetWindowOutput(&window);
        filter.SetUInt("CEnhancerJob/1/3", 0);
    }
    // True once the receiver is connected to the producer.
    bool Connect() {
        return producer.Start() && receiver.Start("127.0.0.1", std::to_string(producer.Port())) &&
               AwaitEntry(receiver, window, "Connected to TraceProducer");
    }

    zcom_older::ZcomKernel kernel;
    RecordingOutput window;
    quillwatch_test::FakeProducer producer;
    CTraceReceiver receiver{&kernel};
    ZcomContainer filter;
};

class TraceReceiverFilter : public testing::TestWithParam<FilterRow> {};

TEST_P(TraceReceiverFilter, SaysWhatHappenedAndThePollsGoOn) {
    ReceiverOnFakeProducer on(GetParam().answer);
    ASSERT_TRUE(on.Connect());
    CTraceReceiver& receiver = on.receiver;
    ASSERT_TRUE(receiver.Poll());
    if (GetParam().categories > 1) {
        on.filter.Clear();
        ViewerFilter(GetParam().categories, on.filter);
    }
    {
        std::unique_ptr<CTraceReceiver::CallRound> round;
        if (GetParam().filter_wait_ms != 0)
            round = std::make_unique<CTraceReceiver::CallRound>(
                receiver, std::chrono::milliseconds(GetParam().filter_wait_ms));
        EXPECT_FALSE(receiver.SendFilter(on.filter));
    }
    EXPECT_TRUE(AwaitEntry(receiver, on.window, GetParam().text));
    EXPECT_TRUE(receiver.IsConnected());
    EXPECT_TRUE(receiver.Poll());
    EXPECT_TRUE(receiver.LastCallWorked());
    EXPECT_FALSE(on.window.Has("Connection to TraceProducer down"));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, TraceReceiverFilter,
    testing::Values(FilterRow{"NotAnsweredInTime", quillwatch_test::FakeProducer::Shape::FilterAnswer::kNone,
                              CTraceReceiver::kFilterBusyText, 1000, 1},
                    FilterRow{"NotReadInTime", quillwatch_test::FakeProducer::Shape::FilterAnswer::kUnread,
                              CTraceReceiver::kFilterBusyText, 1000, 50000},
                    FilterRow{"Refused", quillwatch_test::FakeProducer::Shape::FilterAnswer::kClose,
                              CTraceReceiver::kFilterRefusedText, 0, 1}),
    [](const testing::TestParamInfo<FilterRow>& info) { return info.param.name; });

// A filter the producer keeps waiting: the polls go on over their own
// connection meanwhile, and a filter abandoned leaves the producer at once.
TEST(TraceReceiverFilterWaits, PollsGoOnAndAnAbandonedFilterLeaves) {
    ReceiverOnFakeProducer on(quillwatch_test::FakeProducer::Shape::FilterAnswer::kNone);
    ASSERT_TRUE(on.Connect());
    CTraceReceiver& receiver = on.receiver;
    quillwatch_test::FakeProducer& producer = on.producer;
    ASSERT_TRUE(receiver.BeginFilter(on.filter));
    for (auto end = Clock::now() + std::chrono::seconds(30);
         producer.FiltersWaiting() == 0 && Clock::now() < end;)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(producer.FiltersWaiting(), 1);
    // A second filter waits for the first one's outcome.
    EXPECT_FALSE(receiver.BeginFilter(on.filter));
    const int polls = producer.Polls();
    for (int poll = 0; poll < 3; ++poll) ASSERT_TRUE(receiver.Poll()) << "poll " << poll;
    EXPECT_EQ(producer.Polls(), polls + 3);
    EXPECT_EQ(producer.FiltersWaiting(), 1);
    EXPECT_EQ(receiver.TakeFilterOutcome(), CTraceReceiver::FilterOutcome::kUnderWay);
    receiver.AbandonFilter();
    EXPECT_EQ(receiver.TakeFilterOutcome(), CTraceReceiver::FilterOutcome::kNotTaken);
    EXPECT_EQ(receiver.TakeFilterOutcome(), CTraceReceiver::FilterOutcome::kNone);
    for (auto end = Clock::now() + std::chrono::seconds(30);
         producer.FiltersWaiting() != 0 && Clock::now() < end;)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(producer.FiltersWaiting(), 0);
    // Abandoned by the viewer: nothing to report.
    receiver.DeliverPending();
    EXPECT_FALSE(on.window.Has(CTraceReceiver::kFilterBusyText));
    EXPECT_TRUE(receiver.Poll());
}

// A large filter the producer keeps waiting for room: the whole frame budget
// is held by a peer that delivers its message fast enough to finish it in
// its time. Most of the filter has not gone out when the viewer gives it up,
// by its own choice or because the filter's wait ran out; the reset makes
// the producer drop it from its line at once, not when it would see the
// connection's end after the rest of its bytes (once it had room for them,
// or at its stall time, 30 s after it began). A filter whose wait ran out is
// reported busy, whether its reply was awaited or its bytes were still going
// out (the 2.7 MB filter, where the system's socket buffers hold less; a
// request that cannot go out at all is the fake producer's NotReadInTime).
struct AbandonRow {
    const char* name;
    uint32_t categories;  // 5,000 take 0.27 MB on the wire, 50,000 2.7 MB
    int filter_wait_ms;   // 0: the viewer abandons the filter while it waits
};

void PrintTo(const AbandonRow& row, std::ostream* out) { *out << row.name; }

class TraceReceiverAbandonedFilter : public testing::TestWithParam<AbandonRow> {};

TEST_P(TraceReceiverAbandonedFilter, LeavesTheProducersLineAtOnce) {
    zcom_test::ProducerChild child({"--frame-budget=16777216"});
    ASSERT_NE(child.Port(), 0) << "demo producer did not start: " << TRACE_DEMO_PRODUCER;
    // A holder of a frame nearly as large as the budget that has sent all
    // but its last 64 KiB and sends 1 KiB a second: it holds the budget
    // whether a share is counted whole or by what it has built.
    constexpr uint32_t kFrame = 16u << 20, kOwed = 64u << 10;
    zcom_test::RawPeer holder(child.Port());
    ASSERT_TRUE(quillwatch_test::HoldFrame(holder, kFrame, kFrame - kOwed));
    ASSERT_TRUE(quillwatch_test::AllBytesRead(child.Port()));
    const quillwatch_test::Pacer deliver(std::chrono::seconds(1),
                                         [&] { holder.Send(zcom_test::Bytes(1024, 0x77)); });

    zcom_older::ZcomKernel kernel;
    kernel.SetReplyWaitSeconds(kLongReplyWaitSeconds);
    CTraceReceiver receiver(&kernel);
    RecordingOutput window;
    receiver.SetWindowOutput(&window);
    ASSERT_TRUE(receiver.Start("127.0.0.1", std::to_string(child.Port())));
    ASSERT_TRUE(AwaitEntry(receiver, window, "Connected to TraceProducer"));
    const int sockets = child.OpenSockets();
    ZcomContainer filter;
    ViewerFilter(GetParam().categories, filter);
    if (GetParam().filter_wait_ms != 0) {
        const CTraceReceiver::CallRound round(receiver, std::chrono::milliseconds(GetParam().filter_wait_ms));
        EXPECT_FALSE(receiver.SendFilter(filter));
        ASSERT_TRUE(AwaitEntry(receiver, window, CTraceReceiver::kFilterBusyText));
    } else {
        ASSERT_TRUE(receiver.BeginFilter(filter));
        // The filter waits in the producer's line with most of its bytes
        // unread (far more than the holder's kilobyte in flight).
        ASSERT_TRUE(quillwatch_test::Steadily([&] {
            return child.OpenSockets() == sockets + 1 &&
                   quillwatch_test::UnreadBytesOnPort(child.Port()) > (128u << 10);
        }));
        ASSERT_EQ(receiver.TakeFilterOutcome(), CTraceReceiver::FilterOutcome::kUnderWay);
        receiver.AbandonFilter();
    }
    const auto given_up = Clock::now();
    for (auto end = given_up + std::chrono::seconds(15);
         child.OpenSockets() != sockets && Clock::now() < end;)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto dropped_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - given_up).count();
    RecordProperty("dropped_after_ms", std::to_string(dropped_ms));
    EXPECT_EQ(child.OpenSockets(), sockets) << "the filter given up is still in line";
    // Dropped, not served: the holder still holds the budget.
    EXPECT_TRUE(holder.SilentFor(0));
    EXPECT_TRUE(receiver.Poll());
    EXPECT_FALSE(window.Has("Connection to TraceProducer down"));
    EXPECT_FALSE(window.Has(CTraceReceiver::kFilterRefusedText));
    receiver.Stop();
}

INSTANTIATE_TEST_SUITE_P(Rows, TraceReceiverAbandonedFilter,
                         testing::Values(AbandonRow{"AbandonedWhileItWaits", 5000, 0},
                                         AbandonRow{"NotAnsweredInTime", 5000, 2000},
                                         AbandonRow{"NotSentInTime", 50000, 2000}),
                         [](const testing::TestParamInfo<AbandonRow>& info) { return info.param.name; });

TEST(TraceReceiver, NotConnectedPollFails) {
    zcom_older::ZcomKernel kernel;
    CTraceReceiver receiver(&kernel);
    EXPECT_FALSE(receiver.Poll());
    ZcomContainer filter;
    EXPECT_FALSE(receiver.SendFilter(filter));
    EXPECT_FALSE(receiver.Stop());
}

TEST(TraceReceiver, ReplyWithoutClockSwitchesToNestedEntries) {
    zcom_older::ZcomKernel kernel;
    CTraceReceiver receiver(&kernel);
    RecordingOutput out;
    receiver.SetWindowOutput(&out);
    receiver.EnableFileOutput(false);
    ZcomContainer reply;
    reply.SetString("0/TraceEntry/Text", "nested");
    reply.SetInt("0/TraceEntry/Time", 0);
    reply.SetString("1/Text", "not nested: skipped");
    receiver.Dispatch(reply);
    EXPECT_TRUE(receiver.IsNested());
    EXPECT_EQ(receiver.GetClockBase(), 0u);
    ASSERT_EQ(out.entries.size(), 1u);
    EXPECT_EQ(out.entries[0].text, "nested");
    EXPECT_EQ(out.entries[0].hundredths, "00");
}

TEST(TraceReceiver, FileCommandsAreNotShownAndOffByDefault) {
    zcom_older::ZcomKernel kernel;
    CTraceReceiver receiver(&kernel);
    RecordingOutput out;
    receiver.SetWindowOutput(&out);
    ZcomContainer reply;
    reply.SetUInt("Clock", 10);
    reply.SetString("0/File", "FileOpen");
    reply.SetString("0/FileName", "x.log");
    receiver.Dispatch(reply);
    EXPECT_TRUE(out.entries.empty());
    EXPECT_EQ(receiver.OpenRemoteFiles(), 0u);
}

TEST(TraceReceiver, EnabledFileCommandsReportInRedAndStopClosesTheFiles) {
    char dir[] = "/tmp/quillwatch_receiver_XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    zcom_older::ZcomKernel kernel;
    CTraceReceiver receiver(&kernel);
    RecordingOutput out;
    receiver.SetWindowOutput(&out);
    CRemoteFilePolicy policy;
    policy.enabled = true;
    receiver.SetRemoteFilePolicy(policy);
    receiver.SetSettingsPath(std::string(dir) + "/a.set");
    ZcomContainer reply;
    reply.SetUInt("Clock", 10);
    reply.SetString("0/File", "FileOpen");
    reply.SetString("0/FileName", "x.log");
    reply.SetString("1/File", "FileClose");
    reply.SetString("1/FileName", "y.log");
    receiver.Dispatch(reply);
    EXPECT_EQ(receiver.OpenRemoteFiles(), 1u);
    ASSERT_EQ(out.entries.size(), 1u);
    EXPECT_EQ(out.entries[0].text, "Remote file to close isn't open: y.log");
    EXPECT_EQ(out.entries[0].color, CTraceReceiver::kLocalColor);
    receiver.Stop();
    EXPECT_EQ(receiver.OpenRemoteFiles(), 0u);
    std::filesystem::remove_all(dir);
}

}  // namespace
