// The trace producer served by the Zcom kernel on the loopback interface,
// called by a raw peer that speaks the older client's level: connect
// requests and raw invokes, answered with connect replies and raw replies
// holding containers in their binary form.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "peer_stream.h"
#include "raw_peer.h"
#include "trace_collector.h"
#include "trace_producer.h"
#include "trace_qvt.h"
#include "zcom_kernel.h"
#include "zcom_memory_stream.h"
#include "zcom_wait.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using zcom_test::ByteEntriesFilter;
using zcom_test::Bytes;
using zcom_test::Get32;
using zcom_test::PeerStream;
using zcom_test::Put16;
using zcom_test::Put32;
using zcom_test::Put8;
using zcom_test::RawPeer;
using zcom_test::Within;

// Collects child names in the order GetFirstChild and GetNext walk them. A null container gives an
// empty list, so an entry that was not found compares equal to an empty expectation.
std::vector<std::string> Names(const ZcomContainer* c) {
    std::vector<std::string> names;
    if (c == nullptr) return names;
    for (ZcomContainerEntry* e = c->GetFirstChild(); e != nullptr; e = e->GetNext())
        names.push_back(e->GetName());
    return names;
}

// Children in the order they travelled: the binary reader puts each child
// it reads at the front, so the list read back is the wire order reversed.
std::vector<std::string> WireOrder(const ZcomContainer* c) {
    // For example, a poll read back as 0, 1, 2, Clock becomes Clock, 2, 1, 0.
    std::vector<std::string> names = Names(c);
    std::reverse(names.begin(), names.end());
    return names;
}

// Heap bytes the process holds now (allocated, not freed).
size_t AllocatedBytes() {
#if defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer the sanitizer's own count of bytes in live allocations is used, since
    // its allocator serves the heap.
    return __sanitizer_get_current_allocated_bytes();
#else
    struct mallinfo2 info = mallinfo2();
    // In glibc, uordblks counts bytes in use inside the arenas and hblkhd counts bytes in
    // separately mapped blocks. Multi-megabyte buffers, such as the filter texts below, may be
    // mapped on their own and show up only in hblkhd, so both are summed.
    return info.uordblks + info.hblkhd;
#endif
}

// Each test calls Start first. Start brings up the collector with its kernel on loopback and
// leaves peer_ connected to the trace producer object, with that object's handle in handle_. The
// helpers then send raw invokes on that one connection and match each reply against cookie_.
class TraceProducerLoopback : public testing::Test {
  protected:
    // Port 0 is passed as Initialize's second argument, so the port actually served is read back
    // from the kernel; limit is passed on as the fourth argument.
    void Start(int limit) {
        ASSERT_TRUE(collector_.Initialize(0, 0, "127.0.0.1", limit, true));
        port_ = ZcomKernel::GetInstance()->GetPort();
        ASSERT_NE(port_, 0);
        peer_ = std::make_unique<RawPeer>(port_);
        ASSERT_TRUE(peer_->Connected());
        // The connect request is type byte 1, the interface id, a zero word and cookie 77.
        Bytes connect;
        Put8(connect, 1);
        Put32(connect, kTraceProducerInterfaceId);
        Put32(connect, 0);
        Put32(connect, 77);
        ASSERT_TRUE(peer_->Send(connect));
        // The 13-byte connect reply is type byte 2, the echoed cookie at offset 1, the object
        // handle at offset 5 and the class id at offset 9.
        Bytes reply = peer_->Receive(13);
        ASSERT_EQ(reply.size(), 13u);
        ASSERT_EQ(reply[0], 2);
        EXPECT_EQ(Get32(reply, 1), 77u);
        handle_ = Get32(reply, 5);
        ASSERT_NE(handle_, 0u);
        EXPECT_EQ(Get32(reply, 9), kTraceProducerClassId);
    }

    // The peer is closed and every handle destroyed, so each leaves the collector, before the
    // collector is shut down. Clearing handles_ here keeps the handles from outliving the Shutdown
    // call.
    void TearDown() override {
        peer_.reset();
        handles_.clear();
        collector_.Shutdown();
    }

