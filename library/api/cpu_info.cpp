/*
 * Fills a CPUInfo with the processor's vendor, brand string, instruction-set flags, core and
 * thread counts and base frequency from CPUID leaves, and with the physical memory from the
 * operating system. ReadCpuIdLeaves reads each raw leaf only up to the highest leaf the processor
 * reports, and FillCpuFields decodes them by vendor. Without CPUID the constructor takes the
 * counts from the scheduler affinity or the online processor count.
 */
#include "cpu_info.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define ZIRIDA_HAS_CPUID 1
#else
#define ZIRIDA_HAS_CPUID 0
#endif

namespace {

#if ZIRIDA_HAS_CPUID
struct Regs {
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

Regs Cpuid(uint32_t leaf, uint32_t subLeaf = 0) {
    Regs r;
    __cpuid_count(leaf, subLeaf, r.eax, r.ebx, r.ecx, r.edx);
    return r;
}
#endif

bool Bit(uint32_t value, int bit) { return ((value >> bit) & 1u) != 0; }

// Without the hyper-threading bit both counts become 1. With it, a core count of at most 1 becomes
// 1 and at least two logical processors are assumed.
void ApplyHyperThreadingRule(CPUInfo& info) {
    if (info.hyperThreading) {
        if (info.cores <= 1) {
            info.cores = 1;
            info.logicalProcessors = std::max(info.logicalProcessors, 2);
        }
    } else {
        info.cores = 1;
        info.logicalProcessors = 1;
    }
}

}  // namespace

CpuIdLeaves ReadCpuIdLeaves() {
    CpuIdLeaves l;
#if ZIRIDA_HAS_CPUID
    const Regs r0 = Cpuid(0);
    l.highestLeaf = r0.eax;
    l.vendorRegs[0] = r0.ebx;
    l.vendorRegs[1] = r0.edx;
    l.vendorRegs[2] = r0.ecx;
    // Each leaf is read only when the highest basic or extended leaf reaches it; fields for unread
    // leaves stay at their defaults.
    if (l.highestLeaf >= 1) {
        const Regs r1 = Cpuid(1);
        l.leaf1Ebx = r1.ebx;
        l.leaf1Ecx = r1.ecx;
        l.leaf1Edx = r1.edx;
    }
    if (l.highestLeaf >= 4) l.leaf4Eax = Cpuid(4).eax;
    if (l.highestLeaf >= 7) l.leaf7Ebx = Cpuid(7, 0).ebx;
    if (l.highestLeaf >= 11) {
        // Reads the first four topology levels of leaf 11; FillCpuFields sorts them by level type.
        for (uint32_t level = 0; level < 4; ++level) {
            const Regs r = Cpuid(11, level);
            l.leaf11[level][0] = r.ebx;
            l.leaf11[level][1] = r.ecx;
        }
    }
    if (l.highestLeaf >= 0x16) l.leaf16Eax = Cpuid(0x16).eax;
    l.highestExtLeaf = Cpuid(0x80000000u).eax;
    if (l.highestExtLeaf >= 0x80000004u) {
        for (uint32_t k = 0; k < 3; ++k) {
            const Regs r = Cpuid(0x80000002u + k);
            l.brandRegs[4 * k + 0] = r.eax;
            l.brandRegs[4 * k + 1] = r.ebx;
            l.brandRegs[4 * k + 2] = r.ecx;
            l.brandRegs[4 * k + 3] = r.edx;
        }
    }
    if (l.highestExtLeaf >= 0x80000008u) l.leaf80000008Ecx = Cpuid(0x80000008u).ecx;
#endif
    return l;
}

void FillCpuFields(CPUInfo& info, const CpuIdLeaves& l) {
    const uint32_t h = l.highestLeaf;
    char vendor[13] = {};
    // The vendor string is the twelve bytes of EBX, EDX, ECX in that order.
    std::memcpy(vendor, l.vendorRegs, 12);
    info.vendor.assign(vendor, 12);

    info.hyperThreading = Bit(l.leaf1Edx, 28);
    info.sse = Bit(l.leaf1Edx, 25);
    info.sse2 = Bit(l.leaf1Edx, 26);
    info.sse3 = Bit(l.leaf1Ecx, 0);
    info.sse41 = Bit(l.leaf1Ecx, 19);
    info.sse42 = Bit(l.leaf1Ecx, 20);
    info.avx = Bit(l.leaf1Ecx, 28);
    info.avx2 = Bit(l.leaf7Ebx, 5);

    std::string upper = info.vendor;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper.find("INTEL") != std::string::npos) {
        if (h >= 11) {
            for (int level = 0; level < 4; ++level) {
                // Level type 1 gives the threads per core and type 2 the logical processors.
                // Example: 2 threads and 16 logical processors give 8 cores.
                const uint32_t type = (l.leaf11[level][1] >> 8) & 0xFF;
                const int32_t count = static_cast<int32_t>(l.leaf11[level][0] & 0xFFFF);
                if (type == 1) info.threadsPerCore = count;
                if (type == 2) info.logicalProcessors = count;
            }
            // When no SMT level was found, the core count is left unchanged.
            if (info.threadsPerCore != 0) info.cores = info.logicalProcessors / info.threadsPerCore;
        } else {
            if (h >= 1) info.logicalProcessors = static_cast<int32_t>((l.leaf1Ebx >> 16) & 0xFF);
            // Bits 26 to 31 of leaf 4 EAX plus one. Example: a field of 3 gives 4 cores.
            if (h >= 4) info.cores = static_cast<int32_t>(((l.leaf4Eax >> 26) + 1) & 63);
            ApplyHyperThreadingRule(info);
        }
    } else if (upper.find("AMD") != std::string::npos) {
        if (h >= 1) info.logicalProcessors = static_cast<int32_t>((l.leaf1Ebx >> 16) & 0xFF);
        // The low byte of ECX plus one. Example: a field of 7 gives 8 cores.
        if (l.highestExtLeaf >= 0x80000008u) info.cores = static_cast<int32_t>((l.leaf80000008Ecx & 255) + 1);
        ApplyHyperThreadingRule(info);
    } else {
        std::puts("Unexpected vendor id");
    }

