// Whole-file reads and the crash-safe replacement of outputs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "file_io.h"
#include "platform/files/file_digest.h"
#include "platform/tests/helpers/case_blind_folder.h"
#include "testing/temp_file.h"

namespace {

namespace fs = std::filesystem;

class FileIoTest : public testing_support::TempFileTest {
  protected:
    FileIoTest() : TempFileTest("enhancer_file_io_", "out.jpg") {}
    // Names in the folder of `path_`, to see that no temporary file stays.
    std::vector<std::string> Names(const fs::path& folder) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        return names;
    }
};

TEST_F(FileIoTest, CreatesTheFoldersAndTheFile) {
    const std::string target = (dir_ / "a" / "b" / "out.jpg").string();
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(target, "new", 3, error)) << error;
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(ReadWholeFile(target, 100, bytes, error)) << error;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new");
    EXPECT_EQ(Names(dir_ / "a" / "b"), std::vector<std::string>{"out.jpg"});
}

TEST_F(FileIoTest, ReplacesAnExistingFileWithNewPermissions) {
    Write("old contents");
    ::chmod(path_.c_str(), 0600);
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path_, "new", 3, error)) << error;
    EXPECT_EQ(Read(), "new");
    struct stat info {};
    ASSERT_EQ(::stat(path_.c_str(), &info), 0);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
    EXPECT_EQ(Names(dir_), std::vector<std::string>{"out.jpg"});
}

TEST_F(FileIoTest, FailureKeepsTheExistingFileAndLeavesNoTemporary) {
    // A folder under the output's name cannot be replaced by a file.
    fs::create_directory(path_);
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(path_, "new", 3, error));
    EXPECT_NE(error.find("cannot rename"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(path_));
    EXPECT_EQ(Names(dir_), std::vector<std::string>{"out.jpg"});
}

TEST_F(FileIoTest, FolderThatCannotBeCreatedIsReported) {
    Write("a file where a folder should be");
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(path_ + "/x/out.jpg", "new", 3, error));
    EXPECT_NE(error.find("cannot create folder"), std::string::npos) << error;
}

TEST_F(FileIoTest, ReadRefusesLargerFilesAndFolders) {
    Write("12345");
    std::vector<unsigned char> bytes;
    std::string error;
    EXPECT_FALSE(ReadWholeFile(path_, 4, bytes, error));
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
    EXPECT_TRUE(ReadWholeFile(path_, 5, bytes, error)) << error;
    EXPECT_FALSE(ReadWholeFile(dir_.string(), 100, bytes, error));
}

// Sources are whatever lies in a hot folder: anything but a regular file is
// refused at once. Opening a FIFO that nobody writes would wait for ever.
TEST_F(FileIoTest, ReadRefusesWhatIsNotARegularFileWithoutWaiting) {
    Write("photo bytes");
    const std::string fifo = (dir_ / "x.jpg").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string fifoLink = (dir_ / "fifo-link.jpg").string();
    const std::string photoLink = (dir_ / "caf\xC3\xA9-link.jpg").string();
    fs::create_symlink(fifo, fifoLink);
    fs::create_symlink(path_, photoLink);
    struct Row {
        std::string path;
        bool readable;
    };
    for (const Row& row : {Row{fifo, false}, Row{fifoLink, false}, Row{"/dev/null", false},
                           Row{dir_.string(), false}, Row{photoLink, true}}) {
        SCOPED_TRACE(row.path);
        std::vector<unsigned char> bytes{1, 2, 3};
        std::string error;
        EXPECT_EQ(ReadWholeFile(row.path, 100, bytes, error), row.readable) << error;
        if (row.readable) {
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "photo bytes");
        } else {
            EXPECT_TRUE(bytes.empty());
            EXPECT_NE(error.find("not a regular file: " + row.path), std::string::npos) << error;
        }
    }
}

// A name of `bytes` bytes: `unit` repeated after `lead`, the rest filled with
// "x" and ending in ".jpg".
std::string NameOf(size_t bytes, const std::string& lead, const std::string& unit) {
    std::string name = lead;
    while (name.size() + unit.size() + 4 <= bytes) name += unit;
    while (name.size() + 4 < bytes) name += 'x';
    return name + ".jpg";
}