    // An invoke is type byte 3, the object handle, a 16-bit method number and a cookie, followed
    // by the method's argument bytes. cookie_ is raised first, so after each call it holds the
    // cookie just sent, which is what the reply checks compare against.
    void SendCall(uint16_t method, const Bytes& arguments) {
        Bytes call;
        Put8(call, 3);
        Put32(call, handle_);
        Put16(call, method);
        Put32(call, ++cookie_);
        call.insert(call.end(), arguments.begin(), arguments.end());
        ASSERT_TRUE(peer_->Send(call));
    }

    // Method 0 or 2: the container of the raw reply.
    std::unique_ptr<ZcomContainer> CallForContainer(uint16_t method) {
        SendCall(method, {});
        auto out = std::make_unique<ZcomContainer>();
        // The raw reply head is 5 bytes: type byte 4 and the echoed cookie. On a short head an
        // empty container is returned, so the test fails on its own checks instead of
        // dereferencing null.
        Bytes head = peer_->Receive(5);
        EXPECT_EQ(head.size(), 5u);
        if (head.size() != 5) return out;
        EXPECT_EQ(head[0], 4);
        EXPECT_EQ(Get32(head, 1), cookie_);
        // The head carries no length, so the body is read directly off the connection through
        // PeerStream.
        PeerStream stream(*peer_);
        EXPECT_TRUE(out->Read(stream));
        return out;
    }

    // A set-filter call carries the filter's binary form as its arguments. Its answer is a bare
    // 5-byte head with no container after it.
    void SetFilter(const ZcomContainer& filter) {
        ZcomMemoryStream form;
        filter.Write(form);
        SendCall(ITraceProducer::kSetFilter, Bytes(form.GetData(), form.GetData() + form.GetLength()));
        Bytes reply = peer_->Receive(5);
        ASSERT_EQ(reply.size(), 5u);
        EXPECT_EQ(reply[0], 4);
        EXPECT_EQ(Get32(reply, 1), cookie_);
    }

    // Each handle is owned by handles_ through a unique_ptr, so its address stays fixed as more
    // are added. It is initialised with the standard categories against collector_.
    CTraceQvt& Handle(const char* class_name, const char* instance) {
        handles_.push_back(std::make_unique<CTraceQvt>());
        handles_.back()->Init(class_name, instance, true, &collector_);
        return *handles_.back();
    }

    CTraceCollector collector_;
    uint16_t port_ = 0;
    std::unique_ptr<RawPeer> peer_;
    uint32_t handle_ = 0;
    // Cookie of the last call sent; it starts at 0, so the first call carries 1.
    uint32_t cookie_ = 0;
    std::vector<std::unique_ptr<CTraceQvt>> handles_;
};

// Builds one sub-container at the path class/instance holding an entry per category name, each
// with value 0. For example, FilterFor("CJob/a", {"1", "6"}) enables Error and Verbose for that
// handle.
std::unique_ptr<ZcomContainer> FilterFor(const char* class_instance, std::vector<const char*> categories) {
    auto filter = std::make_unique<ZcomContainer>();
    ZcomContainer entry;
    for (const char* c : categories) entry.SetUInt(c, 0);
    filter->SetContainer(class_instance, entry);
    return filter;
}

// Init with true describes categories 1 to 7 for each handle, and AddCategory adds 15. The class
// list is sorted because only its contents are checked.
TEST_F(TraceProducerLoopback, GetFilterInfoListsClassesAndCategories) {
    Start(500);
    Handle("CJob", "a");
    Handle("CWatcher", "w").AddCategory(15, "Console");
    std::unique_ptr<ZcomContainer> info = CallForContainer(ITraceProducer::kGetFilterInfo);
    std::vector<std::string> classes = Names(info.get());
    std::sort(classes.begin(), classes.end());
    EXPECT_EQ(classes, (std::vector<std::string>{"CJob", "CWatcher"}));
    EXPECT_STREQ(info->GetString("CJob/a/1/Desc"), "Error");
    EXPECT_STREQ(info->GetString("CJob/a/7/Desc"), "Timing");
    EXPECT_STREQ(info->GetString("CWatcher/w/15/Desc"), "Console");
}

