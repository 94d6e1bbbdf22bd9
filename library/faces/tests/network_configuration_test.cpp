// Network configurations by kind, the processor inventory, the device
// booking and the inter-process file lock.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "api/cpu_info.h"
#include "faces/dl_configuration_manager.h"
#include "faces/dl_device_inventory.h"
#include "faces/dl_gpu_booking.h"
#include "faces/inter_process_file_lock.h"

namespace {

// One kind's expected configurations: cpu is the row stored for "CPU", byDefault the separate
// default one.
struct KindRow {
    const char* name;
    int32_t kind;
    DL_Configuration cpu, byDefault;
};

class ConfigurationByKind : public ::testing::TestWithParam<KindRow> {};

// Compares the six fields the rows give; flag is false for every kind tested.
void ExpectRow(const DL_Configuration& got, const DL_Configuration& want) {
    EXPECT_EQ(got.device, want.device);
    EXPECT_EQ(got.batchSize, want.batchSize);
    EXPECT_EQ(got.inputChannels, want.inputChannels);
    EXPECT_EQ(got.inputHeight, want.inputHeight);
    EXPECT_EQ(got.inputWidth, want.inputWidth);
    EXPECT_EQ(got.pad, want.pad);
    EXPECT_FALSE(got.flag);
}

TEST_P(ConfigurationByKind, CpuRowAndDefault) {
    const KindRow& row = GetParam();
    DL_ConfigurationManager manager(row.kind, "model");
    EXPECT_EQ(manager.modelName, "model");
    // Each known kind holds exactly one configuration, the one getConfiguration returns.
    ASSERT_EQ(manager.configurations.size(), 1u);
    ExpectRow(*manager.getConfiguration(), row.cpu);
    ASSERT_TRUE(manager.defaultConfiguration);
    ExpectRow(*manager.defaultConfiguration, row.byDefault);
}

// Kinds 0 and 9 are the first and last known; -1 and 10 below have none.
INSTANTIATE_TEST_SUITE_P(
    NetworkConfiguration, ConfigurationByKind,
    ::testing::Values(KindRow{"Landmarks", 5, {"CPU", 1, 3, 192, 192, 0}, {"CPU", 1, 3, 192, 192, 0}},
                      // Inner tile 256 - 2 x 12 = 232 at scale 1.
                      KindRow{"BorderedTiles", 7, {"CPU", 1, 1, 256, 256, 12}, {"CPU", 1, 1, 120, 120, 8}},
                      KindRow{
                          "DefaultDiffersInPad", 4, {"CPU", 1, 3, 512, 512, 0}, {"CPU", 1, 3, 512, 512, 8}},
                      KindRow{"Vector", 3, {"CPU", 1, 1, 1, 1404, 0}, {"CPU", 1, 1, 1, 1404, 0}},
                      KindRow{"First", 0, {"CPU", 1, 3, 224, 224, 0}, {"CPU", 1, 3, 224, 224, 0}},
                      KindRow{"Last", 9, {"CPU", 1, 3, 256, 256, 8}, {"CPU", 1, 3, 120, 120, 8}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NetworkConfiguration, UnknownKindHasNoConfiguration) {
    for (int32_t kind : {-1, 10}) {
        DL_ConfigurationManager manager(kind, "x");
        EXPECT_TRUE(manager.configurations.empty());
        EXPECT_FALSE(manager.defaultConfiguration);
        // getConfiguration throws std::out_of_range when the manager holds no configuration.
        EXPECT_THROW(manager.getConfiguration(), std::out_of_range);
    }
}

TEST(NetworkConfiguration, OnlyInventoryDevicesAreConfigured) {
    DL_ConfigurationManager manager(1, "x");
    // The inventory holds no GPU, so this row is dropped rather than stored.
    manager.addConfiguration("GPU", 4, 3, 64, 64, 0, false);
    EXPECT_EQ(manager.configurations.count("GPU"), 0u);
    // Kind 1 already carries a CPU row; adding another replaces it, as the batch size of 2 shows.
    manager.addConfiguration("CPU", 2, 3, 64, 64, 4, false);
    EXPECT_EQ(manager.getConfiguration()->batchSize, 2) << "a later row replaces the earlier one";
}

TEST(NetworkConfiguration, InventoryHoldsTheProcessor) {
    // Cleared first, so the check shows the inventory itself sets the variable.
    unsetenv("CUDA_DEVICE_ORDER");
    DL_DeviceInventory inventory;
    ASSERT_NE(std::getenv("CUDA_DEVICE_ORDER"), nullptr);
    EXPECT_STREQ(std::getenv("CUDA_DEVICE_ORDER"), "PCI_BUS_ID");
    EXPECT_TRUE(inventory.hasDeviceType("CPU"));
    EXPECT_FALSE(inventory.hasDeviceType("GPU"));
    ASSERT_TRUE(inventory.selectedEntry());
    EXPECT_EQ(inventory.selectedEntry()->id, 0);
    EXPECT_EQ(inventory.selectedEntry()->name, "CPU");
    // Memory is in bytes: the machine's physical memory in MiB times 1048576.
    EXPECT_EQ(inventory.selectedEntry()->memory, uint64_t(PhysicalMemoryMiB()) * 1048576u);
    EXPECT_TRUE(inventory.gpus->devices.empty());
}

TEST(NetworkConfiguration, BookingIsOneProcessWideCpu) {
    // instance returns one object for the whole process.
    EXPECT_EQ(&DL_GPUBooking::instance(), &DL_GPUBooking::instance());
    EXPECT_EQ(DL_GPUBooking::instance().device(), "CPU");
}

// A lock file of its own for one test, removed afterwards.
class LockFile {
  public:
    explicit LockFile(const std::string& content) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The file name joins the process id and the test name, so parallel test processes never
        // share a lock file.
        path = (std::filesystem::temp_directory_path() /
                ("zirida_lock_" + std::to_string(getpid()) + "_" + info->name()))
                   .string();
        std::ofstream(path, std::ios::binary) << content;
    }
    ~LockFile() { std::filesystem::remove(path); }
    std::string path;
};

TEST(InterProcessFileLock, SecondHolderWaitsThenFailsAfterTimeout) {
    LockFile file("holder");
    auto first = std::make_unique<InterProcessFileLock>(file.path);
    ASSERT_EQ(first->lock(5), 0);
    EXPECT_TRUE(first->locked());
    // The 6 bytes of "holder" are read when the lock is taken, and the lock offset is placed right
    // after them.
    EXPECT_EQ(first->bytesRead, 6u);
    EXPECT_EQ(first->lockOffset, 6u);
    // Locking again while holding returns 0 without waiting.
    EXPECT_EQ(first->lock(5), 0) << "a held lock is kept";
    InterProcessFileLock second(file.path);
    // A second object on the same file cannot lock while the first holds it, and gives -1 once its
    // wait, the second argument, runs out.
    EXPECT_EQ(second.lock(5, 50), -1);
    EXPECT_FALSE(second.locked());
    // Destroying the first object closes its file, which frees the lock.
    first.reset();
    EXPECT_EQ(second.lock(5, 1000), 0) << "free once the holder closed the file";
}

TEST(InterProcessFileLock, MissingFileFailsAfterTimeout) {
    InterProcessFileLock lock("/nonexistent-folder/zirida.lock");
    // A file that cannot be opened fails like a held lock: -1 after the wait.
    EXPECT_EQ(lock.lock(5, 30), -1);
    EXPECT_FALSE(lock.locked());
}

TEST(InterProcessFileLock, EmptyFileLocks) {
    LockFile file("");
    InterProcessFileLock lock(file.path);
    EXPECT_EQ(lock.lock(5, 100), 0);
    // Nothing to read, yet the lock is taken.
    EXPECT_EQ(lock.bytesRead, 0u);
}

}  // namespace