// One CJK character, three bytes of UTF-8. The names below have one byte
// before their characters, so that a cut at a round byte count may fall
// inside one.
const std::string kCjk = "\xE5\x86\x99";

bool StartsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

TEST(TemporaryNamePrefixTest, FitsTheLimitStaysHiddenAndNamesItsOutput) {
    for (const size_t nameMax : {size_t(255), size_t(143)}) {
        for (size_t bytes = 5; bytes <= 300; ++bytes) {
            for (const std::string& name : {NameOf(bytes, "a", "b"), NameOf(bytes, "a", kCjk)}) {
                SCOPED_TRACE(std::to_string(nameMax) + " " + name);
                const std::string prefix = TemporaryNamePrefix(name, nameMax);
                EXPECT_LE(prefix.size() + 6, nameMax);
                EXPECT_EQ(prefix[0], '.');
                EXPECT_EQ(prefix.substr(prefix.size() - 6), ".part-");
                if (name.size() + 13 <= nameMax) {
                    EXPECT_EQ(prefix, "." + name + ".part-");
                    continue;
                }
                // The copied start of the name ends before "~" and the hash.
                const std::string copied = prefix.substr(1, prefix.size() - 1 - 23);
                EXPECT_EQ(prefix.substr(1 + copied.size(), 1), "~");
                EXPECT_TRUE(StartsWith(name, copied));
                // Whole characters only: never a lone continuation byte next.
                EXPECT_NE(static_cast<unsigned char>(name[copied.size()]) & 0xC0, 0x80);
                EXPECT_GE(copied.size() + 2, nameMax - 30);
                // Names alike up to their last byte get names of their own.
                std::string other = name;
                other[other.size() - 5] = 'y';
                EXPECT_NE(prefix, TemporaryNamePrefix(other, nameMax));
            }
        }
    }
}

class LongNameTest : public FileIoTest, public ::testing::WithParamInterface<size_t> {};

// Names up to the file system's limit are written (a temporary name 13 bytes
// longer than the output's would not fit), and no part is left.
TEST_P(LongNameTest, IsWrittenWithNothingLeftBeside) {
    for (const std::string& name : {NameOf(GetParam(), "a", "b"), NameOf(GetParam(), "a", kCjk)}) {
        SCOPED_TRACE(name);
        const fs::path folder = dir_ / "long";
        fs::remove_all(folder);
        const std::string target = (folder / name).string();
        std::string error;
        ASSERT_TRUE(WriteFileAtomically(target, "new", 3, error)) << error;
        std::vector<unsigned char> bytes;
        ASSERT_TRUE(ReadWholeFile(target, 100, bytes, error)) << error;
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new");
        EXPECT_EQ(Names(folder), std::vector<std::string>{name});
    }
}

INSTANTIATE_TEST_SUITE_P(Bytes, LongNameTest, ::testing::Values(242, 243, 254, 255));

