/*
 * Builds a single-entry device table: the processor, described by QuerySystemInfo, becomes the
 * "CPU" entry and the selected device, and hasDeviceType scans the entry types.
 */
#include "dl_device_inventory.h"

#include <cstdlib>

DL_DeviceInventory::DL_DeviceInventory() {
    setenv("CUDA_DEVICE_ORDER", "PCI_BUS_ID", 1);
    processor = std::make_shared<CPUInfo>();
    QuerySystemInfo(*processor);
    gpus = std::make_shared<GPUInfo>();
    auto cpu = std::make_shared<CPUInfoEntry>();
    cpu->id = 0;
    cpu->name = "CPU";
    cpu->type = "CPU";
    // Multiplies processor->memory by 2^20 into bytes, treating a negative value as 0.
    cpu->memory = uint64_t(processor->memory > 0 ? processor->memory : 0) * 1048576u;
    entries["CPU"] = cpu;
    selected = cpu;
}

bool DL_DeviceInventory::hasDeviceType(const std::string& type) const {
    for (const auto& entry : entries)
        if (entry.second->type == type) return true;
    return false;
}
