// Run configurations of the networks: for each network kind (0 to 9) the
// batch size, input channels, input height and width (border included) and
// the border of the network input, on the one device of this library, the
// processor ("CPU"). A manager is built for each load attempt of a network
// and owns the inventory of the machine's devices.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "faces/dl_device_inventory.h"

struct DL_Configuration {
    std::string device;  // device type the row is for
    int32_t batchSize = 0;
    int32_t inputChannels = 0;
    int32_t inputHeight = 0;  // full input, border on both sides included
    int32_t inputWidth = 0;
    int32_t pad = 0;  // border in pixels on every side
    bool flag = false;
};

class DL_ConfigurationManager {
  public:
    DL_ConfigurationManager(int32_t kind, const std::string& modelName);
    virtual ~DL_ConfigurationManager();
    DL_ConfigurationManager(const DL_ConfigurationManager&) = delete;
    DL_ConfigurationManager& operator=(const DL_ConfigurationManager&) = delete;

    // Stores a configuration under the device type (replacing an earlier
    // one) when the inventory has a device of that type.
    void addConfiguration(const std::string& deviceType, int32_t batchSize, int32_t channels, int32_t height,
                          int32_t width, int32_t pad, bool flag);
    // Adds the "CPU" row of the manager's kind; nothing for other kinds.
    void buildConfigurations();
    // The configuration of the inventory's selected device; throws
    // std::out_of_range when there is none (a kind outside 0 to 9).
    std::shared_ptr<DL_Configuration> getConfiguration() const;

    std::string modelName;
    std::map<std::string, std::shared_ptr<DL_Configuration>> configurations;
    std::shared_ptr<DL_Configuration> defaultConfiguration;  // null for kinds outside 0 to 9
    std::unique_ptr<DL_DeviceInventory> inventory;
    int32_t kind = 0;
};
