// Typed containers: path rules, order of children, typed access without
// conversion, and the binary form byte for byte, including hostile input.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "stream_bytes.h"
#include "zcom_container.h"

namespace {

using zcom_test::Bytes;
using zcom_test::BytesOf;
using zcom_test::Fill;

// This lists the children in memory order, walking from the first child through GetNext.
std::vector<std::string> ChildNames(const ZcomContainer& c) {
    std::vector<std::string> names;
    for (ZcomContainerEntry* e = c.GetFirstChild(); e != nullptr; e = e->GetNext())
        names.push_back(e->GetName());
    return names;
}

// Write failures are reported through EXPECT, but the bytes written so far are still returned.
Bytes Written(const ZcomContainer& c) {
    ZcomMemoryStream s;
    EXPECT_TRUE(c.Write(s));
    return BytesOf(s);
}

TEST(ZcomContainer, ClockExampleBytes) {
    ZcomContainer c;
    ASSERT_TRUE(c.SetUInt("Clock", 5));
    // The bytes read as follows. First comes the top container's empty name: length 1 (01 00 00
    // 00), then the terminator 00. Next the child count, 1. Then type code 09 00, UnsignedLong.
    // Then the name length 6, for "Clock" plus its terminator. Last comes the four-byte
    // little-endian value 5.
    EXPECT_EQ(Written(c), (Bytes{0x01, 0, 0,    0,    0x00, 0x01, 0,    0,    0,    0x09, 0x00, 0x06, 0,
                                 0,    0, 0x43, 0x6C, 0x6F, 0x63, 0x6B, 0x00, 0x05, 0,    0,    0}));
}

// Each add puts the child at the front, so memory order is the reverse of insertion order.
TEST(ZcomContainer, ChildrenGoToTheFrontAndReadBackReversed) {
    ZcomContainer c;
    c.SetInt("A", 1);
    c.SetInt("B", 2);
    c.SetInt("C", 3);
    EXPECT_EQ(ChildNames(c), (std::vector<std::string>{"C", "B", "A"}));
    ZcomMemoryStream s;
    c.Write(s);
    // The first child in the binary form is C: count, code 8, name "C".
    EXPECT_EQ(Bytes(s.GetData() + 9, s.GetData() + 15), (Bytes{0x08, 0x00, 0x02, 0, 0, 0}));
    EXPECT_EQ(s.GetData()[15], 'C');
    ZcomContainer back;
    ASSERT_TRUE(back.Read(s));
    // The reader also adds at the front, so the order reverses a second time.
    EXPECT_EQ(ChildNames(back), (std::vector<std::string>{"A", "B", "C"}));
    // Copies walk from the front and add at the front: reversed again.
    ZcomContainer copy;
    copy.Assign(c);
    EXPECT_EQ(ChildNames(copy), (std::vector<std::string>{"A", "B", "C"}));
}

// Every type code from 1 to 25 round-trips through the binary form with its
// value, and writes back to the same bytes.
class ZcomContainerTypeCodes : public testing::TestWithParam<int> {};

// Only some codes get a sample value; the others round-trip with the value they were created with.
// Values such as -0x123456789 and 0xFEDCBA9876543210 use all eight bytes, with distinct bytes, so
// a narrowed or byte-swapped value would not compare equal.
void SetSample(ZcomContainerEntry* e) {
    switch (e->GetType()) {
        case ZCOM_TYPE_CONTAINER:
            static_cast<ZcomContainer*>(e)->SetString("inner", "text");
            break;
        case ZCOM_TYPE_STRING:
            break;  // created empty; a text entry is tested below
        case ZCOM_TYPE_DOUBLE:
            static_cast<ZcomValueEntry<double>*>(e)->SetValue(-2.5);
            break;
        case ZCOM_TYPE_LONG_LONG:
            static_cast<ZcomValueEntry<long long>*>(e)->SetValue(-0x123456789LL);
            break;
        case ZCOM_TYPE_SHORT_ARRAY: {
            auto* a = static_cast<ZcomArrayEntry<short>*>(e);
            a->Resize(3);
            a->GetData()[0] = -1;
            a->GetData()[1] = 0x1234;
            a->GetData()[2] = 7;
            break;
        }
        case ZCOM_TYPE_UNSIGNED_LONG_LONG_ARRAY: {
            auto* a = static_cast<ZcomArrayEntry<unsigned long long>*>(e);
            a->Resize(1);
            a->GetData()[0] = 0xFEDCBA9876543210ULL;
            break;
        }
        default:
            break;
    }
}

TEST_P(ZcomContainerTypeCodes, RoundTrips) {
    const int code = GetParam();
    // CreateEntry hands back an owned pointer; once AddEntry succeeds, the container owns it.
    ZcomContainerEntry* entry = ZcomContainer::CreateEntry(code);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetType(), code);
    SetSample(entry);
    ZcomContainer c;
    ASSERT_TRUE(c.AddEntry("x", entry));
    Bytes first = Written(c);
    // Bytes 9 and 10 hold the child's two-byte type code, right after the empty top name and the
    // count.
    EXPECT_EQ(first[9], uint8_t(code));
    EXPECT_EQ(first[10], 0);
    ZcomMemoryStream s;
    Fill(s, first);
    ZcomContainer back;
    ASSERT_TRUE(back.Read(s));
    // No bytes left over shows the reader consumed exactly what the writer produced.
    EXPECT_EQ(s.BytesLeft(), 0);
    ASSERT_NE(back.Find("x"), nullptr);
    EXPECT_EQ(back.Find("x")->GetType(), code);
    EXPECT_EQ(Written(back), first);
}

