// Saving on a volume without an exchange or a no-replace rename (exFAT
// through FUSE, a FUSE pass-through): another writer renaming its file over
// the name at each step of a save never loses it. The save stands at its
// test gate while the writer acts, as often as a user would save in a long
// session; each time the writer's file holds the name, the file the user
// agreed to replace is kept and said where, and nothing hidden is left.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/file_services.h"
#include "platform/tests/helpers/name_limit_folder.h"
#include "platform/tests/helpers/no_exchange_folder.h"
#include "platform/tests/helpers/save_gate.h"
#include "platform/tests/helpers/scratch_folder.h"
#include "platform/tests/helpers/separate_volume.h"

namespace {

namespace fs = std::filesystem;

// A pass-through whose created files cannot be read back is a share that
// hands out a created file for writing only.
enum class Volume { kExfat, kPassThrough, kWriteOnlyCreates };

// How often the writer comes at the step: a long session's saves.
constexpr int kTries = 500;

struct RaceRow {
    const char* name;
    Volume volume;
    bool agreed;       // an agreed replace, else a save to a free name
    const char* step;  // the gate point the other writer acts at
    int tries = kTries;
};

using scratch::Read;

void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

using scratch::Names;

class SaveRaceTest : public ::testing::TestWithParam<RaceRow> {
  protected:
    void TearDown() override { volume_.reset(); }
    // The folder on the row's volume; empty with the reason when it cannot
    // be mounted here. The volume lies in memory, so that the saves'
    // flushes cost no disk writes on a busy machine.
    std::string Mount(std::string& reason) {
        volume_ = std::make_unique<MemoryNoExchangeFolder>(
            "platform_save_race_" + std::to_string(int(GetParam().volume)) + "_" + GetParam().name,
            GetParam().volume == Volume::kExfat, GetParam().volume == Volume::kWriteOnlyCreates);
        reason = volume_->Reason();
        return volume_->Ready() ? volume_->Path() : std::string();
    }

    // Saves row.tries times, the other writer acting at the row's step.
    void Race();