    char brand[49] = {};
    std::memcpy(brand, l.brandRegs, 48);
    info.model.assign(brand, 48);
    while (!info.model.empty() && info.model.back() == '\0') info.model.pop_back();

    if (h >= 0x16) info.baseFrequency = static_cast<float>(l.leaf16Eax);
}

int64_t PhysicalMemoryMiB() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    const double bytes = static_cast<double>(pages) * static_cast<double>(pageSize);
    // Rounds to the nearest MiB; 0 when either value is unavailable.
    return static_cast<int64_t>(bytes / 1048576.0 + 0.5);
}

int32_t AffinityProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0) return 0;
    int32_t count = 0;
    // Counts up to the highest allowed processor among the first 32, so a set {0, 3} gives 4.
    for (int cpu = 0; cpu < 32; ++cpu) {
        if (CPU_ISSET(cpu, &set)) count = cpu + 1;
    }
    return count;
}

CPUInfo::CPUInfo() {
#if ZIRIDA_HAS_CPUID
    FillCpuFields(*this, ReadCpuIdLeaves());
#else
    // Without CPUID the identification fields stay empty and the counts come
    // from the operating system.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        logicalProcessors = CPU_COUNT(&set);
    } else {
        const long online = sysconf(_SC_NPROCESSORS_ONLN);
        logicalProcessors = online > 0 ? static_cast<int32_t>(online) : 0;
    }
    cores = logicalProcessors;
    threadsPerCore = logicalProcessors > 0 ? 1 : 0;
#endif
    // The memory is filled on both paths.
    memory = PhysicalMemoryMiB();
}

// Refreshes every field by building a new CPUInfo.
void QuerySystemInfo(CPUInfo& info) { info = CPUInfo(); }