// The range covers codes 1 through kZcomLastEntryType. A code with no table name, such as 24, is
// named "Code24".
INSTANTIATE_TEST_SUITE_P(AllCodes, ZcomContainerTypeCodes, testing::Range(1, kZcomLastEntryType + 1),
                         [](const testing::TestParamInfo<int>& info) {
                             const char* name = ZcomTypeName(info.param);
                             return name != nullptr ? std::string(name) : "Code" + std::to_string(info.param);
                         });

TEST(ZcomContainer, CodesOutsideTheTableAreRefused) {
    for (int code : {0, 26, 30, 0xFFFF, -1}) {
        EXPECT_EQ(ZcomContainer::CreateEntry(code), nullptr) << code;
    }
    for (int code : {0, 26, 30}) {
        // One child of that code, followed by bytes that would parse as
        // another entry if the reader went on.
        ZcomMemoryStream s;
        // The top container announces two children. The first has the refused code, and reading
        // stops right there. The 12 bytes after it make a valid code-9 entry named "x" with value
        // 1, so keeping it would show the reader went past the bad code.
        Fill(s, {0x01, 0, 0, 0,   0, 0x02, 0, 0, 0, uint8_t(code), 0x00, 0x09, 0x00, 0x02,
                 0,    0, 0, 'x', 0, 1,    0, 0, 0});
        ZcomContainer c;
        EXPECT_FALSE(c.Read(s)) << code;
        EXPECT_EQ(s.GetError(), ZCOM_ERROR_NOT_CONNECTED) << code;
        EXPECT_EQ(c.GetCount(), 0u) << code;
    }
}

TEST(ZcomContainer, TypeNames) {
    EXPECT_STREQ(ZcomTypeName(0), "Unknown");
    EXPECT_STREQ(ZcomTypeName(9), "UnsignedLong");
    EXPECT_STREQ(ZcomTypeName(23), "UnsignedLongLong");
    // Code 0 has the name "Unknown", but 24 has no name at all. Lookup by name is case-sensitive,
    // so "wstring" gives 0.
    EXPECT_EQ(ZcomTypeName(24), nullptr);
    EXPECT_EQ(ZcomTypeFromName("WString"), 21);
    EXPECT_EQ(ZcomTypeFromName("wstring"), 0);
    EXPECT_EQ(ZcomTypeFromName("Nothing"), 0);
}

struct HostileRow {
    const char* name;
    Bytes bytes;
    // This is how many top-level children are still held after the failed read.
    uint32_t children_kept;
};

class ZcomContainerHostile : public testing::TestWithParam<HostileRow> {};

// Damaged binary forms fail with error 1; children read before the damage
// stay; nothing is allocated from a count the data cannot hold.
TEST_P(ZcomContainerHostile, FailsCleanly) {
    ZcomMemoryStream s;
    Fill(s, GetParam().bytes);
    ZcomContainer c;
    EXPECT_FALSE(c.Read(s));
    EXPECT_EQ(s.GetError(), ZCOM_ERROR_NOT_CONNECTED);
    EXPECT_EQ(c.GetCount(), GetParam().children_kept);
}

