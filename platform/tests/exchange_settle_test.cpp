// What a writer killed while it took a name on a volume without an exchange
// or a no-replace rename (a FUSE pass-through here) left, settled from its
// notes: the user's file comes back under its name or beside it, said, and
// only what is provably the killed writer's own goes. Each row lays out the
// files as a kill (of the save, or of an earlier settling) leaves them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/exchange_file.h"
#include "platform/files/file_digest.h"
#include "platform/files/temporary_name.h"
#include "platform/tests/helpers/name_limit_folder.h"

namespace {

namespace fs = std::filesystem;

const std::string kUsers = "the user's photo, taken from under its name";
const std::string kNew = "the new photo the killed save wrote";
const std::string kAnother = "another writer's file";
const std::string kEmpty;

std::string Digest(const std::string& bytes) { return platform::Sha256Hex(bytes.data(), bytes.size()); }

// A hidden file and its note; `copies` for a writer that copies into the
// name.
struct Hidden {
    const char* unique;  // six letters or digits
    std::string content;
    std::string recorded, own, placing;
    bool copies;
};

// The save's part: its new bytes, to be copied under the name.
Hidden Part(bool copies = true) { return {"Pp1234", kNew, Digest(kNew), Digest(kNew), Digest(kNew), copies}; }
// The user's file moved aside by the save.
Hidden Aside(const std::string& content = kUsers) {
    return {"Aa1234", content, Digest(kNew), Digest(kEmpty), Digest(kNew), true};
}

struct SettleRow {
    const char* name;
    std::vector<Hidden> hidden;                  // in the order the settling is given their notes
    std::map<std::string, std::string> visible;  // files there before
    std::map<std::string, std::string> after;    // every file there after
    std::vector<std::string> said;               // with "%" for the folder
};

class SettleTest : public ::testing::TestWithParam<SettleRow> {
  protected:
    void SetUp() override {
        scratch_ = fs::temp_directory_path() /
                   ("platform_settle_" + std::to_string(::getpid()) + "_" + GetParam().name);
        fs::remove_all(scratch_);
        fs::create_directories(scratch_);
    }
    void TearDown() override {
        volume_.reset();
        std::error_code ec;
        fs::remove_all(scratch_, ec);
    }

    fs::path scratch_;
    std::unique_ptr<NameLimitFolder> volume_;
};

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_P(SettleTest, PutsTheUsersFileBackAndRemovesOnlyTheKilledWritersOwn) {
    const SettleRow& row = GetParam();
    volume_ = std::make_unique<NameLimitFolder>(scratch_.string());
    if (!volume_->Ready()) GTEST_SKIP() << volume_->Reason();
    const std::string folder = volume_->Path();
    std::vector<std::string> notes;
    for (const Hidden& h : row.hidden) {
        const std::string part = folder + "/.x.jpg.part-" + h.unique;
        std::ofstream(part, std::ios::binary) << h.content;
        platform::ExchangeNote note{h.recorded, h.own, "x.jpg", h.copies, h.placing};
        notes.push_back(platform::ExchangeNotePath(part));
        std::ofstream(notes.back(), std::ios::binary) << platform::ExchangeNoteText(note);
    }
    for (const auto& [name, content] : row.visible)
        std::ofstream(folder + "/" + name, std::ios::binary) << content;
    std::vector<std::string> said;
    EXPECT_EQ(platform::SettleExchanges(folder, notes, &said), int(notes.size()));
    std::map<std::string, std::string> after;
    for (const auto& entry : fs::directory_iterator(folder))
        after[entry.path().filename().string()] = Read(entry.path().string());
    EXPECT_EQ(after, row.after);
    std::vector<std::string> expected;
    for (std::string line : row.said) {
        for (size_t at = line.find('%'); at != std::string::npos; at = line.find('%'))
            line.replace(at, 1, folder);
        expected.push_back(line);
    }
    EXPECT_EQ(said, expected);
}

const std::string kPutBack = "%/x.jpg: put back under its name";

INSTANTIATE_TEST_SUITE_P(
    Rows, SettleTest,
    ::testing::Values(
        // Killed with the name taken and its bytes partly copied: the copy
        // goes with the part, then the user's file comes back.
        SettleRow{"CutOffCopyOfTheNewBytesWithTheUsersFileAside",
                  {Aside(), Part()},
                  {{"x.jpg", kNew.substr(0, 9)}},
                  {{"x.jpg", kUsers}},
                  {kPutBack}},
        SettleRow{"EmptyNameOfTheNewBytesWithTheUsersFileAside",
                  {Aside(), Part()},
                  {{"x.jpg", ""}},
                  {{"x.jpg", kUsers}},
                  {kPutBack}},
        // Killed once all its bytes were under the name, before it said it
        // was done: the user's file takes the name back.
        SettleRow{"WholeNewBytesWithTheUsersFileAside",
                  {Aside(), Part()},
                  {{"x.jpg", kNew}},
                  {{"x.jpg", kUsers}},
                  {kPutBack}},
        // A free name: the copy it cut off goes, nothing else is there.
        SettleRow{"CutOffCopyOfAFreeNameSave", {Part()}, {{"x.jpg", kNew.substr(0, 9)}}, {}, {}},
        SettleRow{"EmptyNameOfAFreeNameSave", {Part()}, {{"x.jpg", ""}}, {}, {}},
        // A writer that exchanges copies nothing: an empty file under the
        // name is someone's.
        SettleRow{"EmptyFileBesideTheNewBytesOfAnExchangingWriter",
                  {Part(false)},
                  {{"x.jpg", ""}},
                  {{"x.jpg", ""}},
                  {}},
        // An earlier settling was killed while it copied the user's file
        // back, or beside the file that came under the name: completed.
        SettleRow{"UsersFileCutOffUnderItsName",
                  {Aside()},
                  {{"x.jpg", kUsers.substr(0, 11)}},
                  {{"x.jpg", kUsers}},
                  {kPutBack}},
        SettleRow{"UsersFileCutOffBeside",
                  {Aside()},
                  {{"x.jpg", kAnother}, {"x (2).jpg", kUsers.substr(0, 11)}},
                  {{"x.jpg", kAnother}, {"x (2).jpg", kUsers}},
                  {"%/x (2).jpg: kept beside %/x.jpg, which holds another file"}},
        SettleRow{"AnotherFileCameUnderTheName",
                  {Aside()},
                  {{"x.jpg", kAnother}},
                  {{"x.jpg", kAnother}, {"x (2).jpg", kUsers}},
                  {"%/x (2).jpg: kept beside %/x.jpg, which holds another file"}},
        // An older writer's placeholder of its part is no file of the
        // user's.
        SettleRow{"PlaceholderOfAnOlderWriterWithTheUsersFileAside",
                  {{"Aa1234", kUsers, Digest(kNew), Digest(kEmpty), Digest(kEmpty), false}},
                  {{"x.jpg", platform::PlaceholderText(".x.jpg.part-Qq1234")}},
                  {{"x.jpg", kUsers}},
                  {kPutBack}},
        // A settling killed after it took the killed writer's whole bytes
        // from under the name: they go, the user's file comes back.
        SettleRow{"NewBytesTakenAwayByAnEarlierSettling",
                  {{"Tt1234", kNew, Digest(kNew), Digest(kNew), Digest(kEmpty), true}, Aside()},
                  {},
                  {{"x.jpg", kUsers}},
                  {kPutBack}}),
    [](const ::testing::TestParamInfo<SettleRow>& info) { return std::string(info.param.name); });

}  // namespace
