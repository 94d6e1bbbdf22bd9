// Trace handles and the collector without a kernel: the description tree,
// handles of equal names, filters, the records and their order, the cut of
// long messages, waiting for the viewer and detaching at shutdown. Each test
// uses a collector of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "trace_collector.h"
#include "trace_qvt.h"

namespace {

// Here the containers come straight from the collector rather than off the wire, so their children
// are listed as the collector built them, with no reversal.
std::vector<std::string> Names(const ZcomContainer* c) {
    std::vector<std::string> names;
    if (c == nullptr) return names;
    for (ZcomContainerEntry* e = c->GetFirstChild(); e != nullptr; e = e->GetNext())
        names.push_back(e->GetName());
    return names;
}

// Category numbers described for class/instance, in ascending order.
std::vector<std::string> Described(CTraceCollector& collector, const char* class_instance) {
    ZcomContainer info;
    collector.GetFilterInfo(info);
    ZcomContainer* entry = nullptr;
    info.GetContainerEntry(class_instance, entry);
    std::vector<std::string> names = Names(entry);
    std::sort(names.begin(), names.end());
    return names;
}

// A filter enabling the given category names for class/instance.
void SetFilter(CTraceCollector& collector, const char* class_instance, std::vector<std::string> categories) {
    ZcomContainer filter;
    ZcomContainer handle;
    for (const std::string& name : categories) handle.SetUInt(name.c_str(), 0);
    filter.SetContainer(class_instance, handle);
    collector.SetFilter(filter);
}

// GetTraceData hands a new container to the caller, who owns it; the viewer thread below deletes
// each one.
std::unique_ptr<ZcomContainer> Poll(CTraceCollector& collector) {
    return std::unique_ptr<ZcomContainer>(collector.GetTraceData());
}

// Init with true describes categories 1 to 7, with 1 as Error and 6 as Verbose. A leading slash in
// the path is accepted as well.
TEST(TraceQvt, StandardCategoriesAreDescribed) {
    CTraceCollector collector;
    CTraceQvt trace;
    trace.Init("CExample", "one", true, &collector);
    EXPECT_EQ(Described(collector, "CExample/one"),
              (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}));
    ZcomContainer info;
    collector.GetFilterInfo(info);
    EXPECT_STREQ(info.GetString("/CExample/one/6/Desc"), "Verbose");
    EXPECT_STREQ(info.GetString("/CExample/one/1/Desc"), "Error");
    // Defining names a category but enables nothing.
    for (int n = 0; n < CTraceFilter::kCategoryCount; ++n) EXPECT_FALSE(trace.IsEnabled(n)) << n;
}

// The description of equal names is the union of both handles' categories, yet each handle removes
// only its own. After the first goes, 15 remains; after the second, nothing does. The count of 0
// from reusing info shows that GetFilterInfo replaces its contents rather than adding to them.
TEST(TraceQvt, HandlesOfEqualNamesKeepTheirOwnDescriptions) {
    CTraceCollector collector;
    auto first = std::make_unique<CTraceQvt>();
    auto second = std::make_unique<CTraceQvt>();
    first->Init("CJob", "a", true, &collector);
    second->Init("CJob", "a", false, &collector);
    second->AddCategory(15, "Console");
    EXPECT_EQ(Described(collector, "CJob/a"),
              (std::vector<std::string>{"1", "15", "2", "3", "4", "5", "6", "7"}));
    first.reset();
    EXPECT_EQ(Described(collector, "CJob/a"), (std::vector<std::string>{"15"}));
    ZcomContainer info;
    collector.GetFilterInfo(info);
    EXPECT_STREQ(info.GetString("CJob/a/15/Desc"), "Console");
    second.reset();
    collector.GetFilterInfo(info);
    EXPECT_EQ(info.GetCount(), 0u);
}

// Destroying the later handle of the same names must not take the earlier handle's categories with
// it.
TEST(TraceQvt, DestroyingTheSecondOfEqualNamesLeavesTheFirst) {
    CTraceCollector collector;
    CTraceQvt first;
    first.Init("CJob", "a", true, &collector);
    {
        CTraceQvt second;
        second.Init("CJob", "a", true, &collector);
    }
    EXPECT_EQ(Described(collector, "CJob/a"), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}));
}