// The parts of listed outputs go, long names' shortened parts too; nothing
// else does: not the part of an unlisted output whose name starts alike,
// not a link or a folder under a part's name, not a name mkostemp never makes.
TEST_F(FileIoTest, StalePartsOfListedOutputsAloneAreRemoved) {
    const long limit = ::pathconf(dir_.c_str(), _PC_NAME_MAX);
    ASSERT_GT(limit, 30);
    const size_t nameMax = size_t(limit);
    const std::string longName = NameOf(nameMax, "a", kCjk);
    std::string unlisted = longName;
    unlisted[unlisted.size() - 5] = 'y';
    const std::string partOfLong = TemporaryNamePrefix(longName, nameMax) + "Ab12Cd";
    ASSERT_LT(partOfLong.size(), ("." + longName + ".part-Ab12Cd").size());
    const std::vector<std::string> stale = {partOfLong, ".out.jpg.part-x9Y8z7"};
    const std::vector<std::string> kept = {TemporaryNamePrefix(unlisted, nameMax) + "Ab12Cd",
                                           TemporaryNamePrefix(longName, nameMax) + "Ab12C",
                                           TemporaryNamePrefix(longName, nameMax) + "Ab12C-",
                                           ".out.jpg.part-Ab12Cd7",
                                           "out.jpg.part-Ab12Cd",
                                           ".other.jpg.part-Ab12Cd"};
    for (const std::string& name : stale) std::ofstream(dir_ / name) << "half";
    for (const std::string& name : kept) std::ofstream(dir_ / name) << "not ours";
    std::ofstream(dir_ / "elsewhere") << "linked";
    const std::string linkName = TemporaryNamePrefix(longName, nameMax) + "Link12";
    fs::create_symlink(dir_ / "elsewhere", dir_ / linkName);
    const std::string folderName = ".out.jpg.part-Fold12";
    fs::create_directory(dir_ / folderName);

    // One folder spelt two ways, and a folder that does not exist.
    const int removed =
        RemoveStaleTemporaryFiles({(dir_ / longName).string(), path_, (dir_ / "." / longName).string(),
                                   (dir_ / "absent" / "out.jpg").string()});
    EXPECT_EQ(removed, 2);
    for (const std::string& name : stale) EXPECT_FALSE(fs::exists(dir_ / name)) << name;
    for (const std::string& name : kept) {
        std::ifstream in(dir_ / name);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not ours") << name;
    }
    EXPECT_TRUE(fs::is_symlink(dir_ / linkName));
    EXPECT_TRUE(fs::exists(dir_ / "elsewhere"));
    EXPECT_TRUE(fs::is_directory(dir_ / folderName));
}

// A part a writer still holds stays, whichever run cleans up; the parts a
// killed run left under the alternative names of a listed output go by the
// same rule, and names that are not alternative names stay.
TEST_F(FileIoTest, CleanUpTakesOnlyUnheldPartsOfListedNamesAndTheirAlternatives) {
    PartFile held;
    std::string error;
    ASSERT_TRUE(held.Write(path_, "held", 4, error)) << error;
    const std::vector<std::string> stale = {".out.jpg.part-Ab12Cd", ".out.jpg-2.jpg.part-Ab12Cd",
                                            ".out.jpg-999.jpg.part-Ab12Cd", ".out.jpg.jpg.part-Ab12Cd"};
    const std::vector<std::string> kept = {".out.jpg-1.jpg.part-Ab12Cd", ".out.jpg-02.jpg.part-Ab12Cd",
                                           ".out.jpg-1000.jpg.part-Ab12Cd", ".out.jpg-2.png.part-Ab12Cd",
                                           ".other.jpg-2.jpg.part-Ab12Cd"};
    for (const std::string& name : stale) std::ofstream(dir_ / name) << "half";
    for (const std::string& name : kept) std::ofstream(dir_ / name) << "not ours";

    EXPECT_EQ(RemoveStaleTemporaryFiles({path_}), int(stale.size()));
    for (const std::string& name : stale) EXPECT_FALSE(fs::exists(dir_ / name)) << name;
    for (const std::string& name : kept) EXPECT_TRUE(fs::exists(dir_ / name)) << name;
    ASSERT_EQ(held.TakeNew(path_, error), 0) << error;
    EXPECT_EQ(Read(), "held");
}

// A taken name is never replaced by TakeNew: the part waits for the next
// name and goes when it gets none.
TEST_F(FileIoTest, TakeNewNeverReplacesAndLeavesNoPart) {
    Write("earlier photo");
    const std::string free = (dir_ / "out.jpg.jpg").string();
    {
        PartFile part;
        std::string error;
        ASSERT_TRUE(part.Write(path_, "new", 3, error)) << error;
        EXPECT_EQ(part.TakeNew(path_, error), EEXIST);
        EXPECT_EQ(Read(), "earlier photo");
        ASSERT_EQ(part.TakeNew(free, error), 0) << error;
    }
    {
        PartFile unnamed;
        std::string error;
        ASSERT_TRUE(unnamed.Write(path_, "dropped", 7, error)) << error;
    }
    std::vector<std::string> names = Names(dir_);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"out.jpg", "out.jpg.jpg"}));
}

