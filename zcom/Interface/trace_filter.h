// CTraceFilter: the categories 0 to 99 of one trace handle, each an enabled
// flag (initially off) and an optional name. Flags are written under the
// collector's filter or table lock and read by trace calls without a lock,
// so they are atomic; a trace call racing with a filter change sees the old
// or the new flag.
#pragma once

#include <atomic>

#include "zcom_string.h"

class CTraceFilter {
  public:
    static constexpr int kCategoryCount = 100;

    CTraceFilter() = default;
    virtual ~CTraceFilter() = default;
    CTraceFilter(const CTraceFilter&) = delete;
    CTraceFilter& operator=(const CTraceFilter&) = delete;

    // The name; an empty text for a number out of range or without a name.
    const char* GetCategoryName(int number) const;
    // False when out of range or already named; else stores a copy.
    bool SetCategoryName(int number, const char* name);
    bool IsNamed(int number) const { return InRange(number) && categories_[number].named; }
    // False when out of range; else sets the flag.
    bool Enable(int number, bool on);
    bool IsEnabled(int number) const {
        return InRange(number) && categories_[number].enabled.load(std::memory_order_relaxed);
    }
    void DisableAll();
    int GetCount() const { return count_; }

  private:
    bool InRange(int number) const { return number >= 0 && number < count_; }

    struct Category {
        std::atomic<bool> enabled{false};
        bool named = false;
        ZcomString name;
    };

    const int count_ = kCategoryCount;
    Category categories_[kCategoryCount];
};