// The class entry stays while any instance remains and goes with the last one.
TEST(TraceQvt, LastHandleOfAClassRemovesTheClass) {
    CTraceCollector collector;
    auto one = std::make_unique<CTraceQvt>();
    auto two = std::make_unique<CTraceQvt>();
    one->Init("CWatcher", "one", true, &collector);
    two->Init("CWatcher", "two", true, &collector);
    one.reset();
    ZcomContainer info;
    collector.GetFilterInfo(info);
    ZcomContainer* watcher = nullptr;
    ASSERT_TRUE(info.GetContainerEntry("CWatcher", watcher));
    EXPECT_EQ(Names(watcher), (std::vector<std::string>{"two"}));
    two.reset();
    collector.GetFilterInfo(info);
    EXPECT_EQ(info.Find("CWatcher"), nullptr);
}

// An empty instance name keeps the handle out of the tree. A second Init is ignored, so the name
// stays "x", and a handle with no categories described leaves no class entry at all.
TEST(TraceQvt, HandleWithoutNamesStaysUnregisteredAndSecondInitChangesNothing) {
    CTraceCollector collector;
    CTraceQvt unnamed;
    unnamed.Init("CJob", "", true, &collector);
    CTraceQvt named;
    named.Init("CJob", "x", false, &collector);
    named.Init("CJob", "y", true, &collector);
    EXPECT_STREQ(named.GetInstanceName(), "x");
    EXPECT_EQ(Described(collector, "CJob/x"), std::vector<std::string>{});
    ZcomContainer info;
    collector.GetFilterInfo(info);
    EXPECT_EQ(Names(&info), std::vector<std::string>{});
}

// Paths are built to the length of the names: long names are described,
// filtered and removed like short ones.
TEST(TraceQvt, LongNamesAreDescribedFilteredAndRemoved) {
    CTraceCollector collector;
    // 151 and 120 characters make a path of 151 + 1 + 120 = 272 characters.
    const std::string class_name = "C" + std::string(150, 'c'), instance = std::string(120, 'i');
    const std::string path = class_name + "/" + instance;
    {
        CTraceQvt trace;
        trace.Init(class_name.c_str(), instance.c_str(), true, &collector);
        EXPECT_EQ(Described(collector, path.c_str()).size(), 7u);
        SetFilter(collector, path.c_str(), {"6"});
        EXPECT_TRUE(trace.IsEnabled(TRACE_VERBOSE));
        trace.Printf(TRACE_VERBOSE, "long");
        EXPECT_STREQ(Poll(collector)->GetString("0/ClassDesc"), class_name.c_str());
    }
    ZcomContainer info;
    collector.GetFilterInfo(info);
    EXPECT_EQ(info.GetCount(), 0u);
}

// Both Printf and TraceText are dropped while no filter has been set, even though category 1 is
// described.
TEST(TraceQvt, NothingIsRecordedBeforeTheFirstFilter) {
    CTraceCollector collector;
    CTraceQvt trace;
    trace.Init("CJob", "a", true, &collector);
    trace.Printf(TRACE_ERROR, "error %d", 1);
    trace.TraceText(TRACE_ERROR, "error");
    EXPECT_EQ(Names(Poll(collector).get()), (std::vector<std::string>{"Clock"}));
}

struct FilterRow {
    const char* name;
    const char* path;  // the filter entry's class/instance
    std::vector<std::string> categories;
    std::vector<int> enabled;
};

void PrintTo(const FilterRow& row, std::ostream* os) { *os << row.name; }

class TraceQvtFilter : public testing::TestWithParam<FilterRow> {};

// The loop runs from −1 to kCategoryCount inclusive, so any value outside the range that got
// enabled would show. The first SetFilter enables 2, 3 and 4, and each row's second filter
// replaces it.
TEST_P(TraceQvtFilter, EnablesExactlyTheNamedNumbers) {
    CTraceCollector collector;
    CTraceQvt trace;
    trace.Init("CJob", "a", true, &collector);
    SetFilter(collector, "CJob/a", {"2", "3", "4"});
    SetFilter(collector, GetParam().path, GetParam().categories);
    std::vector<int> enabled;
    for (int n = -1; n <= CTraceFilter::kCategoryCount; ++n) {
        if (trace.IsEnabled(n)) enabled.push_back(n);
    }
    EXPECT_EQ(enabled, GetParam().enabled);
}