// Of the four records printed after the filter, the warning is dropped because its category is not
// in the filter. The rest are numbered 0, 1, 2 in print order, and the final poll shows that a
// poll drains what it returned.
TEST_F(TraceProducerLoopback, NothingBeforeTheFilterThenExactlyThePrintedRecordsInOrder) {
    Start(500);
    CTraceQvt& job = Handle("CJob", "a");
    job.Printf(TRACE_ERROR, "before the filter");
    EXPECT_EQ(Names(CallForContainer(ITraceProducer::kGetTraceData).get()),
              (std::vector<std::string>{"Clock"}));

    SetFilter(*FilterFor("CJob/a", {"1", "6"}));
    job.Printf(TRACE_ERROR, "one %d", 1);
    job.Printf(TRACE_WARNING, "not enabled");
    job.Printf(TRACE_VERBOSE, "two %s", "2");
    job.Printf(TRACE_ERROR, "three");
    std::unique_ptr<ZcomContainer> data = CallForContainer(ITraceProducer::kGetTraceData);
    EXPECT_EQ(WireOrder(data.get()), (std::vector<std::string>{"Clock", "2", "1", "0"}));
    EXPECT_STREQ(data->GetString("0/Text"), "one 1");
    EXPECT_STREQ(data->GetString("1/Text"), "two 2");
    EXPECT_STREQ(data->GetString("1/CategoryDesc"), "Verbose");
    EXPECT_STREQ(data->GetString("2/Text"), "three");
    ZcomContainer* record = nullptr;
    ASSERT_TRUE(data->GetContainerEntry("0", record));
    // Each record travels as Clock, InstanceDesc, ClassDesc, Text, CategoryDesc, ThreadId.
    EXPECT_EQ(WireOrder(record), (std::vector<std::string>{"ThreadId", "CategoryDesc", "Text", "ClassDesc",
                                                           "InstanceDesc", "Clock"}));
    EXPECT_EQ(Names(CallForContainer(ITraceProducer::kGetTraceData).get()),
              (std::vector<std::string>{"Clock"}));
}

// After the filter, 600 records go in at once. The first poll returns 502 entries, Clock plus
// records 0 to 500, so 600 − 501 = 99 are lost. The loss is reported at the head of the next poll
// as its own record 0, ahead of the record printed after the first poll.
TEST_F(TraceProducerLoopback, BurstOf600IntoQueueOf500ReportsTheLoss) {
    Start(500);
    CTraceQvt& job = Handle("CJob", "a");
    SetFilter(*FilterFor("CJob/a", {"6"}));
    for (int i = 0; i < 600; ++i) job.Printf(TRACE_VERBOSE, "record %d", i);
    std::unique_ptr<ZcomContainer> first = CallForContainer(ITraceProducer::kGetTraceData);
    EXPECT_EQ(first->GetCount(), 502u);  // "Clock" and the first 501 records
    EXPECT_STREQ(first->GetString("0/Text"), "record 0");
    EXPECT_STREQ(first->GetString("500/Text"), "record 500");

    job.Printf(TRACE_VERBOSE, "after the poll");
    std::unique_ptr<ZcomContainer> second = CallForContainer(ITraceProducer::kGetTraceData);
    EXPECT_EQ(WireOrder(second.get()), (std::vector<std::string>{"Clock", "1", "0"}));
    EXPECT_STREQ(second->GetString("0/Text"), "99 Trace messages lost");
    EXPECT_STREQ(second->GetString("0/ClassDesc"), "CTraceDataFifo");
    EXPECT_STREQ(second->GetString("0/CategoryDesc"), "Error");
    EXPECT_EQ(second->Find("0/ThreadId"), nullptr);
    // The two clocks start at different values, so the equality passes only if both were actually
    // read.
    unsigned int notice_clock = 1, record_clock = 2;
    EXPECT_TRUE(second->GetUInt("0/Clock", notice_clock));
    EXPECT_TRUE(second->GetUInt("1/Clock", record_clock));
    EXPECT_EQ(notice_clock, record_clock);
    EXPECT_STREQ(second->GetString("1/Text"), "after the poll");
}

