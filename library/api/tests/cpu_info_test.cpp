/*
 * Builds CpuIdLeaves by hand and passes them through FillCpuFields, checking the core,
 * logical-processor and threads-per-core counts for Intel and AMD leaf layouts. Further tests
 * check the feature flags, the brand text, the base frequency and the message printed for an
 * unknown vendor. A last test compares a default-built CPUInfo on this machine with one refilled
 * by QuerySystemInfo.
 */
#include "cpu_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Exactly 12 bytes of the vendor text are copied, with no terminator. Every leaf not set here
// keeps the value CpuIdLeaves starts with.
CpuIdLeaves LeavesFor(const char* vendor12, uint32_t highestLeaf) {
    CpuIdLeaves l;
    l.highestLeaf = highestLeaf;
    std::memcpy(l.vendorRegs, vendor12, 12);
    return l;
}

struct CountRow {
    const char* name;
    CpuIdLeaves leaves;
    int32_t cores;
    int32_t logical;
    int32_t threadsPerCore;
};

CountRow Row(const char* name, CpuIdLeaves l, int32_t cores, int32_t logical, int32_t tpc) {
    return CountRow{name, l, cores, logical, tpc};
}

std::vector<CountRow> CountRows() {
    std::vector<CountRow> rows;
    {
        CpuIdLeaves l = LeavesFor("GenuineIntel", 11);
        // The SMT level reports 2 threads and the core level 8 logical processors, so the row
        // expects 8 / 2 = 4 cores.
        l.leaf11[0][0] = 2;
        l.leaf11[0][1] = 1u << 8;  // SMT level: 2 threads per core
        l.leaf11[1][0] = 8;
        l.leaf11[1][1] = 2u << 8;  // core level: 8 logical processors
        rows.push_back(Row("IntelTopologyLeaf", l, 4, 8, 2));
    }
    {
        CpuIdLeaves l = LeavesFor("GenuineIntel", 3);
        l.leaf1Edx = 1u << 28;  // hyper-threading, no core count below leaf 4
        rows.push_back(Row("IntelOldWithHyperThreading", l, 1, 2, 0));
    }
    {
        CpuIdLeaves l = LeavesFor("GenuineIntel", 4);
        // Leaf 1 EBX bits 16 to 23 give 8 logical processors. Leaf 4 EAX bits 26 to 31 hold 3,
        // that is 3 + 1 = 4 cores, as the row expects.
        l.leaf1Ebx = 8u << 16;
        l.leaf4Eax = 3u << 26;
        l.leaf1Edx = 1u << 28;
        rows.push_back(Row("IntelLeaf4", l, 4, 8, 0));
    }
    {
        CpuIdLeaves l = LeavesFor("AuthenticAMD", 1);
        l.leaf1Ebx = 16u << 16;
        l.leaf1Edx = 1u << 28;
        // Leaf 0x80000008 is available, and its ECX holds 7, giving 7 + 1 = 8 cores beside the 16
        // logical processors from leaf 1.
        l.highestExtLeaf = 0x80000008u;
        l.leaf80000008Ecx = 7;
        rows.push_back(Row("AmdExtendedLeaf", l, 8, 16, 0));
    }
    {
        CpuIdLeaves l = LeavesFor("AuthenticAMD", 1);
        l.leaf1Ebx = 1u << 16;
        l.leaf1Edx = 1u << 28;
        // The extended leaves stop at 0x80000004. With leaf 0x80000008 missing, the row expects 1
        // core and 2 logical processors.
        l.highestExtLeaf = 0x80000004u;
        rows.push_back(Row("AmdWithoutExtendedLeaf", l, 1, 2, 0));
    }
    {
        // The hyper-threading bit 28 of leaf 1 EDX is clear. The row expects 1 core and 1
        // processor despite leaf 1 giving 4 and ECX holding 3.
        CpuIdLeaves l = LeavesFor("AuthenticAMD", 1);
        l.leaf1Ebx = 4u << 16;
        l.highestExtLeaf = 0x80000008u;
        l.leaf80000008Ecx = 3;
        rows.push_back(Row("AmdWithoutHyperThreading", l, 1, 1, 0));
    }
    return rows;
}

