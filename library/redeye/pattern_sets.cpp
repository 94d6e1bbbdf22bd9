/*
 * Copies each stored list into fixed-size, zero-terminated entries, sorts them by byte order, and
 * answers membership by binary search. BuildPatternSets must run before PatternSetContains,
 * because the search relies on the sorted order and on count.
 */
#include "redeye/pattern_sets.h"

#include <algorithm>
#include <cstring>

namespace {

// strcmp compares as unsigned bytes.
bool EntryLess(const PatternEntry& a, const PatternEntry& b) { return std::strcmp(a.data(), b.data()) < 0; }

}  // namespace

void BuildPatternSets(AE_PatternSet (&sets)[kPatternSetCount]) {
    for (int k = 0; k < kPatternSetCount; ++k) {
        AE_PatternSet& set = sets[k];
        const PatternList& list = kPatternLists[k];
        set.entries.clear();
        set.entries.reserve(list.count);
        for (size_t i = 0; i < list.count; ++i) {
            PatternEntry e{};
            // e starts zeroed and at most 33 bytes are copied, so the last byte always stays a
            // terminator.
            std::strncpy(e.data(), list.entries[i], kPatternEntryBytes - 1);
            set.entries.push_back(e);
        }
        std::sort(set.entries.begin(), set.entries.end(), EntryLess);
        set.count = static_cast<int32_t>(set.entries.size());
    }
}

bool PatternSetContains(const AE_PatternSet& set, const char* text) {
    if (text == nullptr) return false;
    // Only the first count entries are searched. An empty set gives begin == end and answers
    // false.
    const auto end = set.entries.begin() + set.count;
    const auto it =
        std::lower_bound(set.entries.begin(), end, text,
                         [](const PatternEntry& e, const char* t) { return std::strcmp(e.data(), t) < 0; });
    return it != end && std::strcmp(it->data(), text) == 0;
}
