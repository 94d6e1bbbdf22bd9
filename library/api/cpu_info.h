// What the library runs on: processor vendor and model, core and logical
// processor counts, instruction-set features, base frequency and installed
// memory. Built once by the constructor; plain values afterwards.
#pragma once

#include <cstdint>
#include <string>

class CPUInfo {
  public:
    CPUInfo();

    std::string vendor;          // CPUID leaf 0: EBX, EDX, ECX
    std::string model;           // brand text of leaves 0x80000002..4
    int32_t threadsPerCore = 0;  // 0 until known
    int32_t cores = 0;           // 0 until known
    int32_t logicalProcessors = 0;
    float baseFrequency = 0.0f;   // MHz, leaf 0x16; 0 when not reported
    int64_t memory = 0;           // installed physical memory in MiB, rounded
    bool hyperThreading = false;  // leaf 1 EDX bit 28
    bool sse = false;             // leaf 1 EDX bit 25
    bool sse2 = false;            // leaf 1 EDX bit 26
    bool sse3 = false;            // leaf 1 ECX bit 0
    bool sse41 = false;           // leaf 1 ECX bit 19
    bool sse42 = false;           // leaf 1 ECX bit 20
    bool avx = false;             // leaf 1 ECX bit 28
    bool avx2 = false;            // leaf 7 sub-leaf 0 EBX bit 5
};

// Fills info anew, as the constructor does; for holders that keep one record
// and refresh it. Never fails.
void QuerySystemInfo(CPUInfo& info);

// Raw register values of the identification leaves the constructor reads;
// the counting rules work on this so that they can be tested for any
// processor.
struct CpuIdLeaves {
    uint32_t highestLeaf = 0;            // leaf 0 EAX
    uint32_t vendorRegs[3] = {0, 0, 0};  // leaf 0 EBX, EDX, ECX
    uint32_t leaf1Ebx = 0, leaf1Ecx = 0, leaf1Edx = 0;
    uint32_t leaf4Eax = 0;
    uint32_t leaf7Ebx = 0;
    uint32_t leaf11[4][2] = {};   // levels 0..3 of leaf 11: EBX, ECX
    uint32_t highestExtLeaf = 0;  // leaf 0x80000000 EAX
    uint32_t leaf80000008Ecx = 0;
    uint32_t brandRegs[12] = {};  // leaves 0x80000002..4, EAX..EDX each
    uint32_t leaf16Eax = 0;
};

// Reads the leaves from the processor (all zero where there is no CPUID).
CpuIdLeaves ReadCpuIdLeaves();

// Fills the processor fields of info from the leaves (construction steps 1
// to 8; memory is not touched).
void FillCpuFields(CPUInfo& info, const CpuIdLeaves& leaves);

// Installed physical memory in MiB, rounded to the nearest integer; 0 when
// the operating system does not tell.
int64_t PhysicalMemoryMiB();

// Number of bit positions up to and including the highest set bit of the low
// 32 bits of the process's processor affinity mask (0b1011 gives 4); 0 when
// the mask cannot be read or is empty.
int32_t AffinityProcessorCount();
