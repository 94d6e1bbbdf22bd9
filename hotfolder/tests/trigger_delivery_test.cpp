// A folder job's trigger file is delivered into the destination without
// replacing anything there: also where the destination's file system has
// neither the no-replace rename nor hard links (FAT and exFAT through
// FUSE). A trigger that cannot be delivered is a failure said with its
// cause; it waits in the trigger folder with its record.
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
    bool usbStick;      // the destination lies on a folder without links
    bool triggerThere;  // the destination holds a file of the trigger's name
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
    scratch_.File("hot/album/go.trg", "trigger");
    const std::string final = destination + "/album";
    if (row.triggerThere) {
        fs::create_directories(final);
        std::ofstream(final + "/go.trg") << "the user's";
    }
    auto settings =
        std::make_unique<CJobSettings>(true, batch, destination, "go.trg", "jpg", "", "", 2, "", "", false);
    CZiridaJob job(executor.get(), batch, std::move(settings));
    job.Execute(0, 0, nullptr);

    EXPECT_EQ(ReadText(final + "/p.jpg"), "enhanced:p");
    if (!row.triggerThere) {
        EXPECT_EQ(ReadText(final + "/go.trg"), "trigger");
        EXPECT_EQ(EventTexts(5), "");
        EXPECT_EQ(job.TriggerNotDelivered(), "");
        EXPECT_TRUE(fs::is_empty(environment.triggerFolder));
        return;
    }
    // The user's file stays; the trigger and its record wait.
    EXPECT_EQ(ReadText(final + "/go.trg"), "the user's");
    EXPECT_NE(job.TriggerNotDelivered().find("File exists"), std::string::npos) << job.TriggerNotDelivered();
    EXPECT_NE(EventTexts(5).find(job.TriggerNotDelivered()), std::string::npos) << EventTexts(5);
    const std::string waiting = job.Settings()->temporaryTrigger;
    EXPECT_EQ(ReadText(waiting), "trigger");
    EXPECT_EQ(ReadText(SavedTriggerRecord(waiting)), batch + "/go.trg");
}

INSTANTIATE_TEST_SUITE_P(Destinations, TriggerDelivery,
                         ::testing::Values(DeliveryRow{"UsbStickFolder", true, false},
                                           DeliveryRow{"UsbStickFolderHoldingTheTrigger", true, true},
                                           DeliveryRow{"FolderHoldingTheTrigger", false, true}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
