// CTraceFilter: range-checked category flags and names of one trace handle.
#include "trace_filter.h"

const char* CTraceFilter::GetCategoryName(int number) const {
    // A number out of range gives an empty name instead of an error.
    return InRange(number) ? categories_[number].name.GetText() : "";
}

bool CTraceFilter::SetCategoryName(int number, const char* name) {
    // Each number can be named once; a second call fails, which makes DescribeCategory drop the
    // repeated description.
    if (!InRange(number) || categories_[number].named) return false;
    categories_[number].name = name;
    categories_[number].named = true;
    return true;
}

bool CTraceFilter::Enable(int number, bool on) {
    if (!InRange(number)) return false;
    // A relaxed store: only the flag itself changes, with no ordering against other data.
    categories_[number].enabled.store(on, std::memory_order_relaxed);
    return true;
}

void CTraceFilter::DisableAll() {
    for (int i = 0; i < count_; ++i) categories_[i].enabled.store(false, std::memory_order_relaxed);
}