// Each level is 11 bytes: an empty name (5), a count of 1 (4), and code 01 00 for a nested
// container. A final empty container with count 0 (9 bytes) closes it. For example, levels = 2
// gives 31 bytes and containers nested three deep.
Bytes DeepNesting(int levels) {
    Bytes b;
    for (int i = 0; i < levels; ++i) {
        Bytes level = {0x01, 0, 0, 0, 0, 0x01, 0, 0, 0, 0x01, 0x00};
        b.insert(b.end(), level.begin(), level.end());
    }
    Bytes end = {0x01, 0, 0, 0, 0, 0, 0, 0, 0};
    b.insert(b.end(), end.begin(), end.end());
    return b;
}

// An unnamed container of `children` unsigned chars with empty names, all
// present; with `then_announced`, the container is the first of two in an
// unnamed top container and the second announces that many children.
Bytes ManyEntries(uint32_t children, uint32_t then_announced = 0) {
    Bytes b;
    auto count = [&b](uint32_t n) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(n >> (8 * i)));
    };
    Bytes unnamed = {0x01, 0, 0, 0, 0};
    if (then_announced != 0) {
        b.insert(b.end(), unnamed.begin(), unnamed.end());
        count(2);
        b.insert(b.end(), {0x01, 0x00});
    }
    b.insert(b.end(), unnamed.begin(), unnamed.end());
    count(children);
    for (uint32_t i = 0; i < children; ++i) b.insert(b.end(), {0x04, 0x00, 0x01, 0, 0, 0, 0, 0x07});
    if (then_announced != 0) {
        b.insert(b.end(), {0x01, 0x00});
        b.insert(b.end(), unnamed.begin(), unnamed.end());
        count(then_announced);
        b.insert(b.end(), size_t(then_announced) * 8, 0);
    }
    return b;
}

// Each row is damaged in a different place. The child count is 0x0FFFFFFF with nothing after it.
// An array of code 0x14 announces 0x00FFFFFF elements but carries one byte. An array of code 0x0D
// announces 0x05000001 elements. A name claims 16 bytes but holds one. In the truncated row, a
// complete one-byte code-3 child named "abcdef" comes first, then a second child cut off inside
// its name length.
INSTANTIATE_TEST_SUITE_P(
    Table, ZcomContainerHostile,
    testing::Values(
        HostileRow{"child_count_past_data", {0x01, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x0F}, 0},
        HostileRow{"array_count_past_data",
                   {0x01, 0, 0, 0, 0, 0x01, 0, 0, 0, 0x14, 0x00, 0x01, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x00, 1},
                   0},
        HostileRow{"array_count_above_cap",
                   {0x01, 0, 0, 0, 0, 0x01, 0, 0, 0, 0x0D, 0x00, 0x01, 0, 0, 0, 0, 0x01, 0x00, 0x00, 0x05},
                   0},
        HostileRow{"name_count_past_data", {0x10, 0, 0, 0, 'a'}, 0},
        HostileRow{"truncated_second_child",
                   {0x01, 0,   0,   0,   0,   0x02, 0,   0, 0,    0x03, 0x00, 0x07, 0, 0,
                    0,    'a', 'b', 'c', 'd', 'e',  'f', 0, 0x41, 0x03, 0x00, 0x01, 0, 0},
                   1},
        HostileRow{"nesting_too_deep", DeepNesting(ZcomContainer::kMaxReadDepth + 2), 0},
        HostileRow{"entries_above_the_limit", ManyEntries(ZcomContainer::kMaxReadEntries + 1), 0},
        // Two containers, their entries one above the limit together: the
        // first stays, the second is refused at its count.
        HostileRow{"entries_above_the_limit_in_parts",
                   ManyEntries(ZcomContainer::kMaxReadEntries / 2, ZcomContainer::kMaxReadEntries / 2 - 1),
                   1}),
    [](const testing::TestParamInfo<HostileRow>& info) { return info.param.name; });

// These two tests show that exactly kMaxReadEntries children and exactly kMaxReadDepth levels are
// accepted. That fixes both edges, with the hostile rows just above them.
TEST(ZcomContainer, EntriesUpToTheLimitAreRead) {
    ZcomMemoryStream s;
    Fill(s, ManyEntries(ZcomContainer::kMaxReadEntries));
    ZcomContainer c;
    EXPECT_TRUE(c.Read(s));
    EXPECT_EQ(c.GetCount(), ZcomContainer::kMaxReadEntries);
}