// A file a clean-up test lays out beside the listed output "out.jpg".
struct LaidFile {
    std::string name;
    std::string content;
    bool held;  // locked by another holder (a live writer) during the clean-up
};

struct CleanUpRow {
    const char* name;
    std::vector<LaidFile> files;
    std::vector<std::string> removed;  // names the clean-up takes; the others stay
};

class CleanUpTest : public FileIoTest, public ::testing::WithParamInterface<CleanUpRow> {};

// What a killed run leaves goes when nobody holds it: a placeholder (it
// names its part) with its part, a name probe. A file that is not exactly
// a placeholder under an output's name stays, however small: an empty one
// is someone's file.
TEST_P(CleanUpTest, RemovesWhatAKilledRunLeftAndNothingElse) {
    std::vector<int> locks;
    for (const LaidFile& file : GetParam().files) {
        std::ofstream(dir_ / file.name, std::ios::binary) << file.content;
        if (!file.held) continue;
        const int fd = ::open((dir_ / file.name).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(::flock(fd, LOCK_EX), 0);
        locks.push_back(fd);
    }
    EXPECT_EQ(RemoveStaleTemporaryFiles({path_}), int(GetParam().removed.size()));
    for (const int fd : locks) ::close(fd);
    for (const LaidFile& file : GetParam().files) {
        const bool removed = std::find(GetParam().removed.begin(), GetParam().removed.end(), file.name) !=
                             GetParam().removed.end();
        EXPECT_EQ(fs::exists(dir_ / file.name), !removed) << file.name;
    }
}

const std::string kPart = ".out.jpg.part-Ab12Cd";
const std::string kProbe = ".zirida-names-\xC3\xA9-Ab12Cd";

std::vector<CleanUpRow> CleanUpRows() {
    const std::string placeholder = PlaceholderText(kPart);
    return {
        {"PlaceholderAndItsPart",
         {{"out.jpg", placeholder, false}, {kPart, "half", false}},
         {"out.jpg", kPart}},
        {"PlaceholderOfAnAlternativeName", {{"out.jpg-2.jpg", placeholder, false}}, {"out.jpg-2.jpg"}},
        {"PlaceholderHeldByItsWriter", {{"out.jpg", placeholder, true}}, {}},
        {"PlaceholderWhosePartIsHeld", {{"out.jpg", placeholder, false}, {kPart, "half", true}}, {}},
        {"EmptyFileUnderTheName", {{"out.jpg", "", false}}, {}},
        {"PlaceholderTextUnderAnUnlistedName", {{"other.jpg", placeholder, false}}, {}},
        {"PlaceholderTextAndMore", {{"out.jpg", placeholder + "x", false}}, {}},
        {"PlaceholderNamingAFolderElsewhere", {{"out.jpg", PlaceholderText("../" + kPart), false}}, {}},
        {"NameProbeOfAKilledRun", {{kProbe, "", false}}, {kProbe}},
        {"NameProbeInUse", {{kProbe, "", true}}, {}},
        {"NotAProbeName", {{kProbe + "x", "", false}}, {}},
    };
}

INSTANTIATE_TEST_SUITE_P(Rows, CleanUpTest, ::testing::ValuesIn(CleanUpRows()),
                         [](const auto& info) { return std::string(info.param.name); });

// An output folder still to be made was probed in its nearest existing
// parent: a probe a killed run left there goes too, a held one stays.
TEST_F(FileIoTest, CleanUpTakesProbesOfFoldersStillToBeMade) {
    std::ofstream(dir_ / kProbe) << "";
    const std::string held = kProbe.substr(0, kProbe.size() - 6) + "Held12";
    std::ofstream(dir_ / held) << "";
    const int fd = ::open((dir_ / held).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_EQ(RemoveStaleTemporaryFiles({(dir_ / "new" / "sub" / "out.jpg").string()}), 1);
    ::close(fd);
    EXPECT_FALSE(fs::exists(dir_ / kProbe));
    EXPECT_TRUE(fs::exists(dir_ / held));
}

// A folder that ignores case takes ".ÉTÉ.jpg.part-..." for a part of
// "été.jpg": an unheld one goes like any part of the listed output.
TEST_F(FileIoTest, CleanUpComparesNamesAsTheFolderDoes) {
    CaseBlindFolder folder(dir_.string());
    if (!folder.Ready()) GTEST_SKIP() << "no case-ignoring folder here: " << folder.Reason();
    const std::string upper = folder.Path() + "/.\xC3\x89T\xC3\x89.jpg.part-Ab12Cd";
    const std::string other = folder.Path() + "/.\xC3\x89TA.jpg.part-Ab12Cd";
    std::ofstream(upper) << "half";
    std::ofstream(other) << "not ours";
    EXPECT_EQ(RemoveStaleTemporaryFiles({folder.Path() + "/\xC3\xA9t\xC3\xA9.jpg"}), 1);
    EXPECT_FALSE(fs::exists(upper));
    EXPECT_TRUE(fs::exists(other));
}

struct RecordedRow {
    const char* name;
    const char* existing;  // content of out.jpg, or null for none
    bool link;             // out.jpg is a link to a file of that content
    bool recordedDigest;   // the digest given is that of the content
    PartFile::Recorded expected;
};

class ReplaceRecordedTest : public FileIoTest, public ::testing::WithParamInterface<RecordedRow> {};

// The file is replaced only when its content is the recorded one; else it
// stays as it was and the part waits for another name.
TEST_P(ReplaceRecordedTest, ReplacesOnlyTheRecordedContent) {
    const RecordedRow& row = GetParam();
    if (row.existing != nullptr) {
        if (row.link) {
            std::ofstream(dir_ / "elsewhere.jpg") << row.existing;
            fs::create_symlink(dir_ / "elsewhere.jpg", path_);
        } else {
            Write(row.existing);
        }
    }
    const std::string recorded = row.existing != nullptr ? row.existing : "";
    const std::string digest = platform::Sha256Hex(recorded.data(), recorded.size());
    PartFile part;
    std::string error;
    ASSERT_TRUE(part.Write(path_, "new", 3, error)) << error;
    std::string why;
    EXPECT_EQ(part.ReplaceRecorded(path_, row.recordedDigest ? digest : std::string(64, '0'), 100, why),
              row.expected)
        << why;
    if (row.expected == PartFile::Recorded::kReplaced) {
        EXPECT_EQ(Read(), "new");
    } else if (row.existing != nullptr) {
        EXPECT_EQ(Read(), row.existing);
        EXPECT_EQ(fs::is_symlink(path_), row.link);
    }
    if (row.expected != PartFile::Recorded::kReplaced) {
        ASSERT_EQ(part.TakeNew(path_ + ".jpg", error), 0) << error;
        std::ifstream in(path_ + ".jpg");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
    }
    for (const std::string& name : Names(dir_)) EXPECT_NE(name[0], '.') << name;
}

const RecordedRow kRecordedRows[] = {
    {"Recorded", "earlier result", false, true, PartFile::Recorded::kReplaced},
    {"OtherContent", "earlier result", false, false, PartFile::Recorded::kKept},
    {"LinkToTheRecordedContent", "earlier result", true, true, PartFile::Recorded::kKept},
    {"Gone", nullptr, false, true, PartFile::Recorded::kGone},
};

INSTANTIATE_TEST_SUITE_P(Rows, ReplaceRecordedTest, ::testing::ValuesIn(kRecordedRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileIoTest, SameFileFollowsLinksAndNeedsBothFiles) {
    Write("x");
    const std::string link = (dir_ / "link.jpg").string();
    fs::create_symlink(path_, link);
    EXPECT_TRUE(IsSameFile(path_, link));
    EXPECT_TRUE(IsSameFile(path_, (dir_ / "." / "out.jpg").string()));
    EXPECT_FALSE(IsSameFile(path_, (dir_ / "absent.jpg").string()));
}

}  // namespace
