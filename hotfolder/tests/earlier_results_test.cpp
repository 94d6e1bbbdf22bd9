// Which results of an earlier try a later one keeps: only an output with the
// content that try wrote, of a source with the content it read, made with
// the parameters in force, named by its line at its place. Times do not
// count.
#include "hotfolder/earlier_results.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "hotfolder/output_ledger.h"
#include "hotfolder/tests/hot_folder_test_support.h"
#include "platform/files/file_digest.h"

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

std::string Sha(const std::string& text) { return platform::Sha256Hex(text.data(), text.size()); }

// Gives the file the times it had: a copy that keeps them.
void KeepTimes(const std::string& path, const struct stat& before) {
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Rewrites a file with other bytes and its old times.
void RewriteKeepingTimes(const std::string& path, const std::string& text) {
    struct stat before {};
    ::stat(path.c_str(), &before);
    std::ofstream(path, std::ios::trunc) << text;
    KeepTimes(path, before);
}

class EarlierResultsTest : public ::testing::Test {
  public:
    EarlierResultsTest() : scratch_("earlier_results") {
        hot = scratch_.Folder("hot", 0);
        out = scratch_.Folder("out", 0);
        data = scratch_.Folder("data", 0);
    }

    // The result file of a try that enhanced "source" into "result" with
    // the parameters `parameters` (finished or cut off as a journal).
    std::string ResultText(bool finished = true, const std::string& parameters = "none",
                           const std::string& digests = "") const {
        const std::string further =
            digests.empty() ? "|sha256 " + Sha("source") + " " + Sha("result") : digests;
        return Utf16("Parameter file SHA-256: " + parameters + "\nSTART_IMAGES\n0|" + hot + "/a.jpg|" + out +
                     "/a.jpg" + further + "\n" + (finished ? "END_IMAGES\n" : "1|" + hot + "/b.jp"));
    }
    // A source, then a try's list and result naming it with its output.
    void EarlierTry(bool finished = true) {
        std::ofstream(hot + "/a.jpg") << "source";
        std::ofstream(data + "/images_1.lst") << hot << "/a.jpg|" << out << "/a.jpg\n";
        std::ofstream(out + "/a.jpg") << "result";
        std::ofstream(data + "/images_1.res", std::ios::binary) << ResultText(finished);
    }
    EarlierResults Found(const OutputLedger& ledger, const std::string& parameters = "none") {
        return FindEarlierResults(data, {hot + "/a.jpg"}, out, ledger, parameters);
    }

    ScratchFolder scratch_;
    std::string hot, out, data;
};

struct AdoptRow {
    const char* name;
    std::function<void(EarlierResultsTest&, OutputLedger&)> change;  // after the try
    bool adopted;
    bool pending = true;  // the files are still needed
    // Said of a result not kept; empty when there is none to say.
    const char* why = "";
};

class AdoptRows : public EarlierResultsTest, public ::testing::WithParamInterface<AdoptRow> {};

TEST_P(AdoptRows, OnlyTheSameBytes) {
    EarlierTry();
    OutputLedger ledger(scratch_.At("outputs.ledger"));
    GetParam().change(*this, ledger);
    const EarlierResults found = Found(ledger);
    EXPECT_EQ(found.adopted.count(hot + "/a.jpg"), GetParam().adopted ? 1u : 0u);
    if (GetParam().adopted) {
        EXPECT_EQ(found.adopted.at(hot + "/a.jpg").output, out + "/a.jpg");
        EXPECT_TRUE(found.adopted.at(hot + "/a.jpg").finished);
    }
    const std::string why = GetParam().why;
    EXPECT_EQ(found.notTaken.count(hot + "/a.jpg"), why.empty() ? 0u : 1u);
    if (!why.empty() && found.notTaken.count(hot + "/a.jpg") != 0) {
        EXPECT_NE(found.notTaken.at(hot + "/a.jpg").find(why), std::string::npos)
            << found.notTaken.at(hot + "/a.jpg");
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
                 [](EarlierResultsTest& t, OutputLedger& l) { l.Note(t.out + "/a.jpg", "b.jpg"); }, false,
                 true, "is the result of \"b.jpg\""},
        // Times say nothing: an output touched later, or older than the
        // list, is kept while its bytes are the ones written.
        AdoptRow{"OutputTouchedWithItsBytes",
                 [](EarlierResultsTest& t, OutputLedger&) {
                     const struct timespec times[2] = {{1, 0}, {1, 0}};
                     ::utimensat(AT_FDCWD, (t.out + "/a.jpg").c_str(), times, 0);
                 },
                 true},
        AdoptRow{
            "OutputEditedKeepingItsTime",
            [](EarlierResultsTest& t, OutputLedger&) { RewriteKeepingTimes(t.out + "/a.jpg", "edited"); },
            false, true, "was changed since"},
        AdoptRow{"OutputGone",
                 [](EarlierResultsTest& t, OutputLedger&) { std::remove((t.out + "/a.jpg").c_str()); }, false,
                 false, "is gone"},
        AdoptRow{"SourceCopiedOverWithItsOldTime",
                 [](EarlierResultsTest& t, OutputLedger&) { RewriteKeepingTimes(t.hot + "/a.jpg", "other"); },
                 false, false, "not the one that try enhanced"},
        AdoptRow{"SourceReplacedByAnOlderFile",
                 [](EarlierResultsTest& t, OutputLedger&) {
                     std::ofstream(t.hot + "/.b.jpg") << "other";
                     const struct timespec times[2] = {{1, 0}, {1, 0}};
                     ::utimensat(AT_FDCWD, (t.hot + "/.b.jpg").c_str(), times, 0);
                     std::rename((t.hot + "/.b.jpg").c_str(), (t.hot + "/a.jpg").c_str());
                 },
                 false, false, "not the one that try enhanced"},
        AdoptRow{"ParametersChanged",
                 [](EarlierResultsTest& t, OutputLedger&) {
                     std::ofstream(t.data + "/images_1.res", std::ios::binary)
                         << t.ResultText(true, Sha("[Resize]\nResizeOn=1\n"));
                 },
                 false, true, "parameters changed"},
        AdoptRow{"LineWithoutDigests",
                 [](EarlierResultsTest& t, OutputLedger&) {
                     std::ofstream(t.data + "/images_1.res", std::ios::binary)
                         << t.ResultText(true, "none", "|");
                 },
                 false, false, "carries no digests"},
        AdoptRow{"LineOfAnotherSource",
                 [](EarlierResultsTest& t, OutputLedger&) {
                     std::ofstream(t.data + "/images_1.lst") << t.hot << "/b.jpg|" << t.out << "/a.jpg\n";
                 },
                 false, false},
        AdoptRow{"OutputOutsideTheDestination",
                 [](EarlierResultsTest& t, OutputLedger&) {
                     std::ofstream(t.data + "/images_1.res", std::ios::binary) << Utf16(
                         "Parameter file SHA-256: none\nSTART_IMAGES\n0|" + t.hot + "/a.jpg|" + t.out +
                         "/../a.jpg|sha256 " + Sha("source") + " " + Sha("result") + "\nEND_IMAGES\n");
                 },
                 false, false, "outside the destination"}),
    [](const auto& info) { return std::string(info.param.name); });

// A journal of a try that did not finish gives its lines as well, and says
// that the try did not finish.
TEST_F(EarlierResultsTest, AJournalsLinesAreKept) {
    EarlierTry(false);
    OutputLedger ledger(scratch_.At("outputs.ledger"));
    const EarlierResults found = Found(ledger);
    ASSERT_EQ(found.adopted.count(hot + "/a.jpg"), 1u);
    EXPECT_FALSE(found.adopted.at(hot + "/a.jpg").finished);
}

// The parameters in force are those of the file the job passes; none when
// it passes none.
TEST_F(EarlierResultsTest, ParametersInForceAreTheFilesContent) {
    const std::string file = scratch_.At("params.ini");
    EXPECT_EQ(ParameterDigestInForce(""), "none");
    EXPECT_EQ(ParameterDigestInForce(file), "none");
    std::ofstream(file) << "[Resize]\nResizeOn=1\n";
    EXPECT_EQ(ParameterDigestInForce(file), Sha("[Resize]\nResizeOn=1\n"));
}

}  // namespace