// In these rows, a name that is not a number enables category 0, and 99 is enabled while −1 and
// 100 are not. 42 is enabled even though no handle describes it.
INSTANTIATE_TEST_SUITE_P(Rows, TraceQvtFilter,
                         testing::Values(FilterRow{"ErrorAndVerbose", "CJob/a", {"1", "6"}, {1, 6}},
                                         FilterRow{"OtherHandleOnly", "CJob/b", {"1", "6"}, {}},
                                         FilterRow{"NotANumberIsZero", "CJob/a", {"x"}, {0}},
                                         FilterRow{"OutOfRangeIgnored", "CJob/a", {"100", "-1", "99"}, {99}},
                                         FilterRow{"UndefinedNumber", "CJob/a", {"42"}, {42}}),
                         [](const testing::TestParamInfo<FilterRow>& info) { return info.param.name; });

// A filter entry for a handle not yet registered is applied when a handle of those names calls
// Init.
TEST(TraceQvt, FilterSetBeforeRegistrationAppliesToNewHandles) {
    CTraceCollector collector;
    SetFilter(collector, "CJob/late", {"3"});
    CTraceQvt trace;
    trace.Init("CJob", "late", true, &collector);
    EXPECT_TRUE(trace.IsEnabled(TRACE_STATE));
    EXPECT_FALSE(trace.IsEnabled(TRACE_ERROR));
}

// Category 42 is enabled by the filter but has no description, so its record's CategoryDesc is
// empty.
TEST(TraceQvt, ThreeRecordsArriveInQueueOrder) {
    CTraceCollector collector;
    CTraceQvt trace;
    trace.Init("CJob", "a", true, &collector);
    SetFilter(collector, "CJob/a", {"1", "3", "6", "42"});
    uint32_t before = CTraceQvt::GetClock();
    trace.Printf(TRACE_ERROR, "first %d", 1);
    trace.Printf(TRACE_WARNING, "disabled");
    trace.Printf(TRACE_STATE, "second %s", "two");
    trace.Printf(42, "third");
    uint32_t after = CTraceQvt::GetClock();
    std::unique_ptr<ZcomContainer> data = Poll(collector);
    EXPECT_EQ(Names(data.get()), (std::vector<std::string>{"Clock", "2", "1", "0"}));
    ZcomContainer* record = nullptr;
    ASSERT_TRUE(data->GetContainerEntry("0", record));
    EXPECT_EQ(Names(record), (std::vector<std::string>{"ThreadId", "CategoryDesc", "Text", "ClassDesc",
                                                       "InstanceDesc", "Clock"}));
    EXPECT_STREQ(record->GetString("Text"), "first 1");
    EXPECT_STREQ(record->GetString("CategoryDesc"), "Error");
    EXPECT_STREQ(record->GetString("ClassDesc"), "CJob");
    EXPECT_STREQ(record->GetString("InstanceDesc"), "a");
    unsigned int clock = 0;
    ASSERT_TRUE(record->GetUInt("Clock", clock));
    // The clock check uses unsigned differences from before, so it still holds if the 32-bit clock
    // wraps between the reads.
    EXPECT_LE(clock - before, after - before);
    EXPECT_STREQ(data->GetString("1/Text"), "second two");
    EXPECT_STREQ(data->GetString("1/CategoryDesc"), "State");
    EXPECT_STREQ(data->GetString("2/Text"), "third");
    EXPECT_STREQ(data->GetString("2/CategoryDesc"), "");
    EXPECT_EQ(Names(Poll(collector).get()), (std::vector<std::string>{"Clock"}));
}

// The container is stored under Container in the record, which then has no Text entry.
TEST(TraceQvt, ContainerRecordsCarryACopy) {
    CTraceCollector collector;
    CTraceQvt trace;
    trace.Init("CJob", "a", true, &collector);
    SetFilter(collector, "CJob/a", {"5"});
    ZcomContainer settings;
    settings.SetString("Folder", "/in");
    trace.PrintContainer(TRACE_METADATA, settings);
    std::unique_ptr<ZcomContainer> data = Poll(collector);
    EXPECT_STREQ(data->GetString("0/Container/Folder"), "/in");
    EXPECT_EQ(data->Find("0/Text"), nullptr);
}

