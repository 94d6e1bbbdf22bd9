// Which results of an earlier try a later one keeps: only the untouched
// output of an unchanged source, named by its line at its place.
#include "hotfolder/earlier_results.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "hotfolder/output_ledger.h"
#include "hotfolder/tests/hot_folder_test_support.h"

namespace {

using hotfolder_test::ScratchFolder;

// UTF-16LE, as the enhancer writes its result file.
std::string Utf16(const std::string& ascii) {
    std::string bytes;
    for (const char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

// Sets a file's modification time `secs` seconds from now.
void WrittenIn(const std::string& path, int secs) {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    now.tv_sec += secs;
    const struct timespec times[2] = {now, now};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

class EarlierResultsTest : public ::testing::Test {
  public:
    EarlierResultsTest() : scratch_("earlier_results") {
        hot = scratch_.Folder("hot", 0);
        out = scratch_.Folder("out", 0);
        data = scratch_.Folder("data", 0);
    }

    // A source, then a try's list and result naming it with its output
    // (the result file finished or cut off as a journal), then the output.
    void EarlierTry(bool finished = true) {
        std::ofstream(hot + "/a.jpg") << "source";
        WrittenIn(hot + "/a.jpg", -60);
        std::ofstream(data + "/images_1.lst") << hot << "/a.jpg|" << out << "/a.jpg\n";
        std::ofstream(out + "/a.jpg") << "result";
        std::ofstream(data + "/images_1.res", std::ios::binary)
            << Utf16("START_IMAGES\n0|" + hot + "/a.jpg|" + out + "/a.jpg\n" +
                     (finished ? "END_IMAGES\n" : "1|" + hot + "/b.jp"));
    }
    std::map<std::string, EarlierResult> Found(const OutputLedger& ledger) {
        return FindEarlierResults(data, {hot + "/a.jpg"}, out, ledger);
    }

    ScratchFolder scratch_;
    std::string hot, out, data;
};

struct AdoptRow {
    const char* name;
    std::function<void(EarlierResultsTest&, OutputLedger&)> change;  // after the try
    bool adopted;
    bool pending = true;  // the files are still needed
};

class AdoptRows : public EarlierResultsTest, public ::testing::WithParamInterface<AdoptRow> {};

TEST_P(AdoptRows, OnlyAnUntouchedResultOfAnUnchangedSource) {
    EarlierTry();
    OutputLedger ledger(scratch_.At("outputs.ledger"));
    GetParam().change(*this, ledger);
    const auto found = Found(ledger);
    EXPECT_EQ(found.count(hot + "/a.jpg"), GetParam().adopted ? 1u : 0u);
    if (GetParam().adopted) {
        EXPECT_EQ(found.at(hot + "/a.jpg").output, out + "/a.jpg");
    }
    // The try's files stay while a later try may take up its result.
    EXPECT_EQ(HoldsPendingResults(data + "/images_1.lst", data + "/images_1.res"), GetParam().pending);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, AdoptRows,
    ::testing::Values(
        AdoptRow{"AsWritten", [](EarlierResultsTest&, OutputLedger&) {}, true},
        AdoptRow{"OwnRecord",
                 [](EarlierResultsTest& t, OutputLedger& l) { l.Note(t.out + "/a.jpg", "a.jpg"); }, true},
        AdoptRow{"AnotherSourcesRecord",
                 [](EarlierResultsTest& t, OutputLedger& l) { l.Note(t.out + "/a.jpg", "b.jpg"); }, false},
        AdoptRow{"OutputEditedLater",
                 [](EarlierResultsTest& t, OutputLedger&) { WrittenIn(t.out + "/a.jpg", 60); }, false},
        AdoptRow{"OutputOlderThanTheList",
                 [](EarlierResultsTest& t, OutputLedger&) { WrittenIn(t.out + "/a.jpg", -60); }, false},
        AdoptRow{"SourceReplacedSince",
                 [](EarlierResultsTest& t, OutputLedger&) {
                     std::ofstream(t.hot + "/b.jpg") << "other";
                     std::rename((t.hot + "/b.jpg").c_str(), (t.hot + "/a.jpg").c_str());
                     WrittenIn(t.data + "/images_1.lst", -30);
                     WrittenIn(t.data + "/images_1.res", -30);
                     WrittenIn(t.out + "/a.jpg", -30);
                 },
                 false, false},
        AdoptRow{"LineOfAnotherSource",
                 [](EarlierResultsTest& t, OutputLedger&) {
                     std::ofstream(t.data + "/images_1.lst") << t.hot << "/b.jpg|" << t.out << "/a.jpg\n";
                 },
                 false, false},
        AdoptRow{"OutputOutsideTheDestination",
                 [](EarlierResultsTest& t, OutputLedger&) {
                     std::ofstream(t.data + "/images_1.res", std::ios::binary)
                         << Utf16("START_IMAGES\n0|" + t.hot + "/a.jpg|" + t.out + "/../a.jpg\nEND_IMAGES\n");
                 },
                 false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A journal of a try that did not finish gives its lines as well.
TEST_F(EarlierResultsTest, AJournalsLinesAreKept) {
    EarlierTry(false);
    OutputLedger ledger(scratch_.At("outputs.ledger"));
    EXPECT_EQ(Found(ledger).count(hot + "/a.jpg"), 1u);
}

}  // namespace
