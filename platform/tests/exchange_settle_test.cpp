// What a writer killed while it took a name on a volume without an exchange
// or a no-replace rename (a FUSE pass-through here) left, settled from its
// notes: the user's file comes back under its name or beside it, said, and
// only what is provably the killed writer's own goes. Each row lays out the
// files as a kill (of the save, or of an earlier settling) leaves them: a
// file it made under a name is recorded in its notes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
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
#include "platform/tests/helpers/exfat_folder.h"
#include "platform/tests/helpers/name_limit_folder.h"
#include "platform/tests/helpers/separate_volume.h"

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

// What happens after the kill, before the settling.
enum class Then {
    kNothing,
    // A program creates the name (O_CREAT|O_TRUNC) before the settling and
    // writes kProgramsBytes into it after it.
    kProgramWritesAfter,
    // The first hidden file's note is cut to 100 bytes.
    kNoteCut,
    // A link to a copy of it stands in place of the first hidden file's
    // note (on a folder of the disk: the pass-through has no links).
    kNoteLinked,
    // The volume (a tmpfs here) is mounted read-only again.
    kReadOnly,
    // The volume, exFAT through FUSE, is mounted read-only again.
    kReadOnlyExfat,
    // Another program's file, no note of this system's, takes the first
    // hidden file's note's name.
    kNoteForeign,
};

const std::string kProgramsBytes = "a program's bytes, written after the settling";
const std::string kNotANote = "note";