// 3000 characters come back as 1987 of them followed by the 12-character marker, 1999 in all.
TEST_F(TraceProducerLoopback, LongTextArrivesCutWithTheMarker) {
    Start(500);
    CTraceQvt& job = Handle("CJob", "a");
    SetFilter(*FilterFor("CJob/a", {"6"}));
    std::string text(3000, 'a');
    job.Printf(TRACE_VERBOSE, "%s", text.c_str());
    std::unique_ptr<ZcomContainer> data = CallForContainer(ITraceProducer::kGetTraceData);
    ASSERT_NE(data->GetString("0/Text"), nullptr);
    EXPECT_EQ(std::string(data->GetString("0/Text")), std::string(1987, 'a') + "\nTruncated!!");
}

// Method 3 is not one the producer answers. After 300 ms of silence, the next call's reply must
// carry the new cookie, which also shows that no late reply to method 3 arrived first.
TEST_F(TraceProducerLoopback, UnknownMethodGetsNoReplyAndTheConnectionStays) {
    Start(500);
    SendCall(3, {});
    EXPECT_TRUE(peer_->SilentFor(300));
    EXPECT_EQ(Names(CallForContainer(ITraceProducer::kGetTraceData).get()),
              (std::vector<std::string>{"Clock"}));
}

// The second Initialize, with other arguments, returns false, and the kernel keeps serving the
// port it had.
TEST_F(TraceProducerLoopback, SecondInitializeChangesNothing) {
    Start(500);
    EXPECT_FALSE(collector_.Initialize(0, 0, "127.0.0.1", 10, false));
    EXPECT_EQ(ZcomKernel::GetInstance()->GetPort(), port_);
}

TEST_F(TraceProducerLoopback, KernelThatCannotListenFailsAndLeavesNothingRunning) {
    // A listener of this test holds a port; the kernel cannot bind it.
    int taken = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // INADDR_ANY with port 0 lets the system pick a free port, which getsockname reads back. The
    // collector's Initialize on that port must then fail.
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    ASSERT_EQ(::listen(taken, 1), 0);
    socklen_t length = sizeof sa;
    ASSERT_EQ(::getsockname(taken, reinterpret_cast<sockaddr*>(&sa), &length), 0);
    // sin_port is in network byte order, hence ntohs.
    EXPECT_FALSE(collector_.Initialize(0, ntohs(sa.sin_port), "127.0.0.1", 500, true));
    EXPECT_FALSE(collector_.IsInitialized());
    ::close(taken);
    // Once the port is freed, Start with port 0 succeeds, so the failed attempt left the collector
    // able to start again.
    Start(500);
    EXPECT_TRUE(collector_.IsInitialized());
}

