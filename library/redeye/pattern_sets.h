// The pattern dictionaries of the red-eye pattern tests: sorted arrays of
// short zero-terminated strings, built once by the red-eye object and looked
// up by binary search.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int kPatternSetCount = 10;
// An entry holds at most 33 letters and its terminator.
constexpr size_t kPatternEntryBytes = 34;

using PatternEntry = std::array<char, kPatternEntryBytes>;

struct AE_PatternSet {
    int32_t count = 0;
    std::vector<PatternEntry> entries;  // ascending by unsigned byte comparison
};

// The stored entry lists, set k in kPatternLists[k].
struct PatternList {
    const char* const* entries;
    size_t count;
};
extern const PatternList kPatternLists[kPatternSetCount];

// Copies list k into its set and sorts it (throws std::bad_alloc).
void BuildPatternSets(AE_PatternSet (&sets)[kPatternSetCount]);

// Whether `text` is an entry of the set (binary search, lower bound, then
// equality of the whole string).
bool PatternSetContains(const AE_PatternSet& set, const char* text);