    std::unique_ptr<MemoryNoExchangeFolder> volume_;
};

void SaveRaceTest::Race() {
    const RaceRow& row = GetParam();
    std::string reason;
    const std::string folder = Mount(reason);
    if (folder.empty()) GTEST_SKIP() << reason;
    const std::string path = folder + "/x.jpg";
    const std::string beside = folder + "/x (2).jpg";
    const std::string point = std::string(row.step) + " " + path;
    std::string writers;
    int reached = 0;
    const auto writer = [&](const std::string& at) {
        if (at != point) return;
        ++reached;
        Write(folder + "/other", writers);
        ASSERT_EQ(::rename((folder + "/other").c_str(), path.c_str()), 0);
    };
    const bool before = std::string(row.step) == "exchanging";
    gate_testing::SaveGate gate(writer, before ? platform::kSaveTestGate : platform::kSaveTakenOutTestGate);
    ASSERT_TRUE(gate.Ready());
    int askedAgain = 0, told = 0;
    for (int i = 0; i < row.tries; ++i) {
        SCOPED_TRACE("try " + std::to_string(i));
        const std::string users = "the user's photo " + std::to_string(i);
        writers = "another writer's file " + std::to_string(i);
        const std::string saved = "the saved photo " + std::to_string(i);
        platform::ExistingFile agreed;
        if (row.agreed) {
            Write(path, users);
            agreed = platform::ExistingFileAt(path);
        }
        const char* stage = "";
        std::string why;
        platform::FilesChanged changed;
        const int result =
            platform::SaveFileContents(path, reinterpret_cast<const unsigned char*>(saved.data()),
                                       saved.size(), agreed, stage, why, nullptr, &changed);
        ASSERT_EQ(reached, i + 1) << "the save never stood at " << point;
        // The writer's file holds the name; the save is asked about again,
        // or says where the file the user agreed to is.
        ASSERT_EQ(Read(path), writers) << why;
        std::vector<std::string> expected = {"x.jpg"};
        if (result == EEXIST) {
            ++askedAgain;
            EXPECT_TRUE(why.empty()) << why;
        } else {
            ASSERT_EQ(result, EIO) << stage << ": " << why;
            ASSERT_TRUE(row.agreed) << why;
            ++told;
            EXPECT_EQ(changed.kind, platform::FilesChanged::Kind::kCameUnder) << why;
            EXPECT_EQ(changed.kept, beside) << why;
            EXPECT_EQ(Read(beside), users) << why;
            EXPECT_NE(why.find(beside), std::string::npos) << why;
            expected.insert(expected.begin(), "x (2).jpg");
        }
        ASSERT_EQ(Names(folder), expected);
        for (const std::string& name : expected) ASSERT_EQ(::unlink((folder + "/" + name).c_str()), 0);
    }
    EXPECT_EQ(askedAgain + told, row.tries);
}

// One suite per volume, so that they run side by side.
class SaveRaceOnExfat : public SaveRaceTest {};
class SaveRaceOnAPassThrough : public SaveRaceTest {};
class SaveRaceOnAShareThatCreatesWriteOnly : public SaveRaceTest {};

TEST_P(SaveRaceOnExfat, TheOtherWritersFileIsNeverLost) { Race(); }
TEST_P(SaveRaceOnAPassThrough, TheOtherWritersFileIsNeverLost) { Race(); }
TEST_P(SaveRaceOnAShareThatCreatesWriteOnly, TheOtherWritersFileIsNeverLost) { Race(); }

std::string RowName(const ::testing::TestParamInfo<RaceRow>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Rows, SaveRaceOnExfat,
                         ::testing::Values(RaceRow{"AgreedBeforeTheMoveAside", Volume::kExfat, true,
                                                   "exchanging"},
                                           RaceRow{"AgreedMovedAside", Volume::kExfat, true, "moved aside"},
                                           RaceRow{"AgreedChecked", Volume::kExfat, true, "checked"},
                                           RaceRow{"AgreedNameTaken", Volume::kExfat, true, "name taken"},
                                           RaceRow{"AgreedPlaced", Volume::kExfat, true, "placed"},
                                           RaceRow{"FreeNameTaken", Volume::kExfat, false, "name taken"},
                                           RaceRow{"FreePlaced", Volume::kExfat, false, "placed"}),
                         RowName);

INSTANTIATE_TEST_SUITE_P(
    Rows, SaveRaceOnAPassThrough,
    ::testing::Values(RaceRow{"AgreedBeforeTheMoveAside", Volume::kPassThrough, true, "exchanging"},
                      RaceRow{"AgreedMovedAside", Volume::kPassThrough, true, "moved aside"},
                      RaceRow{"AgreedChecked", Volume::kPassThrough, true, "checked"},
                      RaceRow{"AgreedNameTaken", Volume::kPassThrough, true, "name taken"},
                      RaceRow{"AgreedPlaced", Volume::kPassThrough, true, "placed"},
                      RaceRow{"FreeNameTaken", Volume::kPassThrough, false, "name taken"},
                      RaceRow{"FreePlaced", Volume::kPassThrough, false, "placed"}),
    RowName);

// Where the files a save creates cannot be read back through the
// descriptor that made them, the save reads what it copies through one it
// opens for reading: fewer tries, the steps being those of the volume
// above.
constexpr int kWriteOnlyTries = 50;

INSTANTIATE_TEST_SUITE_P(
    Rows, SaveRaceOnAShareThatCreatesWriteOnly,
    ::testing::Values(
        RaceRow{"AgreedMovedAside", Volume::kWriteOnlyCreates, true, "moved aside", kWriteOnlyTries},
        RaceRow{"AgreedChecked", Volume::kWriteOnlyCreates, true, "checked", kWriteOnlyTries},
        RaceRow{"AgreedNameTaken", Volume::kWriteOnlyCreates, true, "name taken", kWriteOnlyTries},
        RaceRow{"AgreedPlaced", Volume::kWriteOnlyCreates, true, "placed", kWriteOnlyTries},
        RaceRow{"FreeNameTaken", Volume::kWriteOnlyCreates, false, "name taken", kWriteOnlyTries}),
    RowName);

// On such a share a save with no other writer takes the name, in place of
// the file agreed to or as a free name, and leaves nothing hidden.
class SaveOnAShareThatCreatesWriteOnly : public ::testing::TestWithParam<bool> {};

TEST_P(SaveOnAShareThatCreatesWriteOnly, TakesTheName) {
    const bool agreedReplace = GetParam();
    const ScratchFolder scratch("platform_save_write_only_" + std::to_string(int(agreedReplace)));
    {
        NameLimitFolder volume(scratch.Path(), true);
        if (!volume.Ready()) GTEST_SKIP() << volume.Reason();
        const std::string path = volume.Path() + "/x.jpg";
        platform::ExistingFile agreed;
        if (agreedReplace) {
            Write(path, "the user's photo");
            agreed = platform::ExistingFileAt(path);
        }
        const std::string saved = "the saved photo";
        const char* stage = "";
        std::string why;
        EXPECT_EQ(platform::SaveFileContents(path, reinterpret_cast<const unsigned char*>(saved.data()),
                                             saved.size(), agreed, stage, why),
                  0)
            << stage << ": " << why;
        EXPECT_EQ(Read(path), saved);
        EXPECT_EQ(Names(volume.Path()), std::vector<std::string>{"x.jpg"}) << why;
    }
}

INSTANTIATE_TEST_SUITE_P(Saves, SaveOnAShareThatCreatesWriteOnly, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "AgreedReplace" : "FreeName";
                         });

