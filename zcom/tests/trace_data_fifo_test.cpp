// CTraceDataFiFo: names and order of queued records, the bound with
// dropping and its lost-records notice, and waiting without dropping.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "trace_data_fifo.h"

namespace {

ZcomContainer* RecordWithClock(unsigned int clock, const char* text) {
    auto* record = new ZcomContainer;
    record->SetUInt("Clock", clock);
    record->SetString("Text", text);
    return record;
}

std::vector<std::string> Names(const ZcomContainer& c) {
    std::vector<std::string> names;
    for (ZcomContainerEntry* e = c.GetFirstChild(); e != nullptr; e = e->GetNext())
        names.push_back(e->GetName());
    return names;
}

TEST(TraceDataFiFo, RecordsAreNamedInQueueOrderAndListedNewestFirst) {
    CTraceDataFiFo fifo;
    fifo.Push(RecordWithClock(1, "a"), 500, true);
    fifo.Push(RecordWithClock(2, "b"), 500, true);
    fifo.Push(RecordWithClock(3, "c"), 500, true);
    std::unique_ptr<ZcomContainer> all(fifo.TakeAll());
    EXPECT_EQ(Names(*all), (std::vector<std::string>{"2", "1", "0"}));
    EXPECT_STREQ(all->GetString("0/Text"), "a");
    std::unique_ptr<ZcomContainer> none(fifo.TakeAll());
    EXPECT_EQ(none->GetCount(), 0u);
}

// 600 records into a queue of 500 without a poll keep the first 501; after
// the poll the next record is preceded by the notice of the 99 lost ones,
// carrying that record's clock.
TEST(TraceDataFiFo, BurstBeyondLimitIsCountedAndReportedOnce) {
    CTraceDataFiFo fifo;
    for (unsigned i = 0; i < 600; ++i) fifo.Push(RecordWithClock(i, "burst"), 500, true);
    EXPECT_EQ(fifo.GetLost(), 99);
    std::unique_ptr<ZcomContainer> first(fifo.TakeAll());
    ASSERT_EQ(first->GetCount(), 501u);
    unsigned int clock = 0;
    EXPECT_TRUE(first->GetUInt("500/Clock", clock));
    EXPECT_EQ(clock, 500u);

    fifo.Push(RecordWithClock(777, "next"), 500, true);
    fifo.Push(RecordWithClock(778, "after"), 500, true);
    std::unique_ptr<ZcomContainer> second(fifo.TakeAll());
    EXPECT_EQ(Names(*second), (std::vector<std::string>{"2", "1", "0"}));
    ZcomContainer* notice = nullptr;
    ASSERT_TRUE(second->GetContainerEntry("0", notice));
    EXPECT_EQ(Names(*notice),
              (std::vector<std::string>{"CategoryDesc", "Text", "ClassDesc", "InstanceDesc", "Clock"}));
    EXPECT_STREQ(notice->GetString("Text"), "99 Trace messages lost");
    EXPECT_STREQ(notice->GetString("ClassDesc"), "CTraceDataFifo");
    EXPECT_STREQ(notice->GetString("InstanceDesc"), "1");
    EXPECT_STREQ(notice->GetString("CategoryDesc"), "Error");
    EXPECT_TRUE(notice->GetUInt("Clock", clock));
    EXPECT_EQ(clock, 777u);
    EXPECT_STREQ(second->GetString("1/Text"), "next");
    EXPECT_STREQ(second->GetString("2/Text"), "after");
    EXPECT_EQ(fifo.GetLost(), 0);
}

// A full queue without dropping holds the tracing thread until the reader
// has taken the records; nothing is lost and no notice is made.
TEST(TraceDataFiFo, WithoutDropTheTracingThreadWaitsForTheReader) {
    CTraceDataFiFo fifo;
    fifo.Push(RecordWithClock(1, "first"), 0, false);
    std::thread tracer([&fifo] { fifo.Push(RecordWithClock(2, "second"), 0, false); });
    std::unique_ptr<ZcomContainer> first(fifo.TakeAll());
    tracer.join();
    std::unique_ptr<ZcomContainer> second(fifo.TakeAll());
    EXPECT_EQ(Names(*first), (std::vector<std::string>{"0"}));
    EXPECT_STREQ(first->GetString("0/Text"), "first");
    EXPECT_EQ(Names(*second), (std::vector<std::string>{"0"}));
    EXPECT_STREQ(second->GetString("0/Text"), "second");
    EXPECT_EQ(fifo.GetLost(), 0);
}

}  // namespace