struct SettleRow {
    const char* name;
    std::vector<Hidden> hidden;                  // in the order the settling is given their notes
    std::map<std::string, std::string> visible;  // files there before
    std::map<std::string, std::string> after;    // every file there after
    std::vector<std::string> said;               // with "%" for the folder
    // The visible files that the killed writer (or settling) made: every
    // note records them.
    std::vector<std::string> made = {};
    Then then = Then::kNothing;
    int settled = -1;  // the notes settled; -1 for all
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
        memory_.reset();
        exfat_.reset();
        std::error_code ec;
        fs::remove_all(scratch_, ec);
    }
    // The row's folder; empty with the reason when it cannot be had here.
    std::string Folder(std::string& reason) {
        const Then then = GetParam().then;
        if (then == Then::kNoteLinked) {
            fs::create_directories(scratch_ / "plain");
            return (scratch_ / "plain").string();
        }
        if (then == Then::kReadOnlyExfat) {
            exfat_ = std::make_unique<ExfatFolder>(scratch_.string());
            reason = exfat_->Reason();
            return exfat_->Ready() ? exfat_->Path() : std::string();
        }
        if (then == Then::kReadOnly) {
            memory_ = std::make_unique<SeparateVolume>((scratch_ / "memory").string());
            reason = memory_->Reason();
            return memory_->Ready() ? memory_->Path() : std::string();
        }
        volume_ = std::make_unique<NameLimitFolder>(scratch_.string());
        reason = volume_->Reason();
        return volume_->Ready() ? volume_->Path() : std::string();
    }

    fs::path scratch_;
    std::unique_ptr<NameLimitFolder> volume_;
    std::unique_ptr<SeparateVolume> memory_;
    std::unique_ptr<ExfatFolder> exfat_;
};

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_P(SettleTest, PutsTheUsersFileBackAndRemovesOnlyTheKilledWritersOwn) {
    const SettleRow& row = GetParam();
    std::string reason;
    const std::string folder = Folder(reason);
    if (folder.empty()) GTEST_SKIP() << reason;
    for (const auto& [name, content] : row.visible)
        std::ofstream(folder + "/" + name, std::ios::binary) << content;
    std::vector<std::string> notes;
    for (const Hidden& h : row.hidden) {
        const std::string part = folder + "/.x.jpg.part-" + h.unique;
        std::ofstream(part, std::ios::binary) << h.content;
        platform::ExchangeNote note{h.recorded, h.own, "x.jpg", h.copies, h.placing, {}};
        notes.push_back(platform::ExchangeNotePath(part));
        std::ofstream(notes.back(), std::ios::binary) << platform::ExchangeNoteText(note);
        const int noteFd = ::open(notes.back().c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(noteFd, 0);
        for (const std::string& name : row.made) {
            const int made = ::open((folder + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(made, 0) << name;
            EXPECT_TRUE(platform::RecordMade(noteFd, made)) << name;
            ::close(made);
        }
        ::close(noteFd);
    }
    const std::string firstNote = notes.empty() ? std::string() : notes.front();
    int program = -1;
    switch (row.then) {
        case Then::kNothing:
            break;
        case Then::kProgramWritesAfter:
            program = ::open((folder + "/x.jpg").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            ASSERT_GE(program, 0);
            break;
        case Then::kNoteCut:
            ASSERT_EQ(::truncate(firstNote.c_str(), 100), 0);
            break;
        case Then::kNoteLinked:
            ASSERT_EQ(::rename(firstNote.c_str(), (scratch_ / "note").c_str()), 0);
            ASSERT_EQ(::symlink((scratch_ / "note").c_str(), firstNote.c_str()), 0);
            break;
        case Then::kReadOnly:
        case Then::kReadOnlyExfat:
            ASSERT_EQ(::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
            break;
        case Then::kNoteForeign:
            std::ofstream(firstNote, std::ios::binary | std::ios::trunc) << kNotANote;
            break;
    }
    std::vector<std::string> said;
    EXPECT_EQ(platform::SettleExchanges(folder, notes, &said),
              row.settled < 0 ? int(notes.size()) : row.settled);
    if (program >= 0) {
        EXPECT_EQ(::write(program, kProgramsBytes.data(), kProgramsBytes.size()),
                  ssize_t(kProgramsBytes.size()));
        ::close(program);
    }
    std::map<std::string, std::string> after;
    for (const auto& entry : fs::directory_iterator(folder))
        after[entry.path().filename().string()] = Read(entry.path().string());
    if (row.then == Then::kNoteLinked) after.erase(fs::path(firstNote).filename().string());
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
const std::string kKeptBeside = "%/x (2).jpg: kept beside %/x.jpg, which holds another file";
const std::string kAsidePart = ".x.jpg.part-Aa1234";
const std::string kAsideNote = ".x.jpg.swap-Aa1234";

std::string NoteOf(const Hidden& h) {
    return platform::ExchangeNoteText(
        platform::ExchangeNote{h.recorded, h.own, "x.jpg", h.copies, h.placing, {}});
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SettleTest,
    ::testing::Values(
        // Killed with the name taken and its bytes partly copied: the copy
        // goes with the part, then the user's file comes back.
        SettleRow{"CutOffCopyOfTheNewBytesWithTheUsersFileAside",
                  {Aside(), Part()},
                  {{"x.jpg", kNew.substr(0, 9)}},
                  {{"x.jpg", kUsers}},
                  {kPutBack},
                  {"x.jpg"}},
        SettleRow{"EmptyNameOfTheNewBytesWithTheUsersFileAside",
                  {Aside(), Part()},
                  {{"x.jpg", ""}},
                  {{"x.jpg", kUsers}},
                  {kPutBack},
                  {"x.jpg"}},
        // Killed once all its bytes were under the name, before it said it
        // was done: the user's file takes the name back.
        SettleRow{"WholeNewBytesWithTheUsersFileAside",
                  {Aside(), Part()},
                  {{"x.jpg", kNew}},
                  {{"x.jpg", kUsers}},
                  {kPutBack},
                  {"x.jpg"}},
        // A free name: the copy it cut off goes, nothing else is there.
        SettleRow{"CutOffCopyOfAFreeNameSave", {Part()}, {{"x.jpg", kNew.substr(0, 9)}}, {}, {}, {"x.jpg"}},
        SettleRow{"EmptyNameOfAFreeNameSave", {Part()}, {{"x.jpg", ""}}, {}, {}, {"x.jpg"}},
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
                  {kPutBack},
                  {"x.jpg"}},
        SettleRow{"UsersFileCutOffBeside",
                  {Aside()},
                  {{"x.jpg", kAnother}, {"x (2).jpg", kUsers.substr(0, 11)}},
                  {{"x.jpg", kAnother}, {"x (2).jpg", kUsers}},
                  {kKeptBeside},
                  {"x (2).jpg"}},
        SettleRow{"AnotherFileCameUnderTheName",
                  {Aside()},
                  {{"x.jpg", kAnother}},
                  {{"x.jpg", kAnother}, {"x (2).jpg", kUsers}},
                  {kKeptBeside}},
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
                  {kPutBack}},
        // A file under the name that the notes do not record as made there
        // is someone's, whatever its content: it stays, and the user's
        // file is kept beside it. So with an earlier version's notes, which
        // record nothing.
        SettleRow{"CutOffCopyUnderTheNameOfAnEarlierVersionsNotes",
                  {Aside(), Part()},
                  {{"x.jpg", kNew.substr(0, 9)}},
                  {{"x.jpg", kNew.substr(0, 9)}, {"x (2).jpg", kUsers}},
                  {kKeptBeside}},
        SettleRow{"EmptyFileUnderTheNameOfAnEarlierVersionsFreeNameSave",
                  {Part()},
                  {{"x.jpg", ""}},
                  {{"x.jpg", ""}},
                  {}},
        SettleRow{"EmptyFileTheUserMadeUnderTheFreeName",
                  {Aside()},
                  {{"x.jpg", ""}},
                  {{"x.jpg", ""}, {"x (2).jpg", kUsers}},
                  {kKeptBeside}},
        SettleRow{"AnotherProgramCreatesTheNameAndWritesAfterTheSettling",
                  {Aside()},
                  {},
                  {{"x.jpg", kProgramsBytes}, {"x (2).jpg", kUsers}},
                  {kKeptBeside},
                  {},
                  Then::kProgramWritesAfter},
        // What cannot be settled is said, with where the user's file is;
        // nothing is removed.
        SettleRow{
            "OnAVolumeMountedReadOnly",
            {Aside()},
            {{"x.jpg", kNew.substr(0, 9)}},
            {{"x.jpg", kNew.substr(0, 9)}, {kAsidePart, kUsers}, {kAsideNote, NoteOf(Aside())}},
            {"%/" + kAsidePart + ": stays hidden, not put back under %/x.jpg (the volume is read-only)"},
            {},
            Then::kReadOnly,
            0},
        SettleRow{
            "OnAnExfatVolumeMountedReadOnly",
            {Aside()},
            {{"x.jpg", kNew.substr(0, 9)}},
            {{"x.jpg", kNew.substr(0, 9)}, {kAsidePart, kUsers}, {kAsideNote, NoteOf(Aside())}},
            {"%/" + kAsidePart + ": stays hidden, not put back under %/x.jpg (the volume is read-only)"},
            {},
            Then::kReadOnlyExfat,
            0},
        SettleRow{
            "WithItsNoteCut",
            {Aside(), Part()},
            {{"x.jpg", kNew.substr(0, 9)}},
            {{kAsidePart, kUsers}, {kAsideNote, NoteOf(Aside()).substr(0, 100)}},
            {"%/" + kAsidePart + ": stays hidden, not put back under %/x.jpg (its note cannot be read)"},
            {"x.jpg"},
            Then::kNoteCut,
            1},
        // A file that is no note of this system's is someone's: left alone,
        // and nothing is said of it.
        SettleRow{"WithAnotherProgramsFileUnderItsNotesName",
                  {Aside()},
                  {},
                  {{kAsidePart, kUsers}, {kAsideNote, kNotANote}},
                  {},
                  {},
                  Then::kNoteForeign,
                  0},
        SettleRow{
            "WithALinkInPlaceOfItsNote",
            {Aside()},
            {},
            {{kAsidePart, kUsers}},
            {"%/" + kAsidePart + ": stays hidden, not put back under %/x.jpg (its note cannot be read)"},
            {},
            Then::kNoteLinked,
            0}),
    [](const ::testing::TestParamInfo<SettleRow>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A settling killed after its last note leaves its lock file; the next
// look at the folder takes it away, and nothing else.
TEST(SettleLockTest, OneLeftInAFolderWithoutNotesGoes) {
    const fs::path folder =
        fs::temp_directory_path() / ("platform_settle_lock_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "sub");
    std::ofstream(folder / "photo.jpg", std::ios::binary) << kUsers;
    std::ofstream(folder / platform::kSettleLockName, std::ios::binary);
    std::ofstream(folder / "sub" / platform::kSettleLockName, std::ios::binary);
    std::vector<std::string> said;
    EXPECT_EQ(platform::SettleExchangeNotes(folder.string(), true, &said), 0);
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        left.push_back(fs::relative(entry.path(), folder).string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"photo.jpg", "sub"}));
    EXPECT_TRUE(said.empty());
    fs::remove_all(folder);
}

}  // namespace
