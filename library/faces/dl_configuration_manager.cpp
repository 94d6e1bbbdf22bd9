/*
 * Builds the configurations for one network kind by indexing two constant tables by kind. The
 * processor row is stored in the map under the device type "CPU", and the other row becomes the
 * default configuration. The constructor creates the inventory before filling either, because both
 * read it. getConfiguration then looks the map up by the selected entry's name, which the
 * inventory sets to "CPU", the same key the row was stored under.
 */
#include "dl_configuration_manager.h"

namespace {

// One table row, in the field order of DL_Configuration after the device.
struct KindRow {
    int32_t batch, channels, height, width, pad;
};

constexpr int32_t kKinds = 10;
// Per kind: the processor row and the default configuration. Kind 5 is the
// facial landmark network.
constexpr KindRow kCpuRows[kKinds] = {
    {1, 3, 224, 224, 0}, {1, 1, 24, 24, 0},  {1, 1, 64, 64, 0},    {1, 1, 1, 1404, 0},  {1, 3, 512, 512, 0},
    {1, 3, 192, 192, 0}, {1, 1, 1, 1670, 0}, {1, 1, 256, 256, 12}, {1, 3, 224, 224, 0}, {1, 3, 256, 256, 8},
};
// The two tables differ only for kinds 4, 7 and 9. For example, kind 7 is 256 x 256 with border 12
// in the processor table and 120 x 120 with border 8 here.
constexpr KindRow kDefaultRows[kKinds] = {
    {1, 3, 224, 224, 0}, {1, 1, 24, 24, 0},  {1, 1, 64, 64, 0},   {1, 1, 1, 1404, 0},  {1, 3, 512, 512, 8},
    {1, 3, 192, 192, 0}, {1, 1, 1, 1670, 0}, {1, 1, 120, 120, 8}, {1, 3, 224, 224, 0}, {1, 3, 120, 120, 8},
};

bool KnownKind(int32_t kind) { return kind >= 0 && kind < kKinds; }

}  // namespace

DL_ConfigurationManager::DL_ConfigurationManager(int32_t kind, const std::string& modelName)
    : modelName(modelName), inventory(std::make_unique<DL_DeviceInventory>()), kind(kind) {
    buildConfigurations();
    if (KnownKind(kind)) {
        const KindRow& r = kDefaultRows[kind];
        defaultConfiguration = std::make_shared<DL_Configuration>(DL_Configuration{
            inventory->selectedEntry()->type, r.batch, r.channels, r.height, r.width, r.pad, false});
    }
}

DL_ConfigurationManager::~DL_ConfigurationManager() = default;

void DL_ConfigurationManager::addConfiguration(const std::string& deviceType, int32_t batchSize,
                                               int32_t channels, int32_t height, int32_t width, int32_t pad,
                                               bool flag) {
    // With no device of that type, nothing is stored, so a later getConfiguration for that device
    // throws.
    if (!inventory->hasDeviceType(deviceType)) return;
    configurations[deviceType] = std::make_shared<DL_Configuration>(
        DL_Configuration{deviceType, batchSize, channels, height, width, pad, flag});
}

void DL_ConfigurationManager::buildConfigurations() {
    // An unknown kind leaves the map empty, so getConfiguration throws std::out_of_range for it.
    if (!KnownKind(kind)) return;
    const KindRow& r = kCpuRows[kind];
    addConfiguration("CPU", r.batch, r.channels, r.height, r.width, r.pad, false);
}

std::shared_ptr<DL_Configuration> DL_ConfigurationManager::getConfiguration() const {
    return configurations.at(inventory->selectedEntry()->name);
}