class CpuCountTest : public testing::TestWithParam<CountRow> {};

TEST_P(CpuCountTest, CountsCoresAndProcessors) {
    CPUInfo info;
    // The counts start at zero, so a path that leaves a count unset shows up as 0.
    info.cores = info.logicalProcessors = info.threadsPerCore = 0;
    FillCpuFields(info, GetParam().leaves);
    EXPECT_EQ(info.cores, GetParam().cores);
    EXPECT_EQ(info.logicalProcessors, GetParam().logical);
    EXPECT_EQ(info.threadsPerCore, GetParam().threadsPerCore);
}

INSTANTIATE_TEST_SUITE_P(Rows, CpuCountTest, testing::ValuesIn(CountRows()),
                         [](const testing::TestParamInfo<CountRow>& info) { return info.param.name; });

TEST(CpuInfoTest, UnexpectedVendorKeepsCountsZeroAndSaysSo) {
    CPUInfo info;
    info.cores = info.logicalProcessors = 0;
    CpuIdLeaves l = LeavesFor("SomeOtherCPU", 11);
    l.leaf1Edx = 1u << 28;
    // Stdout is captured so the exact message can be compared.
    testing::internal::CaptureStdout();
    FillCpuFields(info, l);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unexpected vendor id\n");
    EXPECT_EQ(info.cores, 0);
    EXPECT_EQ(info.logicalProcessors, 0);
    EXPECT_EQ(info.vendor, "SomeOtherCPU");
}

TEST(CpuInfoTest, FeatureBitsModelAndFrequency) {
    CpuIdLeaves l = LeavesFor("GenuineIntel", 0x16);
    // EDX bits 25 and 26 are SSE and SSE2. ECX bits 0, 20 and 28 are SSE3, SSE4.2 and AVX, while
    // bit 19 (SSE4.1) stays clear. Leaf 7 EBX bit 5 is AVX2. EDX bit 28 is not set, so
    // hyperThreading is false.
    l.leaf1Edx = (1u << 25) | (1u << 26);
    l.leaf1Ecx = (1u << 0) | (1u << 20) | (1u << 28);
    l.leaf7Ebx = 1u << 5;
    l.leaf16Eax = 2400;
    // Only 18 bytes of brand text are written; the rest of brandRegs stays NUL and is trimmed from
    // model.
    std::memcpy(l.brandRegs, "Test CPU @ 2.40GHz", 18);
    CPUInfo info;
    FillCpuFields(info, l);
    EXPECT_TRUE(info.sse);
    EXPECT_TRUE(info.sse2);
    EXPECT_TRUE(info.sse3);
    EXPECT_FALSE(info.sse41);
    EXPECT_TRUE(info.sse42);
    EXPECT_TRUE(info.avx);
    EXPECT_TRUE(info.avx2);
    EXPECT_FALSE(info.hyperThreading);
    EXPECT_EQ(info.model, "Test CPU @ 2.40GHz");  // trailing NULs removed
    EXPECT_FLOAT_EQ(info.baseFrequency, 2400.0f);
}

TEST(CpuInfoTest, FrequencyNeedsLeaf22) {
    // The highest leaf is 0x15, so leaf 0x16 is never read and the frequency stays 0.
    CpuIdLeaves l = LeavesFor("GenuineIntel", 0x15);
    l.leaf16Eax = 2400;
    CPUInfo info;
    info.baseFrequency = 0.0f;
    FillCpuFields(info, l);
    EXPECT_EQ(info.baseFrequency, 0.0f);
}

TEST(CpuInfoTest, ThisMachineReportsMemoryAndProcessors) {
    const CPUInfo info;
    EXPECT_GT(info.memory, 0);
    // The affinity count on this machine is expected to be between 1 and 32.
    EXPECT_GE(AffinityProcessorCount(), 1);
    EXPECT_LE(AffinityProcessorCount(), 32);
    CPUInfo refreshed;
    refreshed.memory = 0;
    refreshed.vendor = "stale";
    QuerySystemInfo(refreshed);
    EXPECT_EQ(refreshed.memory, info.memory);
    EXPECT_EQ(refreshed.vendor, info.vendor);
}

}  // namespace
