// The devices networks can run on. This library runs them on the processor
// only: the inventory holds one entry, "CPU", described by CPUInfo, and an
// empty table of graphics processors.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "api/cpu_info.h"

struct CPUInfoEntry {
    int32_t id = 0;
    std::string name;
    std::string type;
    uint64_t memory = 0;  // bytes
};

// Graphics processors of the machine: always none here.
struct GPUInfo {
    std::vector<CPUInfoEntry> devices;
};

class DL_DeviceInventory {
  public:
    // Sets CUDA_DEVICE_ORDER=PCI_BUS_ID in the process environment, describes
    // the processor and selects its entry.
    DL_DeviceInventory();
    DL_DeviceInventory(const DL_DeviceInventory&) = delete;
    DL_DeviceInventory& operator=(const DL_DeviceInventory&) = delete;

    bool hasDeviceType(const std::string& type) const;
    std::shared_ptr<CPUInfoEntry> selectedEntry() const { return selected; }

    std::map<std::string, std::shared_ptr<CPUInfoEntry>> entries;
    std::shared_ptr<CPUInfo> processor;
    std::shared_ptr<GPUInfo> gpus;
    std::shared_ptr<CPUInfoEntry> selected;
};