// A save whose bytes fit as its hidden part but not a second time under
// the name (a FUSE pass-through over a small full volume): the copy that
// fails is taken from under the name again, the file agreed to stays under
// its name, and nothing hidden is left.
class SaveOnAFullVolume : public ::testing::TestWithParam<bool> {};

TEST_P(SaveOnAFullVolume, LeavesNoCopyUnderTheName) {
    const bool agreedReplace = GetParam();
    const fs::path scratch = fs::temp_directory_path() / ("platform_save_full_" + std::to_string(::getpid()) +
                                                          "_" + std::to_string(int(agreedReplace)));
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    {
        // The folder beneath the pass-through is the small volume.
        SeparateVolume small((scratch / "name-limit-beneath").string(), "256k");
        if (!small.Ready()) GTEST_SKIP() << small.Reason();
        NameLimitFolder volume(scratch.string());
        if (!volume.Ready()) GTEST_SKIP() << volume.Reason();
        const std::string path = volume.Path() + "/x.jpg";
        const std::string users = "the user's photo";
        platform::ExistingFile agreed;
        if (agreedReplace) {
            Write(path, users);
            agreed = platform::ExistingFileAt(path);
        }
        struct statvfs room {};
        ASSERT_EQ(::statvfs(small.Path().c_str(), &room), 0);
        // Room for the part and its notes, not for a second copy.
        const size_t free = size_t(room.f_bavail) * size_t(room.f_frsize);
        const std::string saved(free * 3 / 5, 's');
        const char* stage = "";
        std::string why;
        EXPECT_EQ(platform::SaveFileContents(path, reinterpret_cast<const unsigned char*>(saved.data()),
                                             saved.size(), agreed, stage, why),
                  agreedReplace ? EIO : ENOSPC)
            << stage << ": " << why;
        if (agreedReplace) {
            EXPECT_EQ(Read(path), users);
            EXPECT_EQ(Names(volume.Path()), std::vector<std::string>{"x.jpg"}) << why;
        } else {
            EXPECT_EQ(Names(volume.Path()), std::vector<std::string>{});
        }
    }
    std::error_code ec;
    fs::remove_all(scratch, ec);
}

INSTANTIATE_TEST_SUITE_P(Saves, SaveOnAFullVolume, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "AgreedReplace" : "FreeName";
                         });

// When that copy fails after another writer renamed its file over the name
// it had taken, the writer's file stays under the name, the file agreed to
// is kept beside it, and the message says so: nothing is left hidden.
TEST(SaveOnAFullVolume, KeepsAnotherWritersFileUnderTheNameWhenTheCopyFails) {
    const ScratchFolder scratch("platform_save_full_race");
    {
        SeparateVolume small(scratch.Path() + "/name-limit-beneath", "256k");
        if (!small.Ready()) GTEST_SKIP() << small.Reason();
        NameLimitFolder volume(scratch.Path());
        if (!volume.Ready()) GTEST_SKIP() << volume.Reason();
        const std::string path = volume.Path() + "/x.jpg";
        const std::string beside = volume.Path() + "/x (2).jpg";
        const std::string users = "the user's photo";
        const std::string writers = "another writer's file";
        Write(path, users);
        const platform::ExistingFile agreed = platform::ExistingFileAt(path);
        int reached = 0;
        gate_testing::SaveGate gate(
            [&](const std::string& at) {
                if (at != "name taken " + path) return;
                ++reached;
                Write(volume.Path() + "/other", writers);
                ASSERT_EQ(::rename((volume.Path() + "/other").c_str(), path.c_str()), 0);
            },
            platform::kSaveTakenOutTestGate);
        ASSERT_TRUE(gate.Ready());
        struct statvfs room {};
        ASSERT_EQ(::statvfs(small.Path().c_str(), &room), 0);
        const std::string saved(size_t(room.f_bavail) * size_t(room.f_frsize) * 3 / 5, 's');
        const char* stage = "";
        std::string why;
        platform::FilesChanged changed;
        EXPECT_EQ(platform::SaveFileContents(path, reinterpret_cast<const unsigned char*>(saved.data()),
                                             saved.size(), agreed, stage, why, nullptr, &changed),
                  EIO)
            << stage << ": " << why;
        EXPECT_EQ(reached, 1);
        EXPECT_EQ(Read(path), writers) << why;
        EXPECT_EQ(Read(beside), users) << why;
        EXPECT_EQ(changed.kind, platform::FilesChanged::Kind::kCameUnder) << why;
        EXPECT_EQ(changed.kept, beside) << why;
        EXPECT_EQ(Names(volume.Path()), (std::vector<std::string>{"x (2).jpg", "x.jpg"})) << why;
    }
}

}  // namespace
