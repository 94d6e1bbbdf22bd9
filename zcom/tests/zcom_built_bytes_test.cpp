// What the binary reader tells its stream it builds (HoldBuilt) against what
// it really allocates, for every kind of entry: values, narrow and wide
// texts on either side of the inline room, long names, arrays small and
// mapped, nested containers. The allocation is measured as the heap has it
// (malloc_usable_size plus the allocator's size word), so a kind whose
// objects grow past what is counted shows here.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "zcom_container.h"
#include "zcom_memory_stream.h"

namespace {

// Reads from a memory stream and sums what the reader says it builds;
// `known` false hides the remaining length, as a socket does, so texts and
// arrays grow as their bytes arrive.
class CountingStream : public ZcomStream {
  public:
    CountingStream(ZcomMemoryStream& source, bool known) : source_(source), known_(known) {}
    bool Read(void* buffer, uint32_t length) override { return source_.Read(buffer, length); }
    bool Write(const void*, uint32_t) override { return false; }
    bool Flush() override { return true; }
    int64_t BytesLeft() const override { return known_ ? source_.BytesLeft() : -1; }
    bool HoldBuilt(uint64_t bytes) override {
        built_ += bytes;
        return true;
    }
    uint64_t Built() const { return built_; }

  private:
    ZcomMemoryStream& source_;
    bool known_;
    uint64_t built_ = 0;
};

// The heap block of one allocation.
uint64_t Block(const void* p) { return malloc_usable_size(const_cast<void*>(p)) + sizeof(size_t); }

template <typename Char>
uint64_t TextBlock(const ZcomBasicString<Char>& text) {
    return text.IsInline() ? 0 : Block(text.GetText());
}

template <typename... T>
uint64_t ArrayBlock(const ZcomContainerEntry& entry) {
    uint64_t n = 0;
    auto one = [&](auto* array) {
        if (array != nullptr && array->GetCount() != 0) n = Block(array->GetData());
    };
    (one(dynamic_cast<const ZcomArrayEntry<T>*>(&entry)), ...);
    return n;
}

// Every block the entry holds: its object, its name and text beyond the
// inline room, its elements, its children.
uint64_t HeldBytes(const ZcomContainerEntry& entry) {
    uint64_t n = Block(dynamic_cast<const void*>(&entry)) + TextBlock(entry.GetNameString());
    if (auto* text = dynamic_cast<const ZcomStringEntry*>(&entry)) n += TextBlock(text->GetText());
    if (auto* wide = dynamic_cast<const ZcomWStringEntry*>(&entry)) n += TextBlock(wide->GetText());
    n += ArrayBlock<char, unsigned char, signed char, short, unsigned short, int, unsigned int, float, double,
                    long long, unsigned long long>(entry);
    for (const ZcomContainerEntry* child = entry.GetFirstChild(); child != nullptr; child = child->GetNext())
        n += HeldBytes(*child);
    return n;
}

// Fills the heap's per-size caches of freed small blocks (seven of each
// size up to 1 KiB), so that the small blocks a read allocates next are of
// the size their request takes: a block carved from a larger free one may
// otherwise be left whole and measure 16 bytes more, as the heap's history
// (the rows before) has it.
void FillSmallBlockCaches() {
    constexpr size_t kLargestCached = 1032, kPerSize = 7;
    std::vector<void*> blocks;
    blocks.reserve((kLargestCached / 16 + 1) * kPerSize);
    for (size_t request = 8; request <= kLargestCached; request += 16)
        for (size_t i = 0; i < kPerSize; ++i) blocks.push_back(std::malloc(request));
    for (void* block : blocks) std::free(block);
}

TEST(ZcomBuiltBytes, EveryEntryKindCountsAtLeastItsObject) {
    for (int code = 1; code <= kZcomLastEntryType; ++code) {
        std::unique_ptr<ZcomContainerEntry> entry(ZcomContainer::CreateEntry(code));
        ASSERT_NE(entry, nullptr) << code;
        EXPECT_GE(ZcomContainer::BuiltEntryBytes(code), Block(dynamic_cast<const void*>(entry.get())))
            << ZcomTypeName(code) << " (" << code << ")";
        EXPECT_GE(ZcomContainer::BuiltEntryBytes(code), ZcomContainer::kBuiltEntryBytes) << code;
    }
    EXPECT_EQ(ZcomContainer::BuiltEntryBytes(0), 0u);
    EXPECT_EQ(ZcomContainer::BuiltEntryBytes(kZcomLastEntryType + 1), 0u);
}

template <typename T>
ZcomContainerEntry* Array(uint32_t count) {
    std::vector<T> values(count, T(7));
    return new ZcomArrayEntry<T>(count, values.data());
}

std::u16string Wide(size_t n) { return std::u16string(n, u'\u00e9'); }

struct BuiltRow {
    const char* name;
    std::string entry_name;
    ZcomContainerEntry* (*make)();
};

class ZcomBuiltEntry : public ::testing::TestWithParam<std::tuple<BuiltRow, bool>> {};

TEST_P(ZcomBuiltEntry, CountsAtLeastWhatTheReaderAllocates) {
    const BuiltRow& row = std::get<0>(GetParam());
    ZcomContainer sent;
    ASSERT_TRUE(sent.AddEntry(row.entry_name.c_str(), row.make()));
    ZcomMemoryStream bytes;
    ASSERT_TRUE(sent.Write(bytes));
    CountingStream stream(bytes, std::get<1>(GetParam()));
    ZcomContainer read;
    FillSmallBlockCaches();
    ASSERT_TRUE(read.Read(stream));
    ASSERT_EQ(read.GetCount(), 1u);
    const uint64_t held = HeldBytes(*read.GetFirstChild());
    EXPECT_GE(stream.Built(), held);
    // Counted as built, not many times over.
    EXPECT_LE(stream.Built(), 2 * held + ZcomContainer::kBuiltEntryBytes);
}

ZcomContainerEntry* Nested() {
    auto* inner = new ZcomContainer;
    inner->SetWString("w", Wide(100).c_str());
    inner->SetInt("i", 3);
    auto* deeper = new ZcomContainer;
    deeper->SetString("t", std::string(40, 't').c_str());
    inner->AddEntry("deeper", deeper);
    return inner;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ZcomBuiltEntry,
    ::testing::Combine(
        ::testing::Values(
            BuiltRow{"UnsignedChar", "b", [] { return static_cast<ZcomContainerEntry*>(new ZcomValueEntry<unsigned char>(1)); }},
            BuiltRow{"Int", "i", [] { return static_cast<ZcomContainerEntry*>(new ZcomValueEntry<int>(-5)); }},
            BuiltRow{"Double", "d", [] { return static_cast<ZcomContainerEntry*>(new ZcomValueEntry<double>(1.5)); }},
            BuiltRow{"UnsignedLongLong", "u", [] { return static_cast<ZcomContainerEntry*>(new ZcomValueEntry<unsigned long long>(9)); }},
            BuiltRow{"LongName", std::string(40, 'n'), [] { return static_cast<ZcomContainerEntry*>(new ZcomValueEntry<unsigned char>(1)); }},
            BuiltRow{"NameOf31", std::string(31, 'n'), [] { return static_cast<ZcomContainerEntry*>(new ZcomValueEntry<int>(1)); }},
            BuiltRow{"EmptyText", "t", [] { return static_cast<ZcomContainerEntry*>(new ZcomStringEntry("")); }},
            BuiltRow{"TextOf30", "t", [] { return static_cast<ZcomContainerEntry*>(new ZcomStringEntry(std::string(30, 'x').c_str())); }},
            BuiltRow{"TextOf31", "t", [] { return static_cast<ZcomContainerEntry*>(new ZcomStringEntry(std::string(31, 'x').c_str())); }},
            BuiltRow{"TextOf32", "t", [] { return static_cast<ZcomContainerEntry*>(new ZcomStringEntry(std::string(32, 'x').c_str())); }},
            BuiltRow{"LongText", "t", [] { return static_cast<ZcomContainerEntry*>(new ZcomStringEntry(std::string(1000, 'x').c_str())); }},
            BuiltRow{"EmptyWide", "w", [] { return static_cast<ZcomContainerEntry*>(new ZcomWStringEntry(u"")); }},
            BuiltRow{"WideOf31", "w", [] { return static_cast<ZcomContainerEntry*>(new ZcomWStringEntry(Wide(31).c_str())); }},
            BuiltRow{"WideOf32", "w", [] { return static_cast<ZcomContainerEntry*>(new ZcomWStringEntry(Wide(32).c_str())); }},
            BuiltRow{"LongWide", "w", [] { return static_cast<ZcomContainerEntry*>(new ZcomWStringEntry(Wide(100000).c_str())); }},
            BuiltRow{"EmptyArray", "a", [] { return Array<unsigned char>(0); }},
            BuiltRow{"ByteArray", "a", [] { return Array<unsigned char>(1000); }},
            BuiltRow{"ShortArray", "a", [] { return Array<short>(3); }},
            BuiltRow{"DoubleArray", "a", [] { return Array<double>(1000); }},
            BuiltRow{"MappedArray", "a", [] { return Array<long long>(40000); }},
            BuiltRow{"NestedContainers", "c", [] { return static_cast<ZcomContainerEntry*>(Nested()); }}),
        ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<BuiltRow, bool>>& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Framed" : "Streamed");
    });

}  // namespace