TEST(ZcomContainer, NestingUpToTheLimitIsRead) {
    ZcomMemoryStream s;
    Fill(s, DeepNesting(ZcomContainer::kMaxReadDepth));
    ZcomContainer c;
    EXPECT_TRUE(c.Read(s));
}

TEST(ZcomContainer, PathsCreateIntermediatesAndNormalise) {
    ZcomContainer c;
    auto* entry = new ZcomValueEntry<int>(7);
    // Missing intermediates "a" and "b" are created as containers, and the entry is named by the
    // last segment only.
    ASSERT_TRUE(c.AddEntry("a/b/c", entry));
    EXPECT_STREQ(entry->GetName(), "c");
    // Leading, trailing and repeated slashes are ignored when a path is looked up.
    EXPECT_EQ(c.Find("/a/b/c/"), entry);
    EXPECT_EQ(c.Find("a//b///c"), entry);
    EXPECT_EQ(c.Find("a/b/c/d"), nullptr);  // c is no container
    ZcomContainer* b = nullptr;
    EXPECT_TRUE(c.GetContainerEntry("a/b", b));
    EXPECT_EQ(b->GetCount(), 1u);
    // Empty, slash-only and null paths are refused. After a refused AddEntry the caller still owns
    // the entry, hence the delete.
    for (const char* bad : {"", "/", "//", static_cast<const char*>(nullptr)}) {
        EXPECT_EQ(c.Find(bad), nullptr);
        auto* e = new ZcomValueEntry<int>(1);
        EXPECT_FALSE(c.AddEntry(bad, e));
        delete e;
    }
    // A path of exactly kMaxPathLength characters is accepted; one more is refused.
    std::string too_long(ZcomContainer::kMaxPathLength + 1, 'x');
    EXPECT_FALSE(c.SetInt(too_long.c_str(), 1));
    std::string longest(ZcomContainer::kMaxPathLength, 'x');
    EXPECT_TRUE(c.SetInt(longest.c_str(), 1));
    // An intermediate that is no container stops AddEntry.
    EXPECT_FALSE(c.SetInt("a/b/c/d", 1));
}

TEST(ZcomContainer, SettersNeverOverwriteAndGettersNeverConvert) {
    ZcomContainer c;
    EXPECT_TRUE(c.SetUInt("x", 1));
    // Setters refuse a name that already exists and do not replace it.
    EXPECT_FALSE(c.SetUInt("x", 2));
    unsigned int u = 0;
    EXPECT_TRUE(c.GetUInt("x", u));
    EXPECT_EQ(u, 1u);
    EXPECT_TRUE(c.SetInt("signed", 5));
    u = 99;
    EXPECT_FALSE(c.GetUInt("signed", u));
    // A getter whose type does not match returns false and leaves its output untouched, so u keeps
    // 99.
    EXPECT_EQ(u, 99u);
    EXPECT_TRUE(c.SetUChar("uc", 200));
    EXPECT_TRUE(c.SetUShort("us", 60000));
    unsigned char uc = 0;
    unsigned short us = 0;
    EXPECT_TRUE(c.GetUChar("uc", uc));
    EXPECT_TRUE(c.GetUShort("us", us));
    EXPECT_EQ(uc, 200);
    EXPECT_EQ(us, 60000);
    EXPECT_FALSE(c.GetUShort("uc", us));
    EXPECT_TRUE(c.SetString("s", "text"));
    EXPECT_STREQ(c.GetString("s"), "text");
    EXPECT_EQ(c.GetWString("s"), nullptr);
    // An index overload stores the entry under its decimal name, here "3".
    EXPECT_TRUE(c.SetWString(3u, u"wide"));
    EXPECT_EQ(std::u16string(c.GetWString("3")), u"wide");
    EXPECT_EQ(c.GetString("missing"), nullptr);
}

TEST(ZcomContainer, IndexNames) {
    char buffer[16];
    EXPECT_STREQ(ZcomContainer::IndexName(0, buffer), "0");
    // The largest 32-bit index takes 10 digits plus the terminator, which fits the 16-char buffer.
    EXPECT_STREQ(ZcomContainer::IndexName(4294967295u, buffer), "4294967295");
    ZcomContainer c;
    ZcomContainer inner;
    inner.SetUInt("v", 9);
    EXPECT_TRUE(c.SetContainer(12u, inner));
    ZcomContainer out;
    EXPECT_TRUE(c.GetContainer(12u, out));
    unsigned int v = 0;
    EXPECT_TRUE(out.GetUInt("v", v));
    EXPECT_EQ(v, 9u);
    EXPECT_TRUE(c.AddOwned(7u, new ZcomStringEntry("seven")));
    EXPECT_STREQ(c.GetString(7u), "seven");
    auto* again = new ZcomStringEntry("again");
    // A duplicate index is refused and the caller keeps ownership, hence the delete.
    EXPECT_FALSE(c.AddOwned(7u, again));
    delete again;
}

