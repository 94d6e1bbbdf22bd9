// The entries of the ten pattern dictionaries of the red-eye pattern tests,
// in ascending byte order: sets 0 to 4 serve candidates of the second
// candidate pass, sets 5 to 9 those of the first; within a group the roles
// are first-family profiles, second-family profiles, the two counted
// families, and the turn strings.
#include "redeye/pattern_sets.h"

namespace {

// Set 0 holds the first-family profiles for second-pass candidates, spelled from a, b and c. A
// lookup matches whole strings only, so "abc" does not match "abcb". Listing order does not matter
// to lookups, because BuildPatternSets sorts each copy. No entry may exceed 33 letters, or the
// copy is cut short and no longer matches its text.
const char* const kSet0[] = {
    "abab",       "ababcb",    "ababcba",    "ababcbab",    "ababcbc",      "ababcbcb",   "ababcbcba",
    "ababcbcbab", "abc",       "abcb",       "abcba",       "abcbab",       "abcbabab",   "abcbabc",
    "abcbabcb",   "abcbabcba", "abcbabcbab", "abcbabcbc",   "abcbc",        "abcbcb",     "abcbcba",
    "abcbcbab",   "abcbcbabc", "abcbcbc",    "abcbcbcb",    "bab",          "babab",      "bababcb",
    "bababcbab",  "bababcbc",  "babacbab",   "babc",        "babcab",       "babcabcb",   "babcb",
    "babcbab",    "babcbabc",  "babcbabcb",  "babcbabcbab", "babcbabcbabc", "babcbabcbc", "babcbacb",
    "babcbc",     "babcbcb",   "babcbcbab",  "babcbcbabc",  "babcbcbc",     "babcbcbcb",  "bacbc",
    "bc",         "bcabcb",    "bcb",        "bcbababc",    "bcbabc",       "bcbabcb",    "bcbabcbabc",
    "bcbabcbc",   "bcbc",      "bcbcb",      "bcbcbabc",    "bcbcbc",       "cbabc",      "cbabcbabcbc",
};

// Set 1 holds the second-family profiles for second-pass candidates. Single letters such as "b"
// are valid entries and match only a one-letter text.
const char* const kSet1[] = {
    "ab",         "aba",          "abab",       "ababa",     "ababab",     "abababc",    "abababcb",
    "abababcbc",  "ababc",        "ababcb",     "ababcba",   "ababcbab",   "ababcbaba",  "ababcbabab",
    "ababcbabc",  "ababcbabcb",   "ababcbc",    "ababcbcb",  "abc",        "abcb",       "abcba",
    "abcbab",     "abcbabab",     "abcbababab", "abcbababc", "abcbababcb", "abcbabc",    "abcbabcb",
    "abcbabcbab", "abcbabcbabcb", "abcbc",      "abcbcb",    "abcbcba",    "abcbcbab",   "abcbcbc",
    "b",          "bab",          "babab",      "bababab",   "babababc",   "babababcb",  "bababc",
    "bababcb",    "bababcbab",    "bababcbabc", "bababcbc",  "bababcbcb",  "babacb",     "babc",
    "babcab",     "babcabc",      "babcb",      "babcbab",   "babcbababc", "babcbabc",   "babcbabcb",
    "babcbabcbc", "babcbc",       "babcbcb",    "babcbcbab", "babcbcbc",   "bacb",       "bacbabc",
    "bc",         "bcb",          "bcbababc",   "bcbabc",    "bcbabcb",    "bcbabcbabc", "bcbabcbabcb",
    "bcbabcbc",   "bcbabcbcb",    "bcbc",       "bcbcb",     "bcbcbababc", "bcbcbabc",   "bcbcbabcbc",
    "bcbcbc",     "bcbcbcbabc",   "cbabababc",  "cbababc",   "cbababcbc",  "cbabc",      "cbabcbabc",
    "cbabcbc",    "cbabcbcbc",    "cbc",        "cbcbc",     "cbcbcbc",
};

// Set 2 is the first of the two counted families for second-pass candidates. Membership is tested
// separately from set 0, so an entry listed in both matches in both.
const char* const kSet2[] = {
    "ababcb",    "ababcba",   "ababcbab",    "ababcbcb",     "ababcbcba",   "ababcbcbab", "abc",
    "abcb",      "abcba",     "abcbab",      "abcbabab",     "abcbabcb",    "abcbabcba",  "abcbabcbab",
    "abcbabcbc", "abcbc",     "abcbcb",      "abcbcba",      "abcbcbab",    "abcbcbabc",  "abcbcbc",
    "bababcb",   "bababcbab", "bababcbc",    "babcab",       "babcabcb",    "babcb",      "babcbab",
    "babcbabc",  "babcbabcb", "babcbabcbab", "babcbabcbabc", "babcbabcbc",  "babcbacb",   "babcbc",
    "babcbcb",   "babcbcbab", "babcbcbabc",  "babcbcbc",     "babcbcbcb",   "bacbc",      "bc",
    "bcabcb",    "bcb",       "bcbababc",    "bcbabc",       "bcbabcb",     "bcbabcbabc", "bcbc",
    "bcbcb",     "bcbcbabc",  "bcbcbc",      "cbabc",        "cbabcbabcbc",
};

// Set 3 is the second counted family for second-pass candidates.
const char* const kSet3[] = {
    "aba",        "abab",      "ababa",        "ababab",     "abababc",    "abababcb",    "abababcbc",
    "ababc",      "ababcb",    "ababcba",      "ababcbab",   "ababcbaba",  "ababcbabab",  "ababcbabc",
    "ababcbabcb", "ababcbc",   "ababcbcb",     "abcba",      "abcbab",     "abcbababab",  "abcbababc",
    "abcbababcb", "abcbabc",   "abcbabcbabcb", "abcbc",      "abcbcb",     "abcbcbab",    "abcbcbc",
    "b",          "bab",       "babab",        "bababab",    "babababc",   "babababcb",   "bababc",
    "bababcb",    "bababcbab", "bababcbabc",   "bababcbc",   "bababcbcb",  "babacb",      "babcab",
    "babcabc",    "babcb",     "babcbab",      "babcbababc", "babcbabc",   "babcbabcb",   "babcbabcbc",
    "babcbc",     "babcbcb",   "babcbcbab",    "babcbcbc",   "bacb",       "bacbabc",     "bc",
    "bcb",        "bcbababc",  "bcbabc",       "bcbabcb",    "bcbabcbabc", "bcbabcbabcb", "bcbabcbc",
    "bcbabcbcb",  "bcbc",      "bcbcb",        "bcbcbababc", "bcbcbabc",   "bcbcbabcbc",  "bcbcbc",
    "bcbcbcbabc", "cbabababc", "cbababc",      "cbababcbc",  "cbabc",      "cbabcbabc",   "cbabcbc",
    "cbabcbcbc",  "cbc",       "cbcbc",        "cbcbcbc",
};

// Set 4 holds the turn strings for second-pass candidates, spelled from L and R. Their letters
// sort with L before R, so in the sorted copy every string starting with L precedes every string
// starting with R.
const char* const kSet4[] = {
    "LLLLLLLLLLRR", "LLLLLLLLLRLL", "LLLLLLLLRRRR", "LLLLLLLRRLRR", "LLLLLLLRRRRL", "LLLLLLLRRRRR",
    "LLLLLLRLLLLL", "LLLLLLRRRLLL", "LLLLLLRRRLRR", "LLLLLLRRRRRL", "LLLLLLRRRRRR", "LLLLLRRRLLRR",
    "LLLLLRRRLRRL", "LLLLLRRRLRRR", "LLLLLRRRRLLL", "LLLLLRRRRLLR", "LLLLLRRRRRLL", "LLLLLRRRRRLR",
    "LLLLLRRRRRRL", "LLLLLRRRRRRR", "LLLLRLLLRRRR", "LLLLRLLRRRRR", "LLLLRLRRRRRR", "LLLLRRRLLLLL",
    "LLLLRRRRLLLL", "LLLLRRRRRRLL", "LLLLRRRRRRRL", "LLLLRRRRRRRR", "LLLRLLLRRRRR", "LLLRLLRRRRRR",
    "LLLRLRRRRRRR", "LLLRRLLRRRRR", "LLLRRLRRRRRR", "LLLRRRLLLLLL", "LLLRRRLLLLRR", "LLLRRRLLRLLR",
    "LLLRRRLRRRLL", "LLLRRRLRRRRR", "LLLRRRRLLLLL", "LLLRRRRLLRRR", "LLLRRRRRRLLL", "LLLRRRRRRLLR",
    "LLLRRRRRRLRR", "LLLRRRRRRRLL", "LLLRRRRRRRLR", "LLLRRRRRRRRL", "LLLRRRRRRRRR", "LLRLLLLLRRRR",
    "LLRLLRRLRLRL", "LLRLLRRRRRRR", "LLRLRRRRRLLL", "LLRLRRRRRRRL", "LLRRLLLRRRRR", "LLRRLRRLRRRR",
    "LLRRLRRRLLRR", "LLRRRLLLRLLR", "LLRRRLLLRRRR", "LLRRRLRRRRRR", "LLRRRRLLLRLL", "LLRRRRLRRRRR",
    "LLRRRRRLLRRR", "LLRRRRRLRRRL", "LLRRRRRLRRRR", "LLRRRRRRLLLL", "LLRRRRRRLLRR", "LLRRRRRRLRRR",
    "LLRRRRRRRLLL", "LLRRRRRRRLRR", "LLRRRRRRRRLL", "LLRRRRRRRRLR", "LLRRRRRRRRRL", "LLRRRRRRRRRR",
    "LRLLLLLLRRRR", "LRLLLLLRRLRR", "LRLLLLLRRRRR", "LRLLLLRRRRLL", "LRLLLLRRRRRR", "LRLLLRLRRRRR",
    "LRLLLRRRLLLL", "LRLLLRRRRLRL", "LRLLLRRRRRRR", "LRLLRLLRRRRR", "LRLLRRRRRRRR", "LRLRLLLLLRRR",
    "LRLRRRRRLRRR", "LRLRRRRRRRRR", "LRRLLLRLLLLL", "LRRLLLRRRRRR", "LRRLLRLRRRRR", "LRRLLRRRRRLL",
    "LRRLLRRRRRRR", "LRRLRLLLRRRR", "LRRLRRRRRRRL", "LRRLRRRRRRRR", "LRRRLLLRRRRR", "LRRRLRRLRRLR",
    "LRRRLRRRRLLL", "LRRRLRRRRRRL", "LRRRRLLLLRRR", "LRRRRLLLRRRR", "LRRRRLLRRRRR", "LRRRRRLLLRRR",
    "LRRRRRLRRRRR", "LRRRRRRLLLLR", "LRRRRRRLLRLL", "LRRRRRRLLRRR", "LRRRRRRLRRRR", "LRRRRRRRLLLL",
    "LRRRRRRRLLLR", "LRRRRRRRLRRL", "LRRRRRRRLRRR", "LRRRRRRRRLLL", "LRRRRRRRRRLL", "LRRRRRRRRRRL",
    "LRRRRRRRRRRR", "RLLLLLLLLLRR", "RLLLLLLLLRRR", "RLLLLLLLRRRR", "RLLLLLLRRRRR", "RLLLLLRRRRRR",
    "RLLLLRRRRRLR", "RLLLLRRRRRRL", "RLLLLRRRRRRR", "RLLLRLRRRRRR", "RLLLRRLRRLLL", "RLLLRRRRRRLL",
    "RLLLRRRRRRRL", "RLLLRRRRRRRR", "RLLRLRRRRRRR", "RLLRRRRRLRRL", "RLLRRRRRRLLL", "RLLRRRRRRLRR",
    "RLLRRRRRRRLL", "RLLRRRRRRRRL", "RLLRRRRRRRRR", "RLRLLLLLLLRL", "RLRRLLLLRRRR", "RLRRLLLRRLRR",
    "RLRRLLRLLLLL", "RLRRRRLLRRRR", "RLRRRRLRRRRR", "RLRRRRRLLLLL", "RLRRRRRRLLLL", "RLRRRRRRLLLR",
    "RLRRRRRRLLRR", "RLRRRRRRRLLL", "RLRRRRRRRRLL", "RLRRRRRRRRLR", "RLRRRRRRRRRL", "RLRRRRRRRRRR",
    "RRLLLLLLLLRR", "RRLLLLLLRRRR", "RRLLLLLRRRRR", "RRLLLLRRLLLR", "RRLLLLRRLRRR", "RRLLLLRRRRRR",
    "RRLLLRLLLLRL", "RRLLLRRRRLRR", "RRLLLRRRRRLL", "RRLLLRRRRRRL", "RRLLLRRRRRRR", "RRLLRLRRRRRR",
    "RRLLRRLRRRRR", "RRLLRRRRRLLL", "RRLLRRRRRLRR", "RRLLRRRRRRRL", "RRLLRRRRRRRR", "RRLRLLLLLRRR",
    "RRLRLLLLRRRR", "RRLRLRRRRRLL", "RRLRRLLRRRRR", "RRLRRRLLRRRR", "RRLRRRRLLRRR", "RRLRRRRRLLLL",
    "RRLRRRRRLLLR", "RRLRRRRRRLLL", "RRLRRRRRRRLL", "RRLRRRRRRRRL", "RRLRRRRRRRRR", "RRRLLLLLLRRR",
    "RRRLLLLLRLLL", "RRRLLLLLRRRR", "RRRLLLRRLLRR", "RRRLLLRRRRLR", "RRRLLLRRRRRR", "RRRLLRLLRLLR",
    "RRRLRRLLLLLL", "RRRLRRLRLRRR", "RRRLRRLRRRRR", "RRRLRRRRRRLL", "RRRLRRRRRRRL", "RRRLRRRRRRRR",
    "RRRRLLLLLRRR", "RRRRLLLLRRRR", "RRRRLLLRRRRR", "RRRRLLRRRRRR", "RRRRLRRRRRLL", "RRRRLRRRRRRR",
    "RRRRRLLRRRLR", "RRRRRLRLLRRR", "RRRRRLRRRLRR", "RRRRRLRRRRRR", "RRRRRRLLLRRR", "RRRRRRLLRRRR",
    "RRRRRRLRRRRR", "RRRRRRRLLLLR", "RRRRRRRLLRRR", "RRRRRRRLRRRR", "RRRRRRRRLLLL", "RRRRRRRRLLRL",
    "RRRRRRRRLLRR", "RRRRRRRRLRRR", "RRRRRRRRRLLL", "RRRRRRRRRLLR", "RRRRRRRRRLRR", "RRRRRRRRRRLL",
    "RRRRRRRRRRLR", "RRRRRRRRRRRL", "RRRRRRRRRRRR",
};

// Set 5 holds the first-family profiles for first-pass candidates. It is kept independent of set
// 0, so changing one pass's dictionary leaves the other pass unchanged.
const char* const kSet5[] = {
    "ab",         "aba",       "abab",     "ababa",     "ababcb",     "ababcba",   "ababcbab", "ababcbc",
    "ababcbcba",  "abc",       "abcb",     "abcba",     "abcbab",     "abcbabc",   "abcbabcb", "abcbabcba",
    "abcbabcbab", "abcbc",     "abcbcb",   "abcbcba",   "abcbcbab",   "abcbcbabc", "abcbcbc",  "b",
    "bab",        "babab",     "bababcb",  "bababcbab", "bababcbc",   "bababcbcb", "babacbab", "babc",
    "babcb",      "babcbab",   "babcbabc", "babcbabcb", "babcbabcbc", "babcbc",    "babcbcb",  "babcbcbab",
    "babcbcbc",   "babcbcbcb", "bacb",     "bc",        "bcb",        "bcbabc",    "bcbabcb",  "bcbabcbc",
    "bcbc",       "bcbcb",     "bcbcbabc", "bcbcbc",    "bcbcbcb",    "cbabcbc",   "cbcbc",
};

// Set 6 holds the second-family profiles for first-pass candidates.
const char* const kSet6[] = {
    "ab",         "aba",          "abab",        "ababa",     "ababab",     "abababc",    "abababcb",
    "abababcbab", "ababc",        "ababcb",      "ababcba",   "ababcbab",   "ababcbaba",  "ababcbabab",
    "ababcbabc",  "ababcbabcb",   "ababcbabcba", "ababcbc",   "ababcbcb",   "abacbabcb",  "abc",
    "abcb",       "abcba",        "abcbab",      "abcbabab",  "abcbababcb", "abcbabc",    "abcbabcb",
    "abcbabcba",  "abcbabcbabcb", "abcbc",       "abcbcb",    "abcbcba",    "abcbcbab",   "abcbcbabc",
    "abcbcbc",    "abcbcbcb",     "acb",         "b",         "bab",        "babab",      "bababab",
    "babababc",   "babababcb",    "bababc",      "bababcb",   "bababcbab",  "bababcbabc", "bababcbc",
    "bababcbcb",  "babc",         "babcab",      "babcb",     "babcbab",    "babcbababc", "babcbabc",
    "babcbabcb",  "babcbabcbc",   "babcbc",      "babcbcb",   "babcbcbab",  "babcbcbc",   "bacb",
    "bc",         "bcabc",        "bcb",         "bcbababc",  "bcbababcb",  "bcbabc",     "bcbabcb",
    "bcbabcbabc", "bcbabcbabcb",  "bcbabcbc",    "bcbabcbcb", "bcbc",       "bcbcb",      "bcbcbabc",
    "bcbcbc",     "bcbcbcb",      "cbababc",     "cbabc",     "cbabcabc",   "cbabcbabc",  "cbabcbc",
    "cbc",        "cbcbc",
};

// Set 7 is the first counted family for first-pass candidates.
const char* const kSet7[] = {
    "ab",       "aba",       "abab",       "ababcb",    "ababcba",   "ababcbab",  "ababcbc",   "ababcbcba",
    "abc",      "abcb",      "abcba",      "abcbab",    "abcbabc",   "abcbabcb",  "abcbabcba", "abcbabcbab",
    "abcbc",    "abcbcb",    "abcbcba",    "abcbcbab",  "abcbcbabc", "abcbcbc",   "b",         "bab",
    "bababcb",  "bababcbab", "bababcbc",   "bababcbcb", "babacbab",  "babc",      "babcb",     "babcbab",
    "babcbabc", "babcbabcb", "babcbabcbc", "babcbc",    "babcbcb",   "babcbcbab", "babcbcbc",  "babcbcbcb",
    "bacb",     "bc",        "bcb",        "bcbabc",    "bcbabcb",   "bcbc",      "bcbcb",     "bcbcbabc",
    "bcbcbc",   "cbabcbc",   "cbcbc",
};

// Set 8 is the second counted family for first-pass candidates.
const char* const kSet8[] = {
    "aba",        "abab",        "ababa",      "ababab",      "abababc",   "abababcb",     "abababcbab",
    "ababc",      "ababcb",      "ababcba",    "ababcbab",    "ababcbaba", "ababcbabab",   "ababcbabc",
    "ababcbabcb", "ababcbabcba", "ababcbc",    "ababcbcb",    "abacbabcb", "abcba",        "abcbab",
    "abcbabab",   "abcbababcb",  "abcbabc",    "abcbabcb",    "abcbabcba", "abcbabcbabcb", "abcbc",
    "abcbcb",     "abcbcbab",    "abcbcbabc",  "abcbcbc",     "abcbcbcb",  "acb",          "bab",
    "babab",      "bababab",     "babababc",   "babababcb",   "bababc",    "bababcb",      "bababcbab",
    "bababcbabc", "bababcbc",    "bababcbcb",  "babc",        "babcab",    "babcb",        "babcbab",
    "babcbababc", "babcbabc",    "babcbabcb",  "babcbabcbc",  "babcbc",    "babcbcb",      "babcbcbab",
    "babcbcbc",   "bacb",        "bc",         "bcabc",       "bcb",       "bcbababc",     "bcbababcb",
    "bcbabc",     "bcbabcb",     "bcbabcbabc", "bcbabcbabcb", "bcbabcbc",  "bcbabcbcb",    "bcbc",
    "bcbcb",      "bcbcbabc",    "bcbcbc",     "bcbcbcb",     "cbababc",   "cbabc",        "cbabcabc",
    "cbabcbabc",  "cbabcbc",     "cbc",        "cbcbc",
};

// Set 9 holds the turn strings for first-pass candidates. Like set 4, its entries use only L and
// R.
const char* const kSet9[] = {
    "LLLLLLLLLLLL", "LLLLLLLLRRRR", "LLLLLLLRRRLR", "LLLLLLLRRRRR", "LLLLLLRRLLRR", "LLLLLLRRRLLL",
    "LLLLLLRRRRLL", "LLLLLLRRRRRL", "LLLLLLRRRRRR", "LLLLLRLLRRLL", "LLLLLRLRRRLL", "LLLLLRRRRRLL",
    "LLLLLRRRRRRR", "LLLLRLLLLLLL", "LLLLRLLLLLRR", "LLLLRLLLRRRR", "LLLLRRRLLLLL", "LLLLRRRLLLLR",
    "LLLLRRRLRRRR", "LLLLRRRRLLLL", "LLLLRRRRLLLR", "LLLLRRRRLLRL", "LLLLRRRRRRLL", "LLLLRRRRRRRL",
    "LLLLRRRRRRRR", "LLLRLLLLLLRR", "LLLRLLLLLRRR", "LLLRLLLRRLLR", "LLLRLLRLRRRR", "LLLRLLRRRRLR",
    "LLLRLLRRRRRR", "LLLRLRRRRRRR", "LLLRRLLRRRLR", "LLLRRLLRRRRR", "LLLRRLRLRRLR", "LLLRRRLLLLLR",
    "LLLRRRLRRRRR", "LLLRRRRLLLLL", "LLLRRRRLLLRR", "LLLRRRRLRRRR", "LLLRRRRRLLLL", "LLLRRRRRLLLR",
    "LLLRRRRRLRLL", "LLLRRRRRRLLL", "LLLRRRRRRLRR", "LLLRRRRRRRLL", "LLLRRRRRRRLR", "LLLRRRRRRRRL",
    "LLLRRRRRRRRR", "LLRLLLLLRRRR", "LLRLLLLRRRRR", "LLRLLLRRRRRR", "LLRLLRRRRRRL", "LLRLRRRRRRRR",
    "LLRRLLRRRRRR", "LLRRLRRRRRLR", "LLRRLRRRRRRR", "LLRRRLLLLLLR", "LLRRRLLLLRRR", "LLRRRLRRRRRL",
    "LLRRRLRRRRRR", "LLRRRRRLLLLL", "LLRRRRRLLLRR", "LLRRRRRLRRRL", "LLRRRRRRLLLL", "LLRRRRRRLLLR",
    "LLRRRRRRLLRL", "LLRRRRRRRLLL", "LLRRRRRRRRLR", "LLRRRRRRRRRL", "LLRRRRRRRRRR", "LRLLLLRRRRRL",
    "LRLLLLRRRRRR", "LRLLLRLRRRRR", "LRLLLRRRRRRR", "LRLLRRLLRRRR", "LRLLRRLRRRRL", "LRLLRRRLLRRR",
    "LRLLRRRRRRRL", "LRLLRRRRRRRR", "LRLRLLRRRRRR", "LRLRRRRRLLRR", "LRLRRRRRRRRR", "LRRLLLLLRRRR",
    "LRRLLRRRRRLR", "LRRLLRRRRRRR", "LRRLRRLLLLLL", "LRRLRRRLLRRR", "LRRLRRRRRRRR", "LRRRLRLLLLLL",
    "LRRRRLLLRRRR", "LRRRRLRRRRRR", "LRRRRRLLLLLL", "LRRRRRLLLRLL", "LRRRRRLLLRLR", "LRRRRRRLLLLL",
    "LRRRRRRLLRRR", "LRRRRRRRLRLL", "LRRRRRRRRLLL", "LRRRRRRRRLRR", "LRRRRRRRRRLL", "LRRRRRRRRRLR",
    "LRRRRRRRRRRL", "LRRRRRRRRRRR", "RLLLLLLLLRRR", "RLLLLLLLRLLL", "RLLLLLLRRRRR", "RLLLLLRRRRRR",
    "RLLLLRRRRRLR", "RLLLLRRRRRRR", "RLLLRLLRRRRR", "RLLLRRLLLLLL", "RLLLRRRRLLLL", "RLLLRRRRRRLR",
    "RLLLRRRRRRRR", "RLLRLLLLLLLL", "RLLRLLRRRRRR", "RLLRRLRRRRRR", "RLLRRRLLRRRL", "RLLRRRLRRRLR",
    "RLLRRRRRRRRL", "RLLRRRRRRRRR", "RLRLLLRRRRRR", "RLRLRRRRRRRR", "RLRRLRRRLLLL", "RLRRRLRRRRRR",
    "RLRRRRRLLLLL", "RLRRRRRLRRRR", "RLRRRRRRRRLR", "RLRRRRRRRRRL", "RLRRRRRRRRRR", "RRLLLLLLLLLL",
    "RRLLLLLRRRRR", "RRLLLLRRRRRL", "RRLLLLRRRRRR", "RRLLLRRLLLLL", "RRLLLRRRRLRR", "RRLLLRRRRRLL",
    "RRLLLRRRRRLR", "RRLLLRRRRRRR", "RRLLRLLLLLRL", "RRLLRRRRLLLL", "RRLLRRRRRRRR", "RRLRLRRRRRRR",
    "RRLRRLLLLRRR", "RRLRRLLLRRRR", "RRLRRRRLLLLL", "RRLRRRRRRRLL", "RRLRRRRRRRRR", "RRRLLLLLLLLL",
    "RRRLLLLRRRRR", "RRRLLLRRRRRR", "RRRLLRLLLLLL", "RRRLLRRRLLLL", "RRRLLRRRRRLR", "RRRLLRRRRRRR",
    "RRRLRLRRRRRR", "RRRLRRRRLRRR", "RRRLRRRRRRLL", "RRRLRRRRRRRR", "RRRRLLLLLLLL", "RRRRLLLLLLLR",
    "RRRRLLLRRRRR", "RRRRLLRRRRLR", "RRRRLLRRRRRR", "RRRRLRRRLLLL", "RRRRLRRRRRRR", "RRRRRLLLLLLL",
    "RRRRRLLLLLRR", "RRRRRLLRLLLL", "RRRRRLLRRRRR", "RRRRRLRRRLRR", "RRRRRLRRRRLL", "RRRRRLRRRRRL",
    "RRRRRLRRRRRR", "RRRRRRLLLLLL", "RRRRRRLLLRRR", "RRRRRRLLRRLL", "RRRRRRLLRRRL", "RRRRRRLLRRRR",
    "RRRRRRLRRRRR", "RRRRRRRLLLLL", "RRRRRRRLLLLR", "RRRRRRRLLLRL", "RRRRRRRLLRRL", "RRRRRRRLRLRR",
    "RRRRRRRLRRLR", "RRRRRRRLRRRL", "RRRRRRRLRRRR", "RRRRRRRRLLLL", "RRRRRRRRLLLR", "RRRRRRRRLLRR",
    "RRRRRRRRLRLL", "RRRRRRRRLRRR", "RRRRRRRRRLLL", "RRRRRRRRRLRL", "RRRRRRRRRLRR", "RRRRRRRRRRLL",
    "RRRRRRRRRRLR", "RRRRRRRRRRRL", "RRRRRRRRRRRR",
};

}  // namespace

// Index k must name kSetk. Each count comes from sizeof at compile time, so adding or removing an
// entry needs no counter update. If an initializer were missing, that element would be zero-filled
// with a null list and count 0, which BuildPatternSets turns into an empty set.
const PatternList kPatternLists[kPatternSetCount] = {
    {kSet0, sizeof kSet0 / sizeof kSet0[0]}, {kSet1, sizeof kSet1 / sizeof kSet1[0]},
    {kSet2, sizeof kSet2 / sizeof kSet2[0]}, {kSet3, sizeof kSet3 / sizeof kSet3[0]},
    {kSet4, sizeof kSet4 / sizeof kSet4[0]}, {kSet5, sizeof kSet5 / sizeof kSet5[0]},
    {kSet6, sizeof kSet6 / sizeof kSet6[0]}, {kSet7, sizeof kSet7 / sizeof kSet7[0]},
    {kSet8, sizeof kSet8 / sizeof kSet8[0]}, {kSet9, sizeof kSet9 / sizeof kSet9[0]},
};
