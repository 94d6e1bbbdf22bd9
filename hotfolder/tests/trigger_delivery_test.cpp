// A folder job's trigger file is delivered into the destination without
// replacing anything there: also where the destination's file system has
// neither the no-replace rename nor hard links (FAT and exFAT through
// FUSE). A file of its name with the same bytes counts as the trigger
// delivered (up to the size compared). A trigger that cannot be delivered
// is a failure said with its cause; it waits in the trigger folder with its
// record.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "hotfolder/tests/zirida_job_test_support.h"
#include "hotfolder/zirida_job.h"
#include "platform/tests/helpers/name_limit_folder.h"

namespace {

using namespace zirida_job_test;
namespace fs = std::filesystem;

struct DeliveryRow {
    const char* label;
    bool usbStick;  // the destination lies on a folder without links
    // What a file of the trigger's name in the destination holds: null for
    // none, "=" for the trigger's own bytes.
    const char* there;
    // The trigger is larger than the bytes compared.
    bool large;
    bool delivered;
};

class TriggerDelivery : public JobFixture, public ::testing::WithParamInterface<DeliveryRow> {};

TEST_P(TriggerDelivery, ArrivesOrIsAFailure) {
    const DeliveryRow& row = GetParam();
    std::unique_ptr<NameLimitFolder> fuse;
    if (row.usbStick) {
        fuse = std::make_unique<NameLimitFolder>(scratch_.Folder("usb"));
        if (!fuse->Ready()) GTEST_SKIP() << fuse->Reason();
        destination = fuse->Path();
    }
    const std::string batch = scratch_.Folder("hot/album");
    scratch_.File("hot/album/p.jpg", "p");
    const std::string trigger = row.large ? std::string(kMaxComparedTriggerBytes + 1, 't') : "trigger";
    scratch_.File("hot/album/go.trg", trigger);
    const std::string final = destination + "/album";
    const std::string there = row.there == nullptr || std::string(row.there) != "=" ? "the user's" : trigger;
    if (row.there != nullptr) {
        fs::create_directories(final);
        std::ofstream(final + "/go.trg", std::ios::binary) << there;
    }
    auto settings =
        std::make_unique<CJobSettings>(true, batch, destination, "go.trg", "jpg", "", "", 2, "", "", false);
    CZiridaJob job(executor.get(), batch, std::move(settings));
    job.Execute(0, 0, nullptr);

    EXPECT_EQ(ReadText(final + "/p.jpg"), "enhanced:p");
    if (row.delivered) {
        EXPECT_EQ(ReadText(final + "/go.trg"), trigger);
        EXPECT_EQ(EventTexts(5), "");
        EXPECT_EQ(job.TriggerNotDelivered(), "");
        EXPECT_TRUE(fs::is_empty(environment.triggerFolder));
        return;
    }
    // The user's file stays; the trigger and its record wait.
    EXPECT_EQ(ReadText(final + "/go.trg"), there);
    EXPECT_NE(job.TriggerNotDelivered().find("File exists"), std::string::npos) << job.TriggerNotDelivered();
    EXPECT_NE(EventTexts(5).find(job.TriggerNotDelivered()), std::string::npos) << EventTexts(5);
    const std::string waiting = job.Settings()->temporaryTrigger;
    EXPECT_EQ(ReadText(waiting), trigger);
    EXPECT_EQ(ReadText(SavedTriggerRecord(waiting)), batch + "/go.trg");
}

INSTANTIATE_TEST_SUITE_P(
    Destinations, TriggerDelivery,
    ::testing::Values(DeliveryRow{"UsbStickFolder", true, nullptr, false, true},
                      DeliveryRow{"UsbStickFolderHoldingTheTrigger", true, "", false, false},
                      DeliveryRow{"FolderHoldingTheTrigger", false, "", false, false},
                      DeliveryRow{"FolderHoldingTheSameTrigger", false, "=", false, true},
                      DeliveryRow{"FolderHoldingTheSameTriggerOverTheSizeCompared", false, "=", true, false}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