// WaitForConsumer blocks in the waiter thread until a GetTraceData poll reaches the producer. 250
// polls 20 ms apart span about the waiter's 5000 ms limit, and done stops them once the waiter has
// returned. seen is read only after join, which orders the read after the thread's write.
TEST_F(TraceProducerLoopback, WaitForConsumerEndsAtTheViewersPoll) {
    Start(500);
    std::atomic<bool> done{false};
    bool seen = false;
    std::thread waiter([&] {
        seen = collector_.WaitForConsumer(5000);
        done = true;
    });
    // The viewer polls every 20 ms until the waiter has seen a poll.
    for (int i = 0; i < 250 && !done; ++i) {
        CallForContainer(ITraceProducer::kGetTraceData);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    waiter.join();
    EXPECT_TRUE(seen);
}

// A filter of two sub-containers: the first holds `strings` texts of
// `text_bytes` each, all sent; the second announces `announced` entries
// and sends none of them.
Bytes WideFilter(uint32_t strings, uint32_t text_bytes, uint32_t announced) {
    Bytes b;
    auto name = [&b](const std::string& text) {
        Put32(b, uint32_t(text.size() + 1));
        b.insert(b.end(), text.begin(), text.end());
        Put8(b, 0);
    };
    name("");
    Put32(b, 2);
    Put16(b, ZCOM_TYPE_CONTAINER);
    name("texts");
    Put32(b, strings);
    for (uint32_t i = 0; i < strings; ++i) {
        Put16(b, ZCOM_TYPE_STRING);
        name(std::to_string(i));
        name(std::string(text_bytes, 'x'));
    }
    Put16(b, ZCOM_TYPE_CONTAINER);
    name("wide");
    Put32(b, announced);
    return b;
}

struct WideFilterCase {
    const char* name;
    uint32_t strings;
    uint32_t text_bytes;
};

class TraceProducerWideFilter : public TraceProducerLoopback,
                                public testing::WithParamInterface<WideFilterCase> {};

// A filter enabling Error for CJob/a is set first, so a refused filter can be told apart from a
// taken one by Error still being enabled afterward.
TEST_P(TraceProducerWideFilter, IsRefusedAndWhatItBuiltIsFreed) {
    Start(500);
    CTraceQvt& job = Handle("CJob", "a");
    SetFilter(*FilterFor("CJob/a", {"1"}));
    Bytes call;
    Put8(call, 3);
    Put32(call, handle_);
    Put16(call, ITraceProducer::kSetFilter);
    Put32(call, ++cookie_);
    const WideFilterCase& row = GetParam();
    // Together with the two sub-containers and the texts, one more entry
    // than a read may create.
    Bytes filter = WideFilter(row.strings, row.text_bytes, ZcomContainer::kMaxReadEntries - 1 - row.strings);
    call.insert(call.end(), filter.begin(), filter.end());
    // Swapping with an empty buffer releases the spare copy before the baseline is taken, leaving
    // only the call's copy counted in it.
    Bytes().swap(filter);
    size_t before = AllocatedBytes();
    // A filter beyond the producer's limit is closed before all is sent.
    peer_->Send(call);
    // The send result is ignored because the producer may close the connection while bytes are
    // still going out.
    EXPECT_TRUE(peer_->ClosedWithin(20000));
    // What the refused call had read goes with it; the earlier filter
    // still holds.
    EXPECT_TRUE(Within(10000, [&] { return AllocatedBytes() < before + (2u << 20); }))
        << AllocatedBytes() - before << " bytes more";
    EXPECT_TRUE(job.IsEnabled(TRACE_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Rows, TraceProducerWideFilter,
                         testing::Values(WideFilterCase{"NothingBeforeTheCount", 0, 0},
                                         WideFilterCase{"ThreeMegabytesBeforeTheCount", 768, 4096},
                                         WideFilterCase{"EightMegabytesBeforeTheCount", 1024, 8192}),
                         [](const testing::TestParamInfo<WideFilterCase>& info) { return info.param.name; });

// ---- filters by size and form ----

// A root holding one text entry whose length field is `count`.
Bytes TextCountFilter(uint32_t count) {
    Bytes b;
    Put32(b, 1);
    Put8(b, 0);
    Put32(b, 1);
    Put16(b, ZCOM_TYPE_STRING);
    Put32(b, 2);
    b.insert(b.end(), {'t', 0});
    Put32(b, count);
    b.insert(b.end(), {'x', 0});
    return b;
}

struct SizedFilterCase {
    const char* name;
    std::function<Bytes()> filter;
    bool framed;  // sent by a peer of level 30, framed
    // Whether the producer is expected to accept the filter and reply to it.
    bool taken;
};

class TraceProducerSizedFilter : public TraceProducerLoopback,
                                 public testing::WithParamInterface<SizedFilterCase> {};

// Each row sets a filter for Error first. A taken filter names no CJob/a, so Error goes off; a
// refused one leaves Error on and must hand back the memory it used.
TEST_P(TraceProducerSizedFilter, IsTakenOnlyWithinItsLimits) {
    Start(500);
    CTraceQvt& job = Handle("CJob", "a");
    SetFilter(*FilterFor("CJob/a", {"1"}));
    const SizedFilterCase& row = GetParam();
    Bytes filter = row.filter();
    Bytes call;
    // Framed rows first send a greeting and take its 9-byte reply. They then send the call as type
    // byte 8 with a 32-bit length of 10 + filter size, the 10 being handle, method and cookie (4 +
    // 2 + 4).
    if (row.framed) {
        Bytes hello{6, 0, 0, 0, 0, 30, 0, 0, 0};
        zcom_test::PutText(hello, "Tarvik Component Object Model");
        ASSERT_TRUE(peer_->Send(hello));
        ASSERT_EQ(peer_->Receive(9).size(), 9u);
        Put8(call, 8);
        Put32(call, uint32_t(10 + filter.size()));
    } else {
        Put8(call, 3);
    }
    Put32(call, handle_);
    Put16(call, ITraceProducer::kSetFilter);
    Put32(call, ++cookie_);
    call.insert(call.end(), filter.begin(), filter.end());
    Bytes().swap(filter);
    const size_t before = AllocatedBytes();
    // A refused filter may be closed before all of it is out: the send
    // then fails, which is the refusal too.
    const bool sent = peer_->Send(call);
    if (row.taken) {
        ASSERT_TRUE(sent);
        // The reply head: raw 4 and the cookie, or framed 9, the cookie and
        // an empty result.
        Bytes reply = peer_->Receive(row.framed ? 9 : 5, 20000);
        ASSERT_EQ(reply.size(), row.framed ? 9u : 5u);
        EXPECT_EQ(reply[0], row.framed ? 9 : 4);
        EXPECT_FALSE(job.IsEnabled(TRACE_ERROR));
        return;
    }
    // Refused means the send failed or the producer closed the connection within 20 s. Heap use
    // must then fall back below the baseline plus 2 MiB (2u << 20) within 10 s.
    EXPECT_TRUE(!sent || peer_->ClosedWithin(20000));
    EXPECT_TRUE(Within(10000, [&] { return AllocatedBytes() < before + (2u << 20); }))
        << AllocatedBytes() - before << " bytes more";
    EXPECT_TRUE(job.IsEnabled(TRACE_ERROR));
}

// 100,000 one-byte entries build about 10 MB, within what one caller may
// hold (one largest frame); 200,000 build about 19 MB, beyond it, though
// their 1.4 MB are within the filter's limit.
INSTANTIATE_TEST_SUITE_P(
    Rows, TraceProducerSizedFilter,
    testing::Values(
        SizedFilterCase{"RawThreeMegabytes", [] { return WideFilter(2, 3u << 19, 0); }, false, true},
        SizedFilterCase{"RawFiveMegabytes", [] { return WideFilter(2, 5u << 19, 0); }, false, false},
        SizedFilterCase{"FramedThreeMegabytes", [] { return WideFilter(2, 3u << 19, 0); }, true, true},
        SizedFilterCase{"FramedFiveMegabytes", [] { return WideFilter(2, 5u << 19, 0); }, true, false},
        SizedFilterCase{"RawEntriesBuildingTenMegabytes", [] { return ByteEntriesFilter(100000); }, false,
                        true},
        SizedFilterCase{"FramedEntriesBuildingTenMegabytes", [] { return ByteEntriesFilter(100000); }, true,
                        true},
        SizedFilterCase{"RawEntriesBuildingBeyondOneFrame", [] { return ByteEntriesFilter(200000); }, false,
                        false},
        SizedFilterCase{"FramedEntriesBuildingBeyondOneFrame", [] { return ByteEntriesFilter(200000); }, true,
                        false},
        SizedFilterCase{"RawTextOfLengthMinusOne", [] { return TextCountFilter(0xFFFFFFFFu); }, false, false},
        SizedFilterCase{"FramedTextOfLengthMinusOne", [] { return TextCountFilter(0xFFFFFFFFu); }, true,
                        false},
        SizedFilterCase{"RawTextOfLengthTwoToThe31", [] { return TextCountFilter(0x80000000u); }, false,
                        false},
        SizedFilterCase{"FramedTextOfLengthTwoToThe31", [] { return TextCountFilter(0x80000000u); }, true,
                        false}),
    [](const testing::TestParamInfo<SizedFilterCase>& info) { return info.param.name; });

}  // namespace
