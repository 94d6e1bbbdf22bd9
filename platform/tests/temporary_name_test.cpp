// Temporary names beside a file stay within the folder's limit on the length
// of a name, so that every name the folder takes can be written through one:
// the shortening rule on its own, and the writers that use it (replacing a
// file's contents, copying and moving across file systems) with names up to
// the limit.
#include "platform/files/temporary_name.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/exchange_file.h"
#include "platform/files/file_digest.h"
#include "platform/files/file_services.h"
#include "platform/files/move_file.h"
#include "platform/tests/helpers/name_limit_folder.h"
#include "platform/tests/helpers/separate_volume.h"

namespace {

namespace fs = std::filesystem;

// True when `text` is well-formed UTF-8 (no character cut short).
bool IsUtf8(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t length = c < 0x80           ? 1
                              : (c >> 5) == 0x6  ? 2
                              : (c >> 4) == 0xE  ? 3
                              : (c >> 3) == 0x1E ? 4
                                                 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

std::string Repeated(const std::string& piece, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

struct NameRow {
    const char* label;
    std::string lead;
    std::string name;
    std::string tail;
    size_t limit;
    bool whole;        // the name is kept whole
    size_t keptBytes;  // bytes of the name's start kept when shortened
    bool utf8;         // the result is well-formed UTF-8
};

class NameWithinLimitTable : public ::testing::TestWithParam<NameRow> {};

TEST_P(NameWithinLimitTable, FitsAndKeepsWhatItCan) {
    const NameRow& row = GetParam();
    const std::string result = platform::NameWithinLimit(row.lead, row.name, row.tail, row.limit);
    if (row.whole) {
        EXPECT_EQ(result, row.lead + row.name + row.tail);
        return;
    }
    // Only a lead and tail that leave no room at all pass the limit.
    if (row.keptBytes > 0) {
        EXPECT_LE(result.size(), row.limit);
    }
    ASSERT_GE(result.size(), row.lead.size() + row.keptBytes + 17 + row.tail.size());
    EXPECT_EQ(result.substr(0, row.lead.size()), row.lead);
    EXPECT_EQ(result.substr(row.lead.size(), row.keptBytes), row.name.substr(0, row.keptBytes));
    EXPECT_EQ(result[row.lead.size() + row.keptBytes], '~');
    EXPECT_EQ(result.substr(result.size() - row.tail.size()), row.tail);
    EXPECT_EQ(result.size(), row.lead.size() + row.keptBytes + 17 + row.tail.size());
    EXPECT_EQ(IsUtf8(result), row.utf8);
}

// 255 - 17 ("~" and the hash) - 13 (".12345.0.part") = 225 bytes of the name.
INSTANTIATE_TEST_SUITE_P(
    Names, NameWithinLimitTable,
    ::testing::Values(
        NameRow{"Short", "", "photo.jpg", ".1.0.part", 255, true, 0, true},
        NameRow{"JustFits", "", std::string(242, 'a'), ".12345.0.part", 255, true, 0, true},
        NameRow{"OneByteOver", "", std::string(243, 'a'), ".12345.0.part", 255, false, 225, true},
        NameRow{"LongAscii", "", std::string(250, 'a'), ".12345.0.part", 255, false, 225, true},
        NameRow{"FinalNameAtTheLimit", "", std::string(255, 'b'), ".12345.0.part", 255, false, 225, true},
        // Two-byte characters from the start: 225 would cut the 113th in
        // two, so 224 bytes are kept.
        NameRow{"TwoByteCharacters", "", Repeated("\xc3\xa9", 130), ".12345.0.part", 255, false, 224, true},
        // One byte, then four-byte characters: 225 = 1 + 4 * 56 is where a
        // character starts, so all 225 bytes are kept.
        NameRow{"FourByteCharactersOnABoundary", "", "x" + Repeated("\xf0\x9f\x93\xb7", 62), ".12345.0.part",
                255, false, 225, true},
        // Four-byte characters from the start: back to 4 * 56.
        NameRow{"FourByteCharactersCutInside", "", Repeated("\xf0\x9f\x93\xb7", 62), ".12345.0.part", 255,
                false, 224, true},
        // Not UTF-8: continuation bytes alone are backed over three at most.
        NameRow{"NotUtf8", "", std::string(250, '\x80'), ".12345.0.part", 255, false, 222, false},
        NameRow{"InvalidLeadBytes", "", std::string(250, '\xff'), ".12345.0.part", 255, false, 225, false},
        // The enhancer's hidden form: "." before, room for six more bytes.
        NameRow{"HiddenWithRoomKept", ".", std::string(250, 'c'), ".part-", 249, false, 225, true},
        NameRow{"NoRoomForAStart", ".", std::string(40, 'd'), ".part-", 20, false, 0, true}),
    [](const ::testing::TestParamInfo<NameRow>& info) { return std::string(info.param.label); });

// The hash is pinned: temporary names a killed run left must still be
// recognised by a later build.
TEST(NameWithinLimit, HashIsStableAcrossBuilds) {
    EXPECT_EQ(platform::NameWithinLimit("", "a", ".part", 4), "~af63dc4c8601ec8c.part");
}

TEST(NameWithinLimit, NamesDifferingPastTheCutStayApart) {
    const std::string start(240, 'a');
    EXPECT_NE(platform::NameWithinLimit("", start + "1.jpg", ".1.0.part", 255),
              platform::NameWithinLimit("", start + "2.jpg", ".1.0.part", 255));
}

class TemporaryNameFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("platform_tmpname_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string At(const std::string& name) const { return (dir_ / name).string(); }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void Write(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    // The names in `folder`.
    static std::vector<std::string> Names(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path dir_;
};

TEST_F(TemporaryNameFiles, TwoCallsGiveTwoNamesWithinTheLimit) {
    const size_t limit = platform::FileNameLimit(dir_.string());
    for (const std::string& name : {std::string("a.jpg"), std::string(limit, 'n')}) {
        const std::string first = platform::TemporaryPathBeside(At(name));
        const std::string second = platform::TemporaryPathBeside(At(name));
        EXPECT_NE(first, second);
        for (const std::string& path : {first, second}) {
            EXPECT_EQ(fs::path(path).parent_path(), dir_);
            EXPECT_LE(fs::path(path).filename().string().size(), limit);
        }
    }
    // A bare name stays a bare name.
    EXPECT_EQ(platform::TemporaryPathBeside("a.jpg").find('/'), std::string::npos);
}

// Final names from one byte under the temporary suffix's reach up to the
// limit itself are written, and no temporary file stays behind.
TEST_F(TemporaryNameFiles, ContentsReplacedUnderNamesUpToTheLimit) {
    const size_t limit = platform::FileNameLimit(dir_.string());
    for (size_t length : {limit - 12, limit - 1, limit}) {
        const std::string path = At(std::string(length - 4, 'r') + ".jpg");
        const std::string text = "photo " + std::to_string(length);
        const char* stage = "";
        EXPECT_EQ(platform::ReplaceFileContents(path, reinterpret_cast<const unsigned char*>(text.data()),
                                                text.size(), stage),
                  0)
            << length << " " << stage;
        EXPECT_EQ(Read(path), text);
    }
    EXPECT_EQ(Names(dir_.string()).size(), 3u);
}

// The volumes a long name is moved, copied and written to: a tmpfs, and a
// folder that reports 1530 as its limit but takes 255 UTF-16 units at most
// and refuses hard links and renameat2's flags, as a USB stick does.
enum class Volume { kTmpfs, kReportsMoreThanItTakes };

class LongNameVolume : public TemporaryNameFiles, public ::testing::WithParamInterface<Volume> {};

// Names of 250 bytes and at the limit, of one- and two-byte characters,
// arrive by a move (across volumes and within the volume), a copy and a
// write through a temporary file; an existing name is never replaced by a
// no-replace move; no temporary file stays.
TEST_P(LongNameVolume, NamesUpToTheLimitArrive) {
    std::unique_ptr<SeparateVolume> tmpfs;
    std::unique_ptr<NameLimitFolder> fuse;
    std::string folder;
    if (GetParam() == Volume::kTmpfs) {
        tmpfs = std::make_unique<SeparateVolume>(At("volume"));
        if (!tmpfs->Ready()) GTEST_SKIP() << tmpfs->Reason();
        folder = tmpfs->Path();
    } else {
        fuse = std::make_unique<NameLimitFolder>(dir_.string());
        if (!fuse->Ready()) GTEST_SKIP() << fuse->Reason();
        folder = fuse->Path();
    }
    const size_t limit = platform::FileNameLimit(folder);
    EXPECT_EQ(limit, 255u);
    for (const std::string& name : {std::string(246, 'm') + ".txt", std::string(limit - 4, 'm') + ".txt",
                                    Repeated("\xc3\xa9", (limit - 5) / 2) + ".txt"}) {
        SCOPED_TRACE(name.size());
        const std::string from = At(name);
        Write(from, "moved");
        const std::string to = folder + "/" + name;
        EXPECT_EQ(platform::MoveFile(from, to, false), 0);
        EXPECT_EQ(Read(to), "moved");
        EXPECT_FALSE(fs::exists(from));
        Write(from, "copied");
        EXPECT_EQ(platform::MoveFile(from, to, false), EEXIST);
        EXPECT_EQ(Read(to), "moved");
        EXPECT_EQ(platform::CopyFile(from, to, true), 0);
        EXPECT_EQ(Read(to), "copied");
        const std::string moved = folder + "/" + name.substr(1);
        EXPECT_EQ(platform::MoveFile(to, moved, false), 0);
        EXPECT_EQ(Read(moved), "copied");
        const std::string text = "written";
        const char* stage = "";
        EXPECT_EQ(platform::ReplaceFileContents(moved, reinterpret_cast<const unsigned char*>(text.data()),
                                                text.size(), stage),
                  0)
            << stage;
        EXPECT_EQ(Read(moved), text);
        ASSERT_EQ(::unlink(moved.c_str()), 0);
        EXPECT_TRUE(Names(folder).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Volumes, LongNameVolume,
                         ::testing::Values(Volume::kTmpfs, Volume::kReportsMoreThanItTakes),
                         [](const ::testing::TestParamInfo<Volume>& info) {
                             return info.param == Volume::kTmpfs ? "Tmpfs" : "ReportsMoreThanItTakes";
                         });

// A writer killed while its copy was under a temporary name beside the
// target leaves that file; the next copy to the name removes it, while a
// temporary file whose writer lives is kept.
class LeftTemporary : public TemporaryNameFiles, public ::testing::WithParamInterface<bool> {};

TEST_P(LeftTemporary, GoesWithTheNextMoveUnlessItsWriterLives) {
    const bool writerLives = GetParam();
    SeparateVolume volume(At("volume"));
    if (!volume.Ready()) GTEST_SKIP() << volume.Reason();
    const std::string to = volume.Path() + "/" + std::string(246, 'k') + ".jpg";
    int made[2];
    int release[2];
    ASSERT_EQ(::pipe(made), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        ::close(made[0]);
        ::close(release[1]);
        std::string temporary;
        const int fd = platform::CreateTemporaryBeside(to, temporary);
        const bool wrote = fd >= 0 && ::write(fd, "half", 4) == 4;
        char c = wrote ? 'y' : 'n';
        if (::write(made[1], &c, 1) != 1) ::_exit(1);
        // Held until the test lets go (or kills this process).
        if (::read(release[0], &c, 1) < 0) ::_exit(1);
        ::_exit(0);
    }
    ::close(made[1]);
    ::close(release[0]);
    char made_answer = 'n';
    ASSERT_EQ(::read(made[0], &made_answer, 1), 1);
    ::close(made[0]);
    ASSERT_EQ(made_answer, 'y');
    int status = 0;
    if (!writerLives) {
        ::kill(writer, SIGKILL);
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    }
    ASSERT_EQ(Names(volume.Path()).size(), 1u);
    const std::string from = At("source.jpg");
    Write(from, "photo");
    EXPECT_EQ(platform::MoveFile(from, to, false), 0);
    EXPECT_EQ(Read(to), "photo");
    EXPECT_EQ(Names(volume.Path()).size(), writerLives ? 2u : 1u);
    ::close(release[1]);
    if (writerLives) {
        EXPECT_EQ(::waitpid(writer, &status, 0), writer);
    }
}

INSTANTIATE_TEST_SUITE_P(Writers, LeftTemporary, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Living" : "Killed";
                         });

// A temporary file left beside an exchange note may hold the file it was
// exchanged with (a user's photo): a move to the name leaves it for the
// settling of its note, which knows what it holds. Without a note it goes.
class LeftExchange : public TemporaryNameFiles, public ::testing::WithParamInterface<bool> {};

TEST_P(LeftExchange, StaysWhileItsNoteIsThere) {
    const bool withNote = GetParam();
    const std::string to = At("photo.jpg");
    const std::string part = At(".photo.jpg.part-Ab12Cd");
    Write(part, "the user's photo");
    if (withNote) Write(platform::ExchangeNotePath(part), "note");
    EXPECT_EQ(platform::ExchangeNotePath(part), At(".photo.jpg.swap-Ab12Cd"));
    EXPECT_EQ(platform::RemoveLeftTemporariesOf(to), withNote ? 0 : 1);
    if (withNote) {
        EXPECT_EQ(Read(part), "the user's photo");
    } else {
        struct stat info {};
        EXPECT_NE(::lstat(part.c_str(), &info), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Notes, LeftExchange, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "WithNote" : "WithoutNote";
                         });

// A save settles the notes of its own name before it writes: the file a
// killed save to that name had taken from under it comes back. The notes
// of other names, a name that begins with this one's note included, wait
// for a save to theirs.
struct NoteOfRow {
    const char* label;
    const char* name;  // the note's (and its temporary file's) name
    bool settled;      // by a save to photo.jpg
};

class ExchangeNotesOfAName : public TemporaryNameFiles, public ::testing::WithParamInterface<NoteOfRow> {};

TEST_P(ExchangeNotesOfAName, AreSettledByASaveToThatName) {
    const NoteOfRow& row = GetParam();
    const std::string part = At(std::string(".") + row.name + ".part-Ab12Cd");
    const std::string own = platform::Sha256Hex("new", 3);
    Write(part, "the user's photo");
    Write(platform::ExchangeNotePath(part), platform::ExchangeNoteText(own, own, row.name));
    std::vector<std::string> said;
    EXPECT_EQ(platform::SettleExchangeNotesOf(At("photo.jpg"), &said), row.settled ? 1 : 0);
    if (row.settled) {
        EXPECT_EQ(Read(At(row.name)), "the user's photo");
        EXPECT_EQ(said, std::vector<std::string>{At(row.name) + ": put back under its name"});
        EXPECT_EQ(Names(dir_.string()), std::vector<std::string>{row.name});
    } else {
        EXPECT_EQ(Read(part), "the user's photo");
        EXPECT_TRUE(said.empty());
        EXPECT_EQ(Names(dir_.string()).size(), 2u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ExchangeNotesOfAName,
    ::testing::Values(NoteOfRow{"OfTheName", "photo.jpg", true},
                      NoteOfRow{"OfAnotherName", "other.jpg", false},
                      NoteOfRow{"OfANameBeginningWithTheNamesNote", "photo.jpg.swap-Zz99Zz.jpg", false}),
    [](const ::testing::TestParamInfo<NoteOfRow>& info) { return std::string(info.param.label); });

}  // namespace
