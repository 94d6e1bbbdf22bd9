// CTraceQvt: a component's trace handle. A trace call first tests its
// category's flag; only an enabled category formats (into a buffer on the
// stack, outside any lock), builds the record and queues it.
#include "trace_qvt.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "trace_collector.h"
#include "zcom_thread.h"

namespace {

// Init defines these in order as categories TRACE_ERROR, TRACE_ERROR + 1 and so on, so a name's
// position in this array fixes its category number.
const char* const kStandardNames[] = {"Error",    "Warning", "State", "Interface",
                                      "Metadata", "Verbose", "Timing"};

}  // namespace

CTraceQvt::CTraceQvt() : filter_(new CTraceFilter) {}

// Only a handle that Init named was registered with its collector, so only such a handle
// unregisters, under the same class and instance names.
CTraceQvt::~CTraceQvt() {
    CTraceCollector* collector = collector_.load();
    if (collector != nullptr && named_) collector->Unregister(class_name_, instance_name_, this);
}

void CTraceQvt::Init(const char* class_name, const char* instance_name, bool standard,
                     CTraceCollector* collector) {
    // A null collector falls back to CTraceCollector::GetInstance(); this happens even on a
    // repeated call, which then returns on the next line without storing it.
    if (collector == nullptr) collector = CTraceCollector::GetInstance();
    if (named_) return;
    // The collector is stored before the names are checked, so a handle with a null or empty name
    // still has a collector for Record, but it is never registered and never gets categories
    // defined.
    collector_.store(collector);
    if (collector == nullptr || class_name == nullptr || instance_name == nullptr || class_name[0] == '\0' ||
        instance_name[0] == '\0') {
        return;
    }
    class_name_ = class_name;
    instance_name_ = instance_name;
    named_ = true;
    collector->Register(this);
    if (!standard) return;
    // The count comes from the array size, so the loop covers each standard name exactly once.
    for (int i = 0; i < int(sizeof kStandardNames / sizeof kStandardNames[0]); ++i) {
        DefineCategory(TRACE_ERROR + i, kStandardNames[i]);
    }
}

// Categories can be added only after Init has named the handle and stored a collector, and only
// with a non-empty name.
void CTraceQvt::AddCategory(int number, const char* name) {
    if (named_ && collector_.load() != nullptr && name != nullptr && name[0] != '\0')
        DefineCategory(number, name);
}

void CTraceQvt::DefineCategory(int number, const char* name) {
    CTraceCollector* collector = collector_.load();
    // A number outside [0, GetCount()) is ignored, and so is one that is already named, so the
    // first name given to a category stays.
    if (collector == nullptr || !named_ || number < 0 || number >= filter_->GetCount() ||
        filter_->IsNamed(number)) {
        return;
    }
    auto* description = new ZcomContainer;
    description->SetString("Desc", name);
    ZcomString path;
    // Example: class "Cam", instance "front" and number 2 give the path "/Cam/front/2".
    path.Format("/%s/%s/%d", class_name_.GetText(), instance_name_.GetText(), number);
    collector->DescribeCategory(*filter_, number, name, path, description);
}

void CTraceQvt::ApplyFilter(const ZcomContainer* entry) {
    // Every category is switched off first, so the entry given replaces the whole filter and a
    // null entry leaves nothing enabled.
    filter_->DisableAll();
    if (entry == nullptr) return;
    for (const ZcomContainerEntry* e = entry->GetFirstChild(); e != nullptr; e = e->GetNext()) {
        long number = std::strtol(e->GetName(), nullptr, 10);
        // Only a child whose name parses to a number inside the filter's range enables a category;
        // any other child is skipped.
        if (number >= 0 && number < filter_->GetCount()) filter_->Enable(int(number), true);
    }
}

// Hundredths of a second since the epoch, wrapped to 32 bits. Example: ms = 12345 gives 12 * 100 +
// 345 / 10 = 1234.
uint32_t CTraceQvt::GetClock() {
    using namespace std::chrono;
    int64_t ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    int64_t seconds = ms / 1000;
    return uint32_t(uint64_t(seconds) * 100u + uint64_t(ms % 1000) / 10u);
}

// The fields are set in this order: Clock, InstanceDesc and ClassDesc, then whatever fill adds,
// then CategoryDesc and ThreadId, after which the record goes to the collector.
template <typename Fill>
void CTraceQvt::Record(int category, Fill fill) {
    CTraceCollector* collector = collector_.load();
    if (collector == nullptr) return;
    auto* record = new ZcomContainer;
    record->SetUInt("Clock", GetClock());
    record->SetString("InstanceDesc", instance_name_);
    record->SetString("ClassDesc", class_name_);
    fill(*record);
    record->SetString("CategoryDesc", filter_->GetCategoryName(category));
    record->SetUInt("ThreadId", uint32_t(ZcomThread::GetCurrentThreadId()));
    collector->Add(record);
}

void CTraceQvt::Printf(int category, const char* format, ...) {
    // The enabled test comes before any formatting, so a disabled category costs no vsnprintf call
    // and no allocation.
    if (!IsEnabled(category) || collector_.load() == nullptr) return;
    char text[kFormatRoom];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text, sizeof text, format != nullptr ? format : "", args);
    va_end(args);
    // vsnprintf returns a negative value on an encoding failure; the record then carries an empty
    // text.
    if (n < 0) text[0] = '\0';
    // n is the length the full text would have had. At kCutFrom or more, the text from kKeptLength
    // onward is replaced by kCutMarker and ended there.
    if (n >= kCutFrom) {
        std::memcpy(text + kKeptLength, kCutMarker, std::strlen(kCutMarker));
        text[kKeptLength + std::strlen(kCutMarker)] = '\0';
    }
    Record(category, [&](ZcomContainer& record) { record.SetString("Text", text); });
}

void CTraceQvt::TraceText(int category, const char* text) {
    if (!IsEnabled(category) || collector_.load() == nullptr) return;
    Record(category, [&](ZcomContainer& record) { record.SetString("Text", text); });
}

void CTraceQvt::PrintContainer(int category, const ZcomContainer& container) {
    if (!IsEnabled(category) || collector_.load() == nullptr) return;
    Record(category, [&](ZcomContainer& record) { record.SetContainer("Container", container); });
}