struct CutRow {
    const char* name;
    size_t length;
    size_t expected_length;
    bool cut;
};

void PrintTo(const CutRow& row, std::ostream* os) { *os << row.name; }

class TraceQvtCut : public testing::TestWithParam<CutRow> {};

// Every hundredth character is a digit (index 1900 holds '9', for example), so a cut taken from
// the wrong place would not match the expected start.
TEST_P(TraceQvtCut, LongMessagesKeepTheirStartAndTheMarker) {
    CTraceCollector collector;
    CTraceQvt trace;
    trace.Init("CJob", "a", true, &collector);
    SetFilter(collector, "CJob/a", {"6"});
    std::string message(GetParam().length, 'x');
    for (size_t i = 0; i < message.size(); i += 100) message[i] = char('0' + i / 100 % 10);
    trace.Printf(TRACE_VERBOSE, "%s", message.c_str());
    std::unique_ptr<ZcomContainer> data = Poll(collector);
    const char* text = data->GetString("0/Text");
    ASSERT_NE(text, nullptr);
    std::string got(text);
    EXPECT_EQ(got.size(), GetParam().expected_length);
    if (GetParam().cut) {
        EXPECT_EQ(got, message.substr(0, CTraceQvt::kKeptLength) + "\nTruncated!!");
    } else {
        EXPECT_EQ(got, message);
    }
}

// With the 12-character marker, 1997 characters pass unchanged, while 1998 are cut to kKeptLength
// plus the marker: 1999, one more than came in. 3000 characters also end at 1999.
INSTANTIATE_TEST_SUITE_P(Rows, TraceQvtCut,
                         testing::Values(CutRow{"Below", 1997, 1997, false},
                                         CutRow{"AtLimit", 1998, 1999, true},
                                         CutRow{"Longer", 3000, 1999, true}),
                         [](const testing::TestParamInfo<CutRow>& info) { return info.param.name; });

// The clock counts hundredths of seconds since 1970, kept in 32 bits. Adding 200 in unsigned
// arithmetic maps a difference of −200 to +200 hundredths (2 s either way) onto 0 to 400, and
// stays right across wrap-around.
TEST(TraceQvt, ClockIsHundredthsSince1970) {
    uint32_t clock = CTraceQvt::GetClock();
    uint64_t now = uint64_t(std::time(nullptr)) * 100;
    EXPECT_LE(uint32_t(uint32_t(now) - clock + 200), 400u);
}

// With no viewer polling, the wait gives up and returns false after its 200 ms.
TEST(TraceQvt, WaitForConsumerWithoutViewerGivesUp) {
    CTraceCollector collector;
    EXPECT_FALSE(collector.WaitForConsumer(200));
}

// The viewer polls every 20 ms for up to 250 polls, about the waiter's 5000 ms, deleting each
// container it gets. done ends the polls once the wait has returned.
TEST(TraceQvt, WaitForConsumerEndsWhenTheViewerPolls) {
    CTraceCollector collector;
    std::atomic<bool> done{false};
    std::thread viewer([&collector, &done] {
        for (int i = 0; i < 250 && !done; ++i) {
            delete collector.GetTraceData();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    EXPECT_TRUE(collector.WaitForConsumer(5000));
    done = true;
    viewer.join();
}

// After Shutdown, the handle's Printf is no longer recorded even though its filter enabled Error,
// and a poll still answers with only Clock.
TEST(TraceQvt, ShutdownDetachesHandles) {
    CTraceCollector collector;
    CTraceQvt trace;
    trace.Init("CJob", "a", true, &collector);
    SetFilter(collector, "CJob/a", {"1"});
    EXPECT_FALSE(collector.Shutdown());
    trace.Printf(TRACE_ERROR, "after shutdown");
    EXPECT_EQ(Names(Poll(collector).get()), (std::vector<std::string>{"Clock"}));
}

}  // namespace
