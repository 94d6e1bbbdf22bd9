// Two and three programs settling one folder at the same moment, after an
// agreed replace on a volume without an exchange (exFAT through FUSE, a
// FUSE pass-through) was killed while it copied its new bytes under the
// name: one settles while the others wait for its lock, so that every
// round the user's file is back under its name, said once, and nothing is
// left beside it or hidden. Each settler is a process of its own
// (platform_settle_helper), started once for all rounds.
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/tests/helpers/killed_copy.h"
#include "platform/tests/helpers/scratch_folder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct AtOnceRow {
    const char* name;
    bool exfat;  // else a FUSE pass-through
    size_t cut;  // bytes of the new file under the name when killed
    int settlers;
};

constexpr int kRounds = 30;

using scratch::Read;

using scratch::Names;

// A settling process: folders go to its input, its lines come back.
class Settler {
  public:
    Settler() {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        char* const arguments[] = {const_cast<char*>(PLATFORM_SETTLE_HELPER), nullptr};
        if (::posix_spawn(&pid_, PLATFORM_SETTLE_HELPER, &actions, nullptr, arguments, environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        input_ = in[1];
        output_ = ::fdopen(out[0], "r");
    }
    ~Settler() {
        if (input_ >= 0) ::close(input_);
        if (output_ != nullptr) std::fclose(output_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    Settler(const Settler&) = delete;
    Settler& operator=(const Settler&) = delete;

    bool Ready() const { return pid_ > 0 && output_ != nullptr; }
    void Settle(const std::string& folder) {
        const std::string line = folder + "\n";
        EXPECT_EQ(::write(input_, line.data(), line.size()), ssize_t(line.size()));
    }
    // The lines of the settle asked for last, without its "end".
    std::vector<std::string> Said() {
        std::vector<std::string> lines;
        char* buffer = nullptr;
        size_t size = 0;
        for (ssize_t n; (n = ::getline(&buffer, &size, output_)) > 0;) {
            std::string line(buffer, size_t(n));
            if (line.back() == '\n') line.pop_back();
            if (line == "end") break;
            lines.push_back(line);
        }
        std::free(buffer);
        return lines;
    }

  private:
    pid_t pid_ = -1;
    int input_ = -1;
    FILE* output_ = nullptr;
};

class SettlesAtOnceTest : public ::testing::TestWithParam<AtOnceRow> {
  protected:
    // kRounds rounds of the row's kill and settlers.
    void Run();
};

void SettlesAtOnceTest::Run() {
    const AtOnceRow& row = GetParam();
    // The volume lies in memory, so that the flushes cost no disk writes on
    // a busy machine.
    const MemoryNoExchangeFolder volume(
        "platform_settles_at_once_" + std::to_string(int(row.exfat)) + "_" + row.name, row.exfat);
    if (!volume.Ready()) GTEST_SKIP() << volume.Reason();
    const std::string folder = volume.Path();
    const std::string path = folder + "/x.jpg";
    std::vector<std::unique_ptr<Settler>> settlers;
    for (int i = 0; i < row.settlers; ++i) {
        settlers.push_back(std::make_unique<Settler>());
        ASSERT_TRUE(settlers.back()->Ready());
    }
    const std::string fresh(192 << 10, 'n');
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string users = "the user's photo " + std::to_string(round);
        ASSERT_EQ(killed_copy::LayOut(path, users, fresh, row.cut), "");
        for (const auto& settler : settlers) settler->Settle(folder);
        std::vector<std::string> said;
        for (const auto& settler : settlers) {
            const std::vector<std::string> lines = settler->Said();
            said.insert(said.end(), lines.begin(), lines.end());
        }
        ASSERT_EQ(Names(folder), std::vector<std::string>{"x.jpg"});
        ASSERT_EQ(Read(path), users);
        ASSERT_EQ(said, std::vector<std::string>{path + ": put back under its name"});
    }
}

// One suite per volume, so that the two run side by side.
class SettlesAtOnceOnExfat : public SettlesAtOnceTest {};
class SettlesAtOnceOnAPassThrough : public SettlesAtOnceTest {};

TEST_P(SettlesAtOnceOnExfat, PutTheUsersFileBackOnce) { Run(); }
TEST_P(SettlesAtOnceOnAPassThrough, PutTheUsersFileBackOnce) { Run(); }

std::vector<AtOnceRow> AtOnceRows(bool exfat) {
    std::vector<AtOnceRow> rows;
    static const char* const names[] = {"CutOffEmptyTwoSettlers",  "CutOffEmptyThreeSettlers",
                                        "CutOff64KiBTwoSettlers",  "CutOff64KiBThreeSettlers",
                                        "CutOff128KiBTwoSettlers", "CutOff128KiBThreeSettlers"};
    int at = 0;
    for (const size_t cut : {size_t(0), size_t(64) << 10, size_t(128) << 10})
        for (const int settlers : {2, 3}) rows.push_back({names[at++], exfat, cut, settlers});
    return rows;
}

std::string RowName(const ::testing::TestParamInfo<AtOnceRow>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Rows, SettlesAtOnceOnExfat, ::testing::ValuesIn(AtOnceRows(true)), RowName);
INSTANTIATE_TEST_SUITE_P(Rows, SettlesAtOnceOnAPassThrough, ::testing::ValuesIn(AtOnceRows(false)), RowName);

}  // namespace
