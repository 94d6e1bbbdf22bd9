// CTraceQvt: the trace handle of one object. A component creates one, calls
// Init with its class and instance name (usually with the standard
// categories) and traces with Printf. Every category is off until the
// viewer's filter enables it, and a disabled category costs one flag test:
// nothing is formatted or allocated.
//
// A trace record is a container with, in this order of addition, "Clock"
// (hundredths of a second since 1970 UTC, modulo 2^32), "InstanceDesc",
// "ClassDesc", "Text" (or "Container", a copy of the caller's container),
// "CategoryDesc" (the category's name or an empty text) and "ThreadId".
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "trace_filter.h"
#include "zcom_container.h"
#include "zcom_string.h"

class CTraceCollector;

// The standard categories, defined by Init on request.
enum CTraceCategory : int {
    TRACE_ERROR = 1,
    TRACE_WARNING = 2,
    TRACE_STATE = 3,
    TRACE_INTERFACE = 4,
    TRACE_METADATA = 5,
    TRACE_VERBOSE = 6,
    TRACE_TIMING = 7,
};

class CTraceQvt {
  public:
    // Formatted messages are cut to their first kKeptLength characters
    // followed by kCutMarker when they reach kCutFrom characters.
    static constexpr int kFormatRoom = 2000;
    static constexpr int kCutFrom = 1998;
    static constexpr int kKeptLength = 1987;
    static constexpr const char* kCutMarker = "\nTruncated!!";

    CTraceQvt();
    // When linked, removes the handle and its descriptions from the
    // collector (descriptions other live handles of the same names define
    // stay).
    virtual ~CTraceQvt();
    CTraceQvt(const CTraceQvt&) = delete;
    CTraceQvt& operator=(const CTraceQvt&) = delete;

    // Links the handle to the collector (null: the process-wide one) and,
    // when both names are given and the handle has none yet, registers it
    // and, with `standard`, defines categories 1 "Error" to 7 "Timing".
    void Init(const char* class_name, const char* instance_name, bool standard,
              CTraceCollector* collector = nullptr);
    // DefineCategory when the handle is named and linked and name is not
    // empty.
    void AddCategory(int number, const char* name);
    // Names the category (once) and publishes the name in the collector's
    // description tree; does not enable it.
    void DefineCategory(int number, const char* name);
    bool IsEnabled(int number) const { return filter_->IsEnabled(number); }
    // Switches every category off, then enables the numbers named by the
    // entry's children (base-10; a name that is no number enables 0).
    void ApplyFilter(const ZcomContainer* entry);

    void Printf(int category, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void TraceText(int category, const char* text);
    void PrintContainer(int category, const ZcomContainer& container);

    // Hundredths of a second since 1970-01-01 00:00 UTC, modulo 2^32.
    static uint32_t GetClock();

    const char* GetClassName() const { return class_name_; }
    const char* GetInstanceName() const { return instance_name_; }
    const CTraceFilter& GetFilter() const { return *filter_; }
    bool IsNamed() const { return named_; }

  private:
    friend class CTraceCollector;

    // Detached by the collector's shutdown: traces nothing from then on.
    void Detach() { collector_.store(nullptr); }
    // Builds and queues one record; `fill` adds "Text" or "Container".
    template <typename Fill>
    void Record(int category, Fill fill);

    ZcomString class_name_;
    ZcomString instance_name_;
    bool named_ = false;
    std::atomic<CTraceCollector*> collector_{nullptr};
    std::unique_ptr<CTraceFilter> filter_;
};