TEST(ZcomContainer, RemoveAssignAndMove) {
    ZcomContainer c;
    c.SetInt("a/x", 1);
    EXPECT_TRUE(c.Remove("a/x"));
    ZcomContainer* a = nullptr;
    ASSERT_TRUE(c.GetContainerEntry("a", a));
    // Removing a leaf leaves its intermediate container in place. Paths that do not exist make
    // Remove return false.
    EXPECT_EQ(a->GetCount(), 0u);
    EXPECT_FALSE(c.Remove("a/x"));
    EXPECT_FALSE(c.Remove("b/x"));

    c.SetName("top");
    c.SetInt("k", 2);
    // Assigning a container to itself leaves its children as they were.
    c.Assign(c);
    EXPECT_EQ(ChildNames(c), (std::vector<std::string>{"k", "a"}));
    // Assigning a descendant copies it before the old children go.
    c.SetInt("a/y", 3);
    ZcomContainer* sub = nullptr;
    ASSERT_TRUE(c.GetContainerEntry("a", sub));
    // Sub is owned by c, so its children must be copied before c's old children are freed. Assign
    // replaces only the children; c keeps the name "top".
    c.Assign(*sub);
    EXPECT_EQ(ChildNames(c), (std::vector<std::string>{"y"}));
    EXPECT_STREQ(c.GetName(), "top");

    ZcomContainer other;
    other.MoveFrom(c);
    EXPECT_EQ(c.GetCount(), 0u);
    EXPECT_EQ(ChildNames(other), (std::vector<std::string>{"y"}));
    std::unique_ptr<ZcomContainerEntry> clone(other.Clone());
    // The clone takes other's name, which was never set.
    EXPECT_STREQ(clone->GetName(), "");
    EXPECT_EQ(static_cast<ZcomContainer*>(clone.get())->GetCount(), 1u);
}

TEST(ZcomContainer, EmptyArrayWritesNameAndZeroCount) {
    ZcomArrayEntry<int> empty;
    empty.SetName("e");
    ZcomMemoryStream s;
    empty.Write(s);
    // The bytes are name length 2, then "e" and its terminator, then a zero count. There is no
    // type code, since the entry is written on its own.
    EXPECT_EQ(BytesOf(s), (Bytes{0x02, 0, 0, 0, 'e', 0, 0, 0, 0, 0}));
    ZcomArrayEntry<int> back(2, std::vector<int>{1, 2}.data());
    // Reading a zero count drops the two existing elements and leaves no data buffer.
    EXPECT_TRUE(back.Read(s));
    EXPECT_EQ(back.GetCount(), 0u);
    EXPECT_EQ(back.GetData(), nullptr);
}

TEST(ZcomContainer, DuplicateNamesFromAPeerFindTheFirst) {
    // Two "d" children as a peer may send them; the reader puts each in
    // front, so the second one read is found first.
    ZcomMemoryStream s;
    Fill(s, {0x01, 0, 0, 0, 0,    0x02, 0,    0, 0, 0x08, 0x00, 0x02, 0, 0, 0, 'd', 0,
             1,    0, 0, 0, 0x08, 0x00, 0x02, 0, 0, 0,    'd',  0,    2, 0, 0, 0});
    ZcomContainer c;
    ASSERT_TRUE(c.Read(s));
    EXPECT_EQ(c.GetCount(), 2u);
    EXPECT_EQ(static_cast<ZcomValueEntry<int>*>(c.Find("d"))->GetValue(), 2);
    // Assign walks from the front and refuses names already present. The "d" with value 2 is
    // copied, and the later one with value 1 is dropped.
    ZcomContainer copy;
    copy.Assign(c);
    EXPECT_EQ(copy.GetCount(), 1u);
    EXPECT_EQ(static_cast<ZcomValueEntry<int>*>(copy.Find("d"))->GetValue(), 2);
}

}  // namespace
