// The enhancer job end to end with the stand-in enhancer: what happens to a
// source for each way the enhancer can end, the command line and image list
// it is given, folder jobs with trigger and busy marker, and the refusals
// that keep sources safe.
#include "hotfolder/zirida_job.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "hotfolder/data_folder_cleanup.h"
#include "hotfolder/folder_job_record.h"
#include "hotfolder/tests/zirida_job_test_support.h"
#include "platform/files/file_digest.h"
#include "platform/tests/helpers/exfat_folder.h"
#include "trace_collector.h"

namespace {

using namespace zirida_job_test;
namespace fs = std::filesystem;

enum class Fate { Deleted, InPlace, MovedUnprocessed };

struct DisposalRow {
    const char* name;
    std::vector<std::pair<const char*, const char*>> variables;
    int64_t timeoutMs;
    Fate fate;
    bool outputExists;
    const char* event;  // expected in an error event's text; empty: no error event
};

class Disposal : public JobFixture, public ::testing::WithParamInterface<DisposalRow> {};

TEST_P(Disposal, SourceFollowsTheEnhancersWord) {
    const DisposalRow& row = GetParam();
    for (const auto& [name, value] : row.variables) enhancer.Set(name, value);
    if (row.timeoutMs > 0) {
        environment.enhancerTimeoutMsPerImage = row.timeoutMs;
        executor->SetJobEnvironment(environment);
    }
    const std::string source = scratch_.File("hot/a.jpg", "photo");
    auto job = FileJob({source});
    job->Execute(0, 0, nullptr);

    const std::string output = destination + "/a.jpg";
    switch (row.fate) {
        case Fate::Deleted:
            EXPECT_FALSE(Exists(source));
            break;
        case Fate::InPlace:
            EXPECT_EQ(ReadText(source), "photo");
            break;
        case Fate::MovedUnprocessed:
            EXPECT_FALSE(Exists(source));
            EXPECT_EQ(ReadText(output), "photo");
            break;
    }
    if (row.fate != Fate::MovedUnprocessed) {
        EXPECT_EQ(Exists(output), row.outputExists);
    }
    if (row.outputExists && row.fate == Fate::Deleted) {
        EXPECT_EQ(ReadText(output), "enhanced:photo");
    }
    const std::string errors = EventTexts(5);
    if (std::string(row.event).empty()) {
        EXPECT_EQ(errors, "");
    } else {
        std::string expected = row.event;
        const size_t at = expected.find("%s");
        if (at != std::string::npos) expected.replace(at, 2, source);
        EXPECT_NE(errors.find(expected), std::string::npos) << errors;
    }
}

INSTANTIATE_TEST_SUITE_P(
    ResultCodes, Disposal,
    ::testing::Values(
        DisposalRow{"Enhanced", {}, 0, Fate::Deleted, true, ""},
        DisposalRow{"CrLfResultFile", {{"TEST_ENHANCER_RESULT", "crlf"}}, 0, Fate::Deleted, true, ""},
        DisposalRow{"Code5MovesUnprocessed",
                    {{"TEST_ENHANCER_CODES", "5"}},
                    0,
                    Fate::MovedUnprocessed,
                    true,
                    "Error 5 during enhancement of %s"},
        DisposalRow{"CodeMinus150Stays",
                    {{"TEST_ENHANCER_CODES", "-150"}},
                    0,
                    Fate::InPlace,
                    true,
                    "Error -150 during enhancement of %s"},
        // The operator learns from the log what to look at.
        DisposalRow{"CodeMinus154StaysAndItsReasonIsLogged",
                    {{"TEST_ENHANCER_CODES", "-154"},
                     {"TEST_ENHANCER_REASON", "the TIFF header names no image directory yet"}},
                    0,
                    Fate::InPlace,
                    false,
                    "Error -154 during enhancement of %s: the TIFF header names no image directory yet"},
        DisposalRow{"ExitCode1",
                    {{"TEST_ENHANCER_EXIT", "1"}, {"TEST_ENHANCER_RESULT", "missing"}},
                    0,
                    Fate::InPlace,
                    true,
                    "Execution Error = 1, Cmd = \""},
        DisposalRow{"MissingResultFile", {{"TEST_ENHANCER_RESULT", "missing"}}, 0, Fate::InPlace, true, ""},
        DisposalRow{"CorruptResultFile",
                    {{"TEST_ENHANCER_RESULT", "corrupt"}},
                    0,
                    Fate::InPlace,
                    true,
                    "invalid enhancement result file "},
        DisposalRow{"NoEndMarker",
                    {{"TEST_ENHANCER_RESULT", "noend"}},
                    0,
                    Fate::InPlace,
                    true,
                    "invalid enhancement result file "},
        DisposalRow{"HangIsKilled",
                    {{"TEST_ENHANCER_HANG", "1"}},
                    1000,
                    Fate::InPlace,
                    false,
                    "Execution Error = 137, Cmd = \""}),
    [](const auto& info) { return std::string(info.param.name); });

struct StartFailureRow {
    const char* name;
    // What stands at the enhancer's place: nothing, or a file that may not
    // be executed.
    bool fileThere;
    const char* cause;  // the cause's beginning; the program's path and the system's text follow
    const char* words;
};

class EnhancerStartFailure : public JobFixture, public ::testing::WithParamInterface<StartFailureRow> {};

// An enhancer that cannot be started leaves the source in place, is a
// lasting cause said in words, the same before the run and after it, and
// offers the source again.
TEST_P(EnhancerStartFailure, IsALastingCauseInWords) {
    const StartFailureRow& row = GetParam();
    const std::string folder = scratch_.At("Commandline");
    if (row.fileThere) scratch_.File("Commandline/ZiridaCommandline", "#!/bin/sh\n");
    environment.ziridaFolder = folder + "/";
    environment.ziridaExe = "ZiridaCommandline";
    executor->SetJobEnvironment(environment);
    const std::string cause = row.cause + folder + "/ZiridaCommandline: " + row.words;
    EXPECT_EQ(EnhancerProblem(environment), cause);

    const std::string source = scratch_.File("hot/a.jpg", "photo");
    auto job = FileJob({source});
    job->Execute(0, 0, nullptr);
    EXPECT_EQ(ReadText(source), "photo");
    EXPECT_EQ(job->LastingFailure(), cause);
    EXPECT_EQ(job->SourcesToOfferAgain(), std::vector<std::string>{source});
    const std::string errors = EventTexts(5);
    EXPECT_EQ(errors.rfind(cause, 0), 0u) << errors;
    EXPECT_TRUE(IsEnhancerStartReport(errors));
    EXPECT_EQ(errors.find("Execution Error"), std::string::npos) << errors;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EnhancerStartFailure,
    ::testing::Values(StartFailureRow{"Missing", false, "enhancer not found: ", "No such file or directory"},
                      StartFailureRow{"NotExecutable", true,
                                      "enhancer cannot be started: ", "Permission denied"}),
    [](const auto& info) { return std::string(info.param.name); });

// What could not be opened is named when it is not the program.
TEST(EnhancerProblem, NamesWhatCouldNotBeOpened) {
    EXPECT_EQ(
        ::EnhancerStartFailure("/opt/z/ZiridaCommandline", EACCES, "cannot open /dev/null"),
        "enhancer cannot be started: /opt/z/ZiridaCommandline: cannot open /dev/null: Permission denied");
    EXPECT_TRUE(IsEnhancerStartReport(
        ::EnhancerStartFailure("/opt/z/ZiridaCommandline", EACCES, "cannot open /dev/null")));
}

TEST(EnhancerProblem, NoneForAnEnhancerThatCanBeStarted) {
    CJobEnvironment environment;
    environment.ziridaFolder = std::filesystem::path(STAND_IN_ENHANCER).parent_path().string() + "/";
    environment.ziridaExe = std::filesystem::path(STAND_IN_ENHANCER).filename().string();
    EXPECT_EQ(EnhancerProblem(environment), "");
}

TEST_F(JobFixture, CommandLineAndImageList) {
    const std::string args = scratch_.At("args.txt");
    enhancer.Set("TEST_ENHANCER_ARGS_FILE", args);
    enhancer.Set("TEST_ENHANCER_RESULT", "missing");
    const std::string parameters = scratch_.File("params.ini", "[x]\n");
    const std::string a = scratch_.File("hot/\xC3\xA4 one.jpg");
    const std::string b = scratch_.File("hot/hot/two.png");
    auto job = FileJob({a, b}, "jpg,png", 2, parameters);
    job->Execute(0, 0, nullptr);

    const std::string list = job->ListPath();
    EXPECT_EQ(list, environment.ziridaDataFolder + "/images_" + job->Settings()->listId + ".lst");
    // The hot folder's own name inside the path is not replaced.
    EXPECT_EQ(ReadText(list),
              a + "|" + destination + "/\xC3\xA4 one.jpg\n" + b + "|" + destination + "/hot/two.png\n");
    EXPECT_EQ(ReadText(args),
              "-l\n" + list + "\n-s\n-i\n-k\n-b\n" + destination + "\n-p\n" + parameters + "\n");
    EXPECT_EQ(job->GetImageCount(), 2);
    EXPECT_EQ(job->Settings()->exitCode, 0u);
    EXPECT_TRUE(job->Settings()->runResult);
}

TEST_F(JobFixture, MissingParameterFileIsReportedAndNotPassed) {
    const std::string args = scratch_.At("args.txt");
    enhancer.Set("TEST_ENHANCER_ARGS_FILE", args);
    const std::string missing = scratch_.At("nowhere.ini");
    auto job = FileJob({scratch_.File("hot/a.jpg")}, "jpg", 2, missing);
    job->Execute(0, 0, nullptr);
    EXPECT_NE(EventTexts(5).find("Specified Parameter ini-file \"" + missing + "\" is missing."),
              std::string::npos);
    EXPECT_EQ(ReadText(args).find("-p"), std::string::npos);
}

TEST_F(JobFixture, UnsupportedFilesAreHandledBeforeTheRun) {
    const std::string moved = scratch_.File("hot/notes.txt", "n");
    const std::string image = scratch_.File("hot/a.jpg", "p");
    auto job = FileJob({moved, image}, "jpg", 0);
    job->Execute(0, 0, nullptr);
    EXPECT_EQ(ReadText(destination + "/notes.txt"), "n");
    EXPECT_FALSE(Exists(image));
    EXPECT_NE(EventTexts(6).find("Moving unsupported file unprocessed \"" + moved + "\" "),
              std::string::npos);
}

// An unsupported file that cannot be moved fails alone: it stays, to be
// offered again, and the batch's photos are enhanced all the same.
TEST_F(JobFixture, FailedUnsupportedMoveFailsThatFileOnly) {
    // The first move fails: a folder holds its name, which no file
    // replaces.
    const std::string first = scratch_.File("hot/first.txt", "1");
    scratch_.File("out/first.txt/inside", "kept");
    const std::string second = scratch_.File("hot/second.txt", "2");
    const std::string image = scratch_.File("hot/a.jpg", "p");
    auto job = FileJob({first, second, image}, "jpg", 0, "", true);
    job->Execute(0, 0, nullptr);
    EXPECT_NE(EventTexts(5).find("Job \"files\": Error Moving Files, err = 21 (Is a directory): \"" + first +
                                 "\" stays in the hot folder and is offered again"),
              std::string::npos)
        << EventTexts(5);
    EXPECT_EQ(ReadText(first), "1");
    EXPECT_EQ(ReadText(destination + "/first.txt/inside"), "kept");
    EXPECT_EQ(ReadText(destination + "/second.txt"), "2");
    EXPECT_FALSE(Exists(image));
    EXPECT_EQ(ReadText(destination + "/a.jpg"), "enhanced:p");
    EXPECT_EQ(job->SourcesToOfferAgain(), std::vector<std::string>{first});
    EXPECT_EQ(job->LastingFailure(), "Is a directory");
    EXPECT_EQ(job->EnhancedCount(), 1);
    EXPECT_EQ(job->ReceivedFileCount(), 3);
}

// A job whose list cannot be written (its data folder is a file) holds its
// one photo once, however many steps find it left.
TEST_F(JobFixture, SourcesThatStayAreCountedOnce) {
    std::filesystem::create_directories(data);
    std::ofstream(environment.ziridaDataFolder) << "not a folder";
    const std::string photo = scratch_.File("hot/a.jpg", "a");
    auto job = FileJob({photo});
    job->Execute(0, 0, nullptr);
    EXPECT_EQ(ReadText(photo), "a");
    EXPECT_NE(EventTexts(5).find("Error generating job file list"), std::string::npos) << EventTexts(5);
    EXPECT_EQ(job->SourcesToOfferAgain(), std::vector<std::string>{photo});
}

TEST_F(JobFixture, NamesThatBreakAListLineStayInPlace) {
    const std::string bad = scratch_.File("hot/a|b.jpg", "bad");
    const std::string good = scratch_.File("hot/good.jpg", "good");
    auto job = FileJob({bad, good});
    job->Execute(0, 0, nullptr);
    EXPECT_EQ(ReadText(bad), "bad");
    EXPECT_FALSE(Exists(good));
    EXPECT_NE(EventTexts(5).find(bad), std::string::npos);
    EXPECT_EQ(ReadText(job->ListPath()).find("a|b"), std::string::npos);
}

// A result line stands for the list line at its place only: a line naming
// another file, with an output that exists, deletes nothing, and the
// listed source it pushed out of place stays, with a log line.
TEST_F(JobFixture, ResultLinesOutsideTheJobAreNotActedOn) {
    const std::string stranger = scratch_.File("elsewhere/keep.jpg", "keep");
    const std::string strangerOutput = scratch_.File("out/keep.jpg", "x");
    enhancer.Set("TEST_ENHANCER_EXTRA", "0|" + stranger + "|" + strangerOutput);
    const std::string source = scratch_.File("hot/a.jpg", "photo");
    auto job = FileJob({source});
    job->Execute(0, 0, nullptr);
    EXPECT_EQ(ReadText(stranger), "keep");
    EXPECT_EQ(ReadText(source), "photo");
    EXPECT_NE(EventTexts(5).find("The enhancer's result for \"" + source + "\" cannot be tied to it"),
              std::string::npos)
        << EventTexts(5);
}

TEST_F(JobFixture, OutputOutsideTheDestinationDoesNotDeleteTheSource) {
    const std::string source = scratch_.File("hot/a.jpg", "photo");
    const std::string outside = scratch_.File("other/a.jpg", "x");
    enhancer.Set("TEST_ENHANCER_CODES", "-152");  // the listed line leaves the source alone
    enhancer.Set("TEST_ENHANCER_EXTRA", "0|" + source + "|" + destination + "/../other/a.jpg");
    auto job = FileJob({source});
    job->Execute(0, 0, nullptr);
    EXPECT_EQ(ReadText(source), "photo");
    EXPECT_EQ(ReadText(outside), "x");
}

// An enhancer that reports one output for two photos of the batch: neither
// source is deleted for it.
TEST_F(JobFixture, OneOutputReportedForTwoSourcesDeletesNeither) {
    const std::vector<std::string> sources = {scratch_.File("hot/a.jpg", "a"),
                                              scratch_.File("hot/b.jpg", "b")};
    enhancer.Set("TEST_ENHANCER_REPORTED_OUTPUT", destination + "/a.jpg");
    auto job = FileJob(sources);
    job->Execute(0, 0, nullptr);
    EXPECT_EQ(ReadText(sources[0]), "a");
    EXPECT_EQ(ReadText(sources[1]), "b");
    EXPECT_NE(EventTexts(5).find("reported for another photo of the batch as well"), std::string::npos)
        << EventTexts(5);
    EXPECT_EQ(job->EnhancedCount(), 0);
}

// An output that is still another photo's result, as an earlier job noted
// it, is not a result of this job's source: that source stays.
TEST_F(JobFixture, OutputStillAnotherPhotosResultKeepsTheSource) {
    const std::string first = scratch_.File("hot/a.jpg", "a");
    auto earlier = FileJob({first});
    earlier->Execute(0, 0, nullptr);
    ASSERT_FALSE(Exists(first));
    const std::string second = scratch_.File("hot/b.jpg", "b");
    enhancer.Set("TEST_ENHANCER_REPORTED_OUTPUT", destination + "/a.jpg");
    auto job = FileJob({second});
    job->Execute(0, 0, nullptr);
    EXPECT_EQ(ReadText(second), "b");
    EXPECT_EQ(ReadText(destination + "/a.jpg"), "enhanced:a");
    EXPECT_NE(EventTexts(5).find("is still the result of \"a.jpg\""), std::string::npos) << EventTexts(5);
}

struct TiedRow {
    const char* name;
    bool lossy;         // the result writes the names re-encoded
    bool latinDeleted;  // the Latin-1 named photo was enhanced and removed
};

class ResultTiedToItsListLine : public JobFixture, public ::testing::WithParamInterface<TiedRow> {};

// A Latin-1 name beside its '?' twin, whose output of an earlier day lies in
// the destination, while the twin itself is cut short: no result line may
// remove the twin. With exact names the Latin-1 photo is handled like any
// other; with re-encoded names nothing is tied to it and it stays.
TEST_P(ResultTiedToItsListLine, NeverRemovesTheTwin) {
    const TiedRow& row = GetParam();
    if (row.lossy) enhancer.Set("TEST_ENHANCER_LOSSY_NAMES", "1");
    enhancer.Set("TEST_ENHANCER_CODES", "0,-154");
    const std::string latin = scratch_.File("hot/caf\xE9.jpg", "good");
    const std::string twin = scratch_.File("hot/caf?.jpg", "half");
    scratch_.File("out/caf?.jpg", "earlier");
    auto job = FileJob({latin, twin});
    job->Execute(0, 0, nullptr);
    EXPECT_EQ(ReadText(twin), "half");
    EXPECT_EQ(ReadText(destination + "/caf?.jpg"), "earlier");
    EXPECT_NE(EventTexts(5).find("Error -154 during enhancement of " + twin), std::string::npos)
        << EventTexts(5);
    if (row.latinDeleted) {
        EXPECT_FALSE(Exists(latin));
        EXPECT_EQ(ReadText(destination + "/caf\xE9.jpg"), "enhanced:good");
        EXPECT_EQ(job->EnhancedCount(), 1);
    } else {
        EXPECT_EQ(ReadText(latin), "good");
        EXPECT_NE(EventTexts(5).find("The enhancer's result for \"" + latin + "\" cannot be tied to it"),
                  std::string::npos)
            << EventTexts(5);
        EXPECT_EQ(job->EnhancedCount(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Names, ResultTiedToItsListLine,
                         ::testing::Values(TiedRow{"ExactNames", false, true},
                                           TiedRow{"ReencodedNames", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(JobFixture, FolderJobWithTriggerAndBusyMarker) {
    const std::string batch = scratch_.Folder("hot/batch1");
    scratch_.File("hot/batch1/a.jpg", "a");
    scratch_.File("hot/batch1/sub/b.png", "b");
    scratch_.File("hot/batch1/readme.txt", "r");
    scratch_.File("hot/batch1/go", "");
    auto settings = std::make_unique<CJobSettings>(true, batch, destination, "go", "jpg,png", "", "", 2,
                                                   "*_busy", "done", false);
    CZiridaJob job(executor.get(), batch, std::move(settings));
    job.Execute(0, 0, nullptr);

    const std::string final = destination + "/batch1";
    EXPECT_FALSE(Exists(batch));
    EXPECT_FALSE(Exists(destination + "/batch1_busy"));
    EXPECT_EQ(ReadText(final + "/a.jpg"), "enhanced:a");
    EXPECT_EQ(ReadText(final + "/sub/b.png"), "enhanced:b");
    EXPECT_EQ(ReadText(final + "/readme.txt"), "r");
    EXPECT_TRUE(Exists(final + "/go"));
    EXPECT_TRUE(Exists(final + "/done"));
    EXPECT_EQ(job.GetImageCount(), 2);
    EXPECT_EQ(job.Statistics().processed, 2);
    EXPECT_EQ(fs::is_empty(environment.triggerFolder), true);
}

// A folder whose job an earlier version ran (its record names the folder
// and nothing more; the destination it delivered has no delivery record) is
// renamed, has a job under its new name, and is renamed back: its record
// keeps the names its job worked under, and nothing of the first
// destination is removed.
TEST_F(JobFixture, FolderRenamedAwayAndBackKeepsWhatItsJobDeliveredUnderItsFirstName) {
    scratch_.File("out/Album/a.jpg", "enhanced:a");
    const std::string album2 = scratch_.Folder("hot/Album2");
    scratch_.File("hot/Album2/x|y.jpg", "kept");
    scratch_.File("hot/Album2/b.jpg", "b");
    scratch_.File(std::string("hot/Album2/") + kFolderJobRecordName,
                  "zirida folder job 1\nfolder =Album\ndelivered\n");
    const auto run = [&](const std::string& folder) {
        auto settings =
            std::make_unique<CJobSettings>(true, folder, destination, "", "jpg", "", "", 2, "", "", true);
        CZiridaJob job(executor.get(), folder, std::move(settings));
        job.Execute(0, 0, nullptr);
    };
    run(album2);
    EXPECT_EQ(ReadText(destination + "/Album2/b.jpg"), "enhanced:b");
    const std::string album = hot + "/Album";
    fs::rename(album2, album);
    scratch_.File("hot/Album/c.jpg", "c");
    run(album);
    EXPECT_EQ(ReadText(destination + "/Album/a.jpg"), "enhanced:a") << EventTexts(5) << EventTexts(6);
    EXPECT_EQ(ReadText(destination + "/Album/c.jpg"), "enhanced:c");
    EXPECT_EQ(ReadText(destination + "/Album2/b.jpg"), "enhanced:b");
}

// A folder another definition delivered into this hot folder comes with
// that job's delivery record: it is no file of this job (not copied, not
// taken for a change of the folder) and goes with the folder; the
// destination holds this job's own delivery record.
TEST_F(JobFixture, DeliveredFolderTakenFromAHotFolderGoesWithItsDeliveryRecord) {
    const std::string upstream = scratch_.Folder("upstream/Album");
    DeliveryRecord delivered;
    delivered.jobId = NewFolderJobId();
    delivered.folderName = "Album";
    ASSERT_EQ(WriteDeliveryRecord(upstream, delivered), 0);
    const std::string album = hot + "/Album";
    fs::rename(upstream, album);
    scratch_.File("hot/Album/a.jpg", "a");
    auto settings =
        std::make_unique<CJobSettings>(true, album, destination, "", "jpg", "", "", 0, "", "", true);
    CZiridaJob job(executor.get(), album, std::move(settings));
    job.Execute(0, 0, nullptr);
    EXPECT_FALSE(Exists(album)) << EventTexts(5) << EventTexts(6);
    EXPECT_EQ(ReadText(destination + "/Album/a.jpg"), "enhanced:a");
    DeliveryRecord own;
    std::string why;
    ASSERT_EQ(ReadDeliveryRecord(destination + "/Album", own, why), 0) << why;
    EXPECT_NE(own.jobId, delivered.jobId);
}

// A destination folder whose delivery record cannot be read may be the
// folder's own: a new job of the folder clears nothing of it, and says why
// in the trace.
TEST_F(JobFixture, DestinationWhoseDeliveryRecordIsDamagedIsNotCleared) {
    scratch_.File("out/Album/old.jpg", "enhanced:old");
    scratch_.File(std::string("out/Album/") + kDeliveryRecordName, "zirida folder delivery 1\njob 12\n");
    const std::string album = scratch_.Folder("hot/Album");
    scratch_.File("hot/Album/a.jpg", "a");
    auto settings =
        std::make_unique<CJobSettings>(true, album, destination, "", "jpg", "", "", 2, "", "", true);
    CZiridaJob job(executor.get(), album, std::move(settings));
    job.Execute(0, 0, nullptr);
    EXPECT_FALSE(Exists(album)) << EventTexts(5);
    EXPECT_EQ(ReadText(destination + "/Album/old.jpg"), "enhanced:old");
    EXPECT_EQ(ReadText(destination + "/Album/a.jpg"), "enhanced:a");
}

// A folder whose record cannot be read waits, removing nothing, and says
// what deleting the record does: the next try goes on in a destination
// bound to the folder (and removes nothing where nothing would go), but
// replaces, as a new job, a destination no delivery record binds to it.
enum class Bound { kNothingThere, kNoRecord, kThisFolder, kAnotherFolder, kDamagedRecord };

struct DamagedRecordWordsRow {
    const char* name;
    const char* marker;
    // What the destination folder Album holds, and with a marker whether
    // an unbound busy folder is there too.
    Bound bound;
    bool busyFolder;
    bool overwrite;
    // The destination folder said to be replaced; empty: what the folder
    // delivered stays.
    const char* replaced;
};

class DamagedRecordWords : public JobFixture, public ::testing::WithParamInterface<DamagedRecordWordsRow> {};

TEST_P(DamagedRecordWords, SayWhatDeletingTheRecordDoes) {
    const DamagedRecordWordsRow& row = GetParam();
    const std::string album = scratch_.Folder("hot/Album");
    scratch_.File("hot/Album/a.jpg", "a");
    const std::string record = scratch_.File("hot/Album/" + std::string(kFolderJobRecordName),
                                             "zirida folder job 2\nfolder =Album\n");
    const std::string done = destination + "/Album";
    if (row.bound != Bound::kNothingThere) scratch_.File("out/Album/old.jpg", "enhanced:old");
    if (row.busyFolder) scratch_.File("out/Album_busy/partly.jpg", "enhanced:partly");
    DeliveryRecord delivery;
    delivery.jobId = NewFolderJobId();
    bool lasting = false;
    if (row.bound == Bound::kThisFolder) {
        ASSERT_EQ(IdentityOfFolder(album, delivery.from, lasting), 0);
        ASSERT_EQ(WriteDeliveryRecord(done, delivery), 0);
    } else if (row.bound == Bound::kAnotherFolder) {
        ASSERT_EQ(IdentityOfFolder(scratch_.Folder("elsewhere"), delivery.from, lasting), 0);
        ASSERT_EQ(WriteDeliveryRecord(done, delivery), 0);
    } else if (row.bound == Bound::kDamagedRecord) {
        scratch_.File("out/Album/" + std::string(kDeliveryRecordName), "zirida folder delivery 1\njob 12\n");
    }
    auto settings = std::make_unique<CJobSettings>(true, album, destination, "", "jpg", "", "", 2, row.marker,
                                                   "", row.overwrite);
    CZiridaJob job(executor.get(), album, std::move(settings));
    job.Execute(0, 0, nullptr);
    const std::string& cause = job.LastingFailure();
    EXPECT_NE(cause.find("Cannot read " + record + ": "), std::string::npos) << cause;
    const std::string said =
        *row.replaced == '\0'
            ? "Delete " + record + " to let the folder go on; what it delivered stays"
            : "Delete " + record + " to let the folder go on as a new job, which replaces " + destination +
                  "/" + row.replaced + ": no delivery record there names this folder";
    EXPECT_NE(cause.find(said), std::string::npos) << cause;
    EXPECT_EQ(ReadText(album + "/a.jpg"), "a");
    if (row.bound != Bound::kNothingThere) {
        EXPECT_EQ(ReadText(done + "/old.jpg"), "enhanced:old");
    }
    if (row.busyFolder) {
        EXPECT_EQ(ReadText(destination + "/Album_busy/partly.jpg"), "enhanced:partly");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DamagedRecordWords,
    ::testing::Values(
        DamagedRecordWordsRow{"NothingInTheDestination", "", Bound::kNothingThere, false, true, ""},
        DamagedRecordWordsRow{"DestinationBoundToTheFolder", "", Bound::kThisFolder, false, true, ""},
        DamagedRecordWordsRow{"BusyFolderBesideTheDeliveryBoundToTheFolder", "*_busy", Bound::kThisFolder,
                              true, true, ""},
        DamagedRecordWordsRow{"DestinationWithoutADeliveryRecord", "", Bound::kNoRecord, false, true,
                              "Album"},
        DamagedRecordWordsRow{"DestinationOfAnotherFolder", "", Bound::kAnotherFolder, false, true, "Album"},
        DamagedRecordWordsRow{"DestinationWhoseDeliveryRecordIsDamaged", "", Bound::kDamagedRecord, false,
                              true, ""},
        DamagedRecordWordsRow{"DestinationNotOverwritten", "", Bound::kNoRecord, false, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A folder whose job delivered returns to find a destination folder of its
// name held by another folder's job (which replaced its delivery, or began
// under the busy name): its job adds nothing to that folder, removes
// nothing of it and leaves nothing under the busy name; the folder waits
// with its photo, the cause said.
struct HeldRow {
    const char* name;
    const char* marker;
    // The destination folder another folder's job holds.
    const char* held;
};

class HeldByAnotherFolder : public JobFixture, public ::testing::WithParamInterface<HeldRow> {};

TEST_P(HeldByAnotherFolder, TheFolderWaitsAndNothingOfTheOtherChanges) {
    const HeldRow& row = GetParam();
    const std::string album = scratch_.Folder("hot/Album");
    scratch_.File("hot/Album/a.jpg", "a");
    FolderJobRecord own;
    own.jobId = NewFolderJobId();
    own.folderName = "Album";
    own.delivered = true;
    ASSERT_EQ(WriteFolderJobRecord(album, own), 0);
    bool lasting = false;
    DeliveryRecord ownDelivery;
    ownDelivery.jobId = own.jobId;
    ownDelivery.folderName = "Album";
    ASSERT_EQ(IdentityOfFolder(album, ownDelivery.from, lasting), 0);
    const std::string held = destination + "/" + row.held;
    scratch_.File(std::string("out/") + row.held + "/other.jpg", "enhanced:other");
    DeliveryRecord other;
    other.jobId = NewFolderJobId();
    other.folderName = "Album";
    ASSERT_EQ(IdentityOfFolder(scratch_.Folder("elsewhere"), other.from, lasting), 0);
    ASSERT_EQ(WriteDeliveryRecord(held, other), 0);
    const std::string final = destination + "/Album";
    if (held != final) {
        scratch_.File("out/Album/old.jpg", "enhanced:old");
        ASSERT_EQ(WriteDeliveryRecord(final, ownDelivery), 0);
    }
    const std::string heldRecord = ReadText(held + "/" + kDeliveryRecordName);
    auto settings =
        std::make_unique<CJobSettings>(true, album, destination, "", "jpg", "", "", 2, row.marker, "", true);
    CZiridaJob job(executor.get(), album, std::move(settings));
    job.Execute(0, 0, nullptr);
    EXPECT_NE(job.LastingFailure().find(held + " holds what the job of another folder delivered (job " +
                                        other.jobId + ", of the folder named Album when it began there); " +
                                        album + ", whose job worked there before, waits"),
              std::string::npos)
        << job.LastingFailure();
    EXPECT_EQ(ReadText(album + "/a.jpg"), "a");
    EXPECT_EQ(ReadText(held + "/" + kDeliveryRecordName), heldRecord);
    EXPECT_EQ(ReadText(held + "/other.jpg"), "enhanced:other");
    EXPECT_FALSE(Exists(held + "/a.jpg"));
    if (held != final) {
        EXPECT_EQ(ReadText(final + "/old.jpg"), "enhanced:old");
        EXPECT_FALSE(Exists(final + "/a.jpg"));
    } else if (*row.marker != '\0') {
        EXPECT_FALSE(Exists(destination + "/Album_busy"));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, HeldByAnotherFolder,
                         ::testing::Values(HeldRow{"ItsDestination", "", "Album"},
                                           HeldRow{"ItsFinalFolder", "*_busy", "Album"},
                                           HeldRow{"ItsBusyFolder", "*_busy", "Album_busy"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A folder job with a busy marker whose results cannot take their final
// name, held by what the job does not remove: the try fails with the cause
// said (what holds the name, what to do), the folder keeps its photos and
// its trigger (where the name was taken at the rename itself, its record
// and trigger, the results waiting under the busy name), what holds the
// name stays as it is, and once the operator moves it away the next try
// delivers what the job wrote, each photo enhanced once.
enum class Taken {
    // A folder there before the job; the hot folder does not overwrite.
    kNotOverwritten,
    // Another folder's delivery there; the hot folder does not overwrite.
    kAnotherFoldersDeliveryNotOverwritten,
    // The folder's job delivered there; the delivery record there is
    // damaged since.
    kOwnerCannotBeTold,
    // A file of the name.
    kNotAFolder,
    // A folder made there while the enhancer runs; the hot folder does not
    // overwrite.
    kDuringTheJob,
    // A folder made there just before the busy folder is renamed to it.
    kAtTheRename,
};

struct TakenRow {
    const char* name;
    Taken taken;
    // The failure's words, with FINAL, BUSY and FOLDER for the paths.
    const char* says;
};

// Another writer takes the final name as the job is about to rename its
// busy folder to it.
class NameTakenAtTheRename : public CZiridaJob {
  public:
    using CZiridaJob::CZiridaJob;

  protected:
    bool NoteDelivery(DestinationPart part, const std::string& path) override {
        const bool noted = CZiridaJob::NoteDelivery(part, path);
        if (part == DestinationPart::kFinalFolder) {
            fs::create_directories(path);
            std::ofstream(path + "/other.jpg", std::ios::binary) << "enhanced:other";
        }
        return noted;
    }
};

class FinalNameTaken : public JobFixture, public ::testing::WithParamInterface<TakenRow> {};

TEST_P(FinalNameTaken, TheTryFailsAndTheNextDeliversOnceTheNameIsFree) {
    const TakenRow& row = GetParam();
    const std::string album = scratch_.Folder("hot/Album");
    scratch_.File("hot/Album/a.jpg", "a");
    scratch_.File("hot/Album/go", "");
    const std::string final = destination + "/Album";
    const std::string busy = destination + "/Album_busy";
    const std::string runs = scratch_.At("runs");
    enhancer.Set("TEST_ENHANCER_RUNS_FILE", runs);
    enhancer.Set("TEST_ENHANCER_DIGESTS", "1");
    const bool overwrite = row.taken != Taken::kNotOverwritten &&
                           row.taken != Taken::kAnotherFoldersDeliveryNotOverwritten &&
                           row.taken != Taken::kDuringTheJob;
    std::string otherJob;
    switch (row.taken) {
        case Taken::kNotOverwritten:
            scratch_.File("out/Album/other.jpg", "enhanced:other");
            break;
        case Taken::kAnotherFoldersDeliveryNotOverwritten: {
            scratch_.File("out/Album/other.jpg", "enhanced:other");
            DeliveryRecord other;
            other.jobId = otherJob = NewFolderJobId();
            other.folderName = "Album";
            bool lasting = false;
            ASSERT_EQ(IdentityOfFolder(scratch_.Folder("elsewhere"), other.from, lasting), 0);
            ASSERT_EQ(WriteDeliveryRecord(final, other), 0);
            break;
        }
        case Taken::kOwnerCannotBeTold: {
            FolderJobRecord own;
            own.jobId = NewFolderJobId();
            own.folderName = "Album";
            own.delivered = true;
            ASSERT_EQ(WriteFolderJobRecord(album, own), 0);
            scratch_.File("out/Album/other.jpg", "enhanced:other");
            scratch_.File(std::string("out/Album/") + kDeliveryRecordName,
                          "zirida folder delivery 1\njob 12\n");
            break;
        }
        case Taken::kNotAFolder:
            scratch_.File("out/Album", "a file");
            break;
        case Taken::kDuringTheJob:
        case Taken::kAtTheRename:
            break;
    }
    const auto settings = [&] {
        return std::make_unique<CJobSettings>(true, album, destination, "go", "jpg", "", "", 2, "*_busy",
                                              "done", overwrite);
    };
    std::unique_ptr<CZiridaJob> job =
        row.taken == Taken::kAtTheRename
            ? std::make_unique<NameTakenAtTheRename>(executor.get(), album, settings())
            : std::make_unique<CZiridaJob>(executor.get(), album, settings());
    std::thread during;
    if (row.taken == Taken::kDuringTheJob) {
        // Once the enhancer runs, a folder takes the final name; then the
        // enhancer goes on.
        const std::string started = scratch_.At("started");
        const std::string goOn = scratch_.At("go-on");
        enhancer.Set("TEST_ENHANCER_PID_FILE", started);
        enhancer.Set("TEST_ENHANCER_WAIT_FOR", goOn);
        during = std::thread([started, goOn, final] {
            for (int i = 0; i < 60000 && !Exists(started); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            fs::create_directories(final);
            std::ofstream(final + "/other.jpg", std::ios::binary) << "enhanced:other";
            std::ofstream(goOn, std::ios::binary) << "";
        });
    }
    job->Execute(0, 0, nullptr);
    if (during.joinable()) during.join();

    std::string says = row.says;
    for (const auto& [token, path] : {std::pair<std::string, std::string>{"FINAL", final},
                                      {"BUSY", busy},
                                      {"FOLDER", album},
                                      {"JOB", otherJob}})
        for (size_t at = says.find(token); at != std::string::npos; at = says.find(token, at + path.size()))
            says.replace(at, token.size(), path);
    EXPECT_NE(job->LastingFailure().find(says), std::string::npos) << job->LastingFailure();
    const std::vector<std::string>& again = job->SourcesToOfferAgain();
    EXPECT_NE(std::find(again.begin(), again.end(), album), again.end());
    // The folder keeps its trigger; what holds the name stays as it was.
    EXPECT_TRUE(Exists(album + "/go"));
    std::error_code ec;
    EXPECT_EQ(std::distance(fs::directory_iterator(environment.triggerFolder, ec), fs::directory_iterator()),
              0);
    if (row.taken == Taken::kNotAFolder) {
        EXPECT_EQ(ReadText(final), "a file");
    } else {
        EXPECT_EQ(ReadText(final + "/other.jpg"), "enhanced:other");
        EXPECT_FALSE(Exists(final + "/a.jpg"));
    }
    switch (row.taken) {
        case Taken::kAtTheRename: {
            // The photo went with its result noted; the record says no more
            // that the final folder is the job's.
            EXPECT_FALSE(Exists(album + "/a.jpg"));
            EXPECT_EQ(ReadText(busy + "/a.jpg"), "enhanced:a");
            FolderJobRecord record;
            std::string why;
            ASSERT_EQ(ReadFolderJobRecord(album, record, why), 0) << why;
            EXPECT_FALSE(record.delivered);
            break;
        }
        case Taken::kDuringTheJob:
            EXPECT_EQ(ReadText(album + "/a.jpg"), "a");
            EXPECT_EQ(ReadText(busy + "/a.jpg"), "enhanced:a");
            break;
        default:
            // Nothing is written under the busy name, nothing enhanced.
            EXPECT_EQ(ReadText(album + "/a.jpg"), "a");
            EXPECT_FALSE(Exists(busy));
            EXPECT_FALSE(Exists(runs));
            break;
    }

    // The operator moves what holds the name away; the next try delivers.
    fs::rename(final, destination + "/moved");
    CZiridaJob next(executor.get(), album, settings());
    next.Execute(0, 0, nullptr);
    EXPECT_EQ(next.LastingFailure(), "");
    EXPECT_FALSE(Exists(album)) << EventTexts(5) << EventTexts(6);
    EXPECT_FALSE(Exists(busy));
    EXPECT_EQ(ReadText(final + "/a.jpg"), "enhanced:a");
    EXPECT_TRUE(Exists(final + "/go"));
    EXPECT_TRUE(Exists(final + "/done"));
    const std::string runLines = ReadText(runs);
    EXPECT_EQ(std::count(runLines.begin(), runLines.end(), '\n'), 1) << "each photo is enhanced once";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FinalNameTaken,
    ::testing::Values(
        TakenRow{
            "NotOverwritten", Taken::kNotOverwritten,
            "FINAL is there and stays (the hot folder does not overwrite its destination), so BUSY cannot "
            "take its name; FOLDER waits with its photos, and its job writes nothing meanwhile. Move FINAL "
            "away to let the folder deliver there, or rename FOLDER to deliver it under another name"},
        TakenRow{
            "AnotherFoldersDeliveryNotOverwritten", Taken::kAnotherFoldersDeliveryNotOverwritten,
            "FINAL is there and stays (it holds what the job of another folder delivered (job JOB, of the "
            "folder named Album when it began there), and the hot folder does not overwrite its "
            "destination), so BUSY cannot take its name; FOLDER waits with its photos"},
        TakenRow{
            "WhoseJobItHoldsCannotBeTold", Taken::kOwnerCannotBeTold,
            "FINAL is there and stays (whose job it holds cannot be told), so BUSY cannot take its name; "
            "FOLDER waits with its photos"},
        TakenRow{"NotAFolder", Taken::kNotAFolder,
                 "FINAL is there and stays (it is not a folder), so BUSY cannot take its name; FOLDER waits "
                 "with its photos"},
        TakenRow{
            "TakenDuringTheJob", Taken::kDuringTheJob,
            "FINAL is there and stays (the hot folder does not overwrite its destination), so BUSY cannot "
            "take its name; FOLDER keeps its photos, and what its job wrote waits in BUSY for its next "
            "try. Move FINAL away to let the folder deliver there"},
        TakenRow{
            "TakenAtTheRename", Taken::kAtTheRename,
            "BUSY cannot be renamed to FINAL (Directory not empty): what is there stays, and what the job "
            "wrote waits in BUSY for its next try. Move FINAL away to let it deliver there"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JobFixture, ImageFolderJobWithoutJpgKeepsItsUnsupportedFiles) {
    const std::string batch = scratch_.Folder("hot/scans");
    scratch_.File("hot/scans/a.png", "a");
    scratch_.File("hot/scans/notes.txt", "n");
    auto settings =
        std::make_unique<CJobSettings>(true, batch, destination, "", "png", "", "", 2, "", "", false);
    CZiridaJob job(executor.get(), batch, std::move(settings));
    job.Execute(0, 0, nullptr);
    EXPECT_FALSE(Exists(batch));
    EXPECT_EQ(ReadText(destination + "/scans/a.png"), "enhanced:a");
    EXPECT_EQ(ReadText(destination + "/scans/notes.txt"), "n");
}

TEST_F(JobFixture, PdfFileJobDeletesOnlySourcesWithOutputs) {
    const std::string pdfFolder = scratch_.Folder("pdf");
    fs::create_symlink(STAND_IN_ENHANCER, pdfFolder + "/ziridaPDF");
    environment.ziridaPdfFolder = pdfFolder;
    executor->SetJobEnvironment(environment);
    const std::string done = scratch_.File("hot/done.pdf", "d");
    const std::string open = scratch_.File("hot/open.pdf", "o");
    scratch_.File("out/done.pdf", "output");
    auto job = FileJob({done, open}, "pdf");
    job->Execute(0, 0, nullptr);
    EXPECT_FALSE(Exists(done));
    EXPECT_EQ(ReadText(open), "o");
    EXPECT_EQ(job->EnhancedCount(), 1);
}

TEST_F(JobFixture, FolderJobWithAFailureKeepsTheSourceFolder) {
    const std::string batch = scratch_.Folder("hot/batch2");
    const std::string a = scratch_.File("hot/batch2/a.jpg", "a");
    const std::string b = scratch_.File("hot/batch2/b.jpg", "b");
    enhancer.Set("TEST_ENHANCER_CODES", "-150,-150");
    auto settings =
        std::make_unique<CJobSettings>(true, batch, destination, "", "jpg", "", "", 2, "*_busy", "", false);
    CZiridaJob job(executor.get(), batch, std::move(settings));
    job.Execute(0, 0, nullptr);
    EXPECT_EQ(ReadText(a), "a");
    EXPECT_EQ(ReadText(b), "b");
    // The result was -1: the busy destination keeps its name.
    EXPECT_TRUE(Exists(destination + "/batch2_busy"));
}

struct TriggerRow {
    const char* name;
    std::string trigger;
};

class InterruptedJobsTrigger : public JobFixture, public ::testing::WithParamInterface<TriggerRow> {};

TEST_P(InterruptedJobsTrigger, IsRestored) {
    const std::string trigger = GetParam().trigger;
    const std::string batch = scratch_.Folder("hot/batch3");
    scratch_.File("hot/batch3/" + trigger, "trigger");
    auto settings =
        std::make_unique<CJobSettings>(true, batch, destination, trigger, "jpg", "", "", 2, "", "", false);
    CZiridaJob job(executor.get(), batch, std::move(settings));
    ASSERT_TRUE(job.Initialize());
    EXPECT_FALSE(Exists(batch + "/" + trigger));
    EXPECT_TRUE(Exists(job.Settings()->temporaryTrigger));
    // The job never ends (the program was killed); the next start puts the
    // trigger back so that the watcher reports the folder again.
    EXPECT_EQ(RestoreSavedTriggers(environment.triggerFolder), 1);
    EXPECT_EQ(ReadText(batch + "/" + trigger), "trigger");
    EXPECT_TRUE(fs::is_empty(environment.triggerFolder));
}

// A trigger whose name takes nearly the whole limit still waits in the
// trigger folder, whose names add the clock and the record's ending.
INSTANTIATE_TEST_SUITE_P(Names, InterruptedJobsTrigger,
                         ::testing::Values(TriggerRow{"Short", "go"},
                                           TriggerRow{"Of250Bytes", std::string(246, 'g') + ".txt"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(JobFixture, ConsoleOutputAndVersion) {
    enhancer.Set("TEST_ENHANCER_VERSION", "ZIRIDA 3.08.09 GPU 64 bit - Build today");
    auto job = FileJob({});
    const EnhancerVersion version = job->GetEnhancerVersion();
    EXPECT_EQ(version.text, "3.08.09 GPU 64 bit");
    EXPECT_EQ(version.major, 3);
    EXPECT_EQ(version.minor, 8);
    EXPECT_EQ(version.build, 9);
    EXPECT_TRUE(version.gpu);
    EXPECT_EQ(job->OutputText(), "ZIRIDA 3.08.09 GPU 64 bit - Build today\r\n");
}

TEST_F(JobFixture, ExecuteFileReportsStartFailureAndExitCode) {
    auto job = FileJob({});
    uint32_t exitCode = 77;
    EXPECT_FALSE(job->ExecuteFile(scratch_.At("no-such-program"), {}, "x", exitCode, -1));
    EXPECT_EQ(exitCode, 77u);
    EXPECT_FALSE(job->ExecuteFile("/bin/sh", {"-c", "exit 1"}, "sh", exitCode, -1));
    EXPECT_EQ(exitCode, 1u);
    EXPECT_TRUE(job->ExecuteFile("/bin/sh", {"-c", "printf 'a\\r\\nb'"}, "sh", exitCode, -1));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(job->OutputText(), "a\r\nb");
}

TEST_F(JobFixture, EnhancerRunsAtIdlePriority) {
    environment.enhancerAtIdlePriority = true;
    executor->SetJobEnvironment(environment);
    auto job = FileJob({});
    uint32_t exitCode = 0;
    ASSERT_TRUE(job->ExecuteFile("/bin/cat", {"/proc/self/stat"}, "cat", exitCode, -1));
    // Fields after the command name; the scheduling policy is the 41st field.
    const std::string stat = job->OutputText();
    std::istringstream rest(stat.substr(stat.rfind(')') + 1));
    std::vector<std::string> fields = {"pid", "comm"};
    for (std::string f; rest >> f;) fields.push_back(f);
    ASSERT_GT(fields.size(), 40u) << stat;
    EXPECT_EQ(fields[18], "19");
    EXPECT_EQ(fields[40], "5");  // SCHED_IDLE
}

TEST_F(JobFixture, EnhancerOutputIsTracedLineByLine) {
    CTraceCollector* collector = CTraceCollector::GetInstance();
    ZcomContainer filter;
    ZcomContainer categories;
    categories.SetUInt("15", 0);
    filter.SetContainer("CExecute/test", categories);
    collector->SetFilter(filter);
    // The filter is the process's: taken off again for the tests after
    // this one, and what it let through before this run is not this run's.
    struct FilterOff {
        CTraceCollector* collector;
        ~FilterOff() {
            ZcomContainer none;
            collector->SetFilter(none);
            delete collector->GetTraceData();
        }
    } filterOff{collector};
    delete collector->GetTraceData();
    auto job = FileJob({});
    uint32_t exitCode = 0;
    job->ExecuteFile("/bin/sh", {"-c", "printf 'a\\r\\nb'"}, "sh", exitCode, -1);
    std::unique_ptr<ZcomContainer> data(collector->GetTraceData());
    std::vector<std::string> texts;
    for (uint32_t i = 0; i < data->GetCount(); ++i) {
        const char* text = data->GetString((std::to_string(i) + "/Text").c_str());
        if (text != nullptr) texts.push_back(text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Convert: a", "Convert: b"}));
}

// Records that carry a file name stay one line of the trace whatever the
// name holds: a tab and a byte that is not UTF-8 are written out.
TEST_F(JobFixture, TraceRecordsWithNamesAreEscaped) {
    CTraceCollector* collector = CTraceCollector::GetInstance();
    ZcomContainer filter;
    ZcomContainer categories;
    categories.SetUInt(std::to_string(TRACE_VERBOSE).c_str(), 0);
    filter.SetContainer("CExecute/test", categories);
    collector->SetFilter(filter);
    delete collector->GetTraceData();  // records of earlier tests
    const std::string photo = scratch_.File("hot/a\tcaf\xE9.jpg", "p");
    auto job = FileJob({photo});
    job->Run();
    std::unique_ptr<ZcomContainer> data(collector->GetTraceData());
    std::string enhancing;
    for (uint32_t i = 0; i < data->GetCount(); ++i) {
        const char* text = data->GetString((std::to_string(i) + "/Text").c_str());
        if (text != nullptr && std::string(text).rfind("enhancing file ", 0) == 0) enhancing = text;
    }
    // Other tests read the collector too: nothing more is collected.
    ZcomContainer none;
    collector->SetFilter(none);
    delete collector->GetTraceData();
    EXPECT_EQ(enhancing, "enhancing file " + hot + "/a\\tcaf\\xe9.jpg writing results to " + destination +
                             "/a\\tcaf\\xe9.jpg");
}

TEST_F(JobFixture, ImporterMovesTheFolderAndLeavesAJobFile) {
    const std::string batch = scratch_.Folder("hot/import");
    scratch_.File("hot/import/a.jpg", "a");
    scratch_.File("hot/import/sub/b.JPG", "b");
    auto settings = std::make_unique<CJobSettings>(true, batch, destination + "/import", "", "jpg", "", "", 2,
                                                   "", "", false);
    CZiridaExternal job(executor.get(), "import", std::move(settings));
    job.Run();
    EXPECT_FALSE(Exists(batch));
    EXPECT_EQ(ReadText(destination + "/import/sub/b.JPG"), "b");
    std::vector<std::string> jobFiles;
    for (const auto& e : fs::directory_iterator(environment.importerFolder))
        jobFiles.push_back(e.path().string());
    ASSERT_EQ(jobFiles.size(), 1u);
    EXPECT_EQ(fs::path(jobFiles[0]).extension(), ".txt");
    const std::string text = ReadText(jobFiles[0]);
    EXPECT_NE(text.find("Directory Importer Batch"), std::string::npos);
    EXPECT_NE(text.find("sub/b.JPG"), std::string::npos);
    EXPECT_EQ(job.GetImageCount(), 2);
}

TEST_F(JobFixture, ImporterKeepsASourceWhoseCopyFailed) {
    const std::string batch = scratch_.Folder("hot/import");
    const std::string kept = scratch_.File("hot/import/a.jpg", "a");
    // A socket cannot be opened for reading, so it cannot be copied.
    const std::string blocked = batch + "/blocked.jpg";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(blocked.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, blocked.c_str(), blocked.size() + 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(listener);
    auto settings = std::make_unique<CJobSettings>(true, batch, destination + "/import", "", "jpg", "", "", 2,
                                                   "", "", false);
    CZiridaExternal job(executor.get(), "import", std::move(settings));
    job.Run();
    EXPECT_EQ(ReadText(kept), "a");
    EXPECT_NE(EventTexts(5).find("cannot copy file '" + batch + "/blocked.jpg'"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(environment.importerFolder));
}

// A folder job never reads through a link: the importer copies a link, also
// a dangling one, as the link, and the enhancer job does not list it.
TEST_F(JobFixture, LinksInAFolderAreCopiedAsLinks) {
    const std::string batch = scratch_.Folder("hot/import");
    const std::string outside = scratch_.File("private/secret.jpg", "secret");
    fs::create_symlink(outside, batch + "/secret.jpg");
    fs::create_symlink(scratch_.At("missing-target"), batch + "/broken.jpg");
    auto settings = std::make_unique<CJobSettings>(true, batch, destination + "/import", "", "jpg", "", "", 2,
                                                   "", "", false);
    CZiridaExternal job(executor.get(), "import", std::move(settings));
    std::vector<std::string> images;
    job.CollectImages(batch, images);
    EXPECT_TRUE(images.empty());
    job.Run();
    for (const char* name : {"secret.jpg", "broken.jpg"}) {
        const fs::path copy = destination + "/import/" + name;
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(copy))) << name;
    }
    EXPECT_EQ(fs::read_symlink(destination + "/import/secret.jpg").string(), outside);
}

TEST_F(JobFixture, SavedStateRoundTrips) {
    auto settings = std::make_unique<CJobSettings>(true, "", "/out", "go", "JPG,Tif", "/t/1_go", "/p.ini", 1,
                                                   "*_b", "done", false);
    settings->files = {"/hot/a.jpg", "/hot/b.jpg"};
    CZiridaExternal job(nullptr, "saved", std::move(settings));
    ZcomContainer state;
    ASSERT_TRUE(job.SaveState(state));
    std::unique_ptr<CExecJob> back = job.CreateFromState(nullptr, state);
    auto* restored = dynamic_cast<CZiridaExternal*>(back.get());
    ASSERT_NE(restored, nullptr);
    const CJobSettings* s = restored->Settings();
    EXPECT_EQ(restored->GetName(), "saved");
    EXPECT_EQ(s->destination, "/out");
    EXPECT_EQ(s->trigger, "go");
    EXPECT_EQ(s->temporaryTrigger, "/t/1_go");
    EXPECT_EQ(s->fileTypes, "jpg,tif");
    EXPECT_EQ(s->parameterFile, "/p.ini");
    EXPECT_EQ(s->unsupportedHandling, 1);
    EXPECT_EQ(s->destinationMarker, "*_b");
    EXPECT_EQ(s->destinationTrigger, "done");
    EXPECT_FALSE(s->overwriteDestination);
    EXPECT_EQ(s->files, (std::vector<std::string>{"/hot/a.jpg", "/hot/b.jpg"}));
}

TEST_F(JobFixture, OldDataFilesAreCleanedUp) {
    fs::create_directories(environment.ziridaDataFolder);
    const std::string old = scratch_.File("data/Zirida/images_old.lst", "x", 11 * 24 * 3600);
    const std::string oldResult = scratch_.File("data/Zirida/images_old.res", "x", 11 * 24 * 3600);
    const std::string recent = scratch_.File("data/Zirida/images_new.res", "x", 9 * 24 * 3600);
    const std::string other = scratch_.File("data/Zirida/zirida.ini", "x", 30 * 24 * 3600);
    CleanUpDataFolder(*executor, 10);
    EXPECT_FALSE(Exists(old));
    EXPECT_FALSE(Exists(oldResult));
    EXPECT_TRUE(Exists(recent));
    EXPECT_TRUE(Exists(other));
}

// The list and result file of a batch whose photos still wait for the
// results it wrote stay, however old; those of a settled batch go.
TEST_F(JobFixture, DataFilesOfAWaitingBatchStay) {
    fs::create_directories(environment.ziridaDataFolder);
    const std::string source = scratch_.File("hot/a.jpg", "photo", 0);
    const std::string zirida = environment.ziridaDataFolder;
    for (const char* id : {"waiting", "settled"}) {
        const std::string gone = std::string(id) == "settled" ? hot + "/gone.jpg" : source;
        std::ofstream(zirida + "/images_" + id + ".lst") << gone << "|" << destination << "/a.jpg\n";
        std::string result;
        const std::string digests =
            "|sha256 " + platform::Sha256Hex("photo", 5) + " " + platform::Sha256Hex("result", 6);
        for (const char c :
             "START_IMAGES\n0|" + gone + "|" + destination + "/a.jpg" + digests + "\nEND_IMAGES\n") {
            result += c;
            result += '\0';
        }
        std::ofstream(zirida + "/images_" + id + ".res", std::ios::binary) << result;
    }
    std::ofstream(destination + "/a.jpg") << "result";
    CleanUpDataFolder(*executor, 0);
    EXPECT_TRUE(Exists(zirida + "/images_waiting.lst"));
    EXPECT_TRUE(Exists(zirida + "/images_waiting.res"));
    EXPECT_FALSE(Exists(zirida + "/images_settled.lst"));
    EXPECT_FALSE(Exists(zirida + "/images_settled.res"));
}

}  // namespace

namespace {

using namespace zirida_job_test;
namespace fs = std::filesystem;

struct ReplacedRow {
    const char* name;
    const char* code;  // the enhancer's code for the source
};

class ReplacedSource : public JobFixture, public ::testing::WithParamInterface<ReplacedRow> {};

// A photo put in the place of a listed source after the enhancer read it is
// neither deleted as enhanced nor moved as unprocessed: it stays, and the
// log says why.
TEST_P(ReplacedSource, StaysForTheNextScan) {
    enhancer.Set("TEST_ENHANCER_CODES", GetParam().code);
    enhancer.Set("TEST_ENHANCER_REPLACE", "1");
    const std::string source = scratch_.File("hot/a.jpg", "photo");
    auto job = FileJob({source});
    job->Execute(0, 0, nullptr);
    EXPECT_EQ(ReadText(source), "replacement");
    EXPECT_NE(EventTexts(5).find("Source file " + source + " was replaced or changed during the job"),
              std::string::npos)
        << EventTexts(5);
    EXPECT_TRUE(job->SourcesToOfferAgain().empty());
}

INSTANTIATE_TEST_SUITE_P(Codes, ReplacedSource,
                         ::testing::Values(ReplacedRow{"Enhanced", "0"}, ReplacedRow{"Unprocessed", "5"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A photo the enhancer leaves unprocessed goes to the destination as it is;
// when the destination's file system refuses its name (exFAT takes no
// "?") it stays with that cause and is not offered again.
TEST_F(JobFixture, UnprocessedPhotoWhoseNameTheDestinationRefusesStays) {
    ExfatFolder stick(scratch_.Folder("exfat-scratch"));
    if (!stick.Ready()) GTEST_SKIP() << stick.Reason();
    destination = stick.Path();
    enhancer.Set("TEST_ENHANCER_CODES", "5");
    const std::string source = scratch_.File("hot/what?.jpg", "photo");
    auto job = FileJob({source});
    job->Execute(0, 0, nullptr);
    EXPECT_EQ(ReadText(source), "photo");
    EXPECT_NE(EventTexts(5).find(": the file system of " + destination +
                                 " does not take the name what?.jpg: it refuses the characters"),
              std::string::npos)
        << EventTexts(5);
    EXPECT_TRUE(job->SourcesToOfferAgain().empty());
    EXPECT_EQ(job->LastingFailure(), "");
}

struct OfferAgainRow {
    const char* name;
    std::vector<std::pair<const char*, const char*>> variables;
    bool offered;         // the source is to be offered again by the watcher
    const char* lasting;  // the beginning of the cause the job failed for, or ""
};

class OfferAgain : public JobFixture, public ::testing::WithParamInterface<OfferAgainRow> {};

// Sources left by a failure outside themselves are handed back to the
// watcher; sources kept for what they are, or disposed of, are not.
TEST_P(OfferAgain, FollowsTheCauseOfTheFailure) {
    for (const auto& [name, value] : GetParam().variables) enhancer.Set(name, value);
    const std::string source = scratch_.File("hot/a.jpg", "photo");
    auto job = FileJob({source});
    job->Execute(0, 0, nullptr);
    const std::vector<std::string> expected =
        GetParam().offered ? std::vector<std::string>{source} : std::vector<std::string>{};
    EXPECT_EQ(job->SourcesToOfferAgain(), expected);
    const std::string lasting = GetParam().lasting;
    if (lasting.empty()) {
        EXPECT_EQ(job->LastingFailure(), "");
    } else {
        EXPECT_EQ(job->LastingFailure().rfind(lasting, 0), 0u) << job->LastingFailure();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Causes, OfferAgain,
    ::testing::Values(
        OfferAgainRow{"Enhanced", {}, false, ""},
        OfferAgainRow{"EnhancerCrashed",
                      {{"TEST_ENHANCER_EXIT", "137"}, {"TEST_ENHANCER_RESULT", "missing"}},
                      true,
                      "the enhancer did not finish the batch: it ended with exit code 137"},
        OfferAgainRow{"CorruptResultFile", {{"TEST_ENHANCER_RESULT", "corrupt"}}, true, "the enhancer"},
        OfferAgainRow{
            "NoResultFile", {{"TEST_ENHANCER_RESULT", "missing"}}, true, "the enhancer left no result file"},
        OfferAgainRow{
            "ResultFileNotComplete", {{"TEST_ENHANCER_RESULT", "noend"}}, true, "the enhancer's result file"},
        OfferAgainRow{"OutputNotWritten", {{"TEST_ENHANCER_CODES", "-151"}}, true, "No space left on device"},
        OfferAgainRow{"OutputNotWrittenForAnotherReason",
                      {{"TEST_ENHANCER_CODES", "-151"}, {"TEST_ENHANCER_REASON", "Permission denied"}},
                      true,
                      "Permission denied"},
        OfferAgainRow{"SourceUnreadable", {{"TEST_ENHANCER_CODES", "-150"}}, false, ""},
        OfferAgainRow{"SourceIncomplete", {{"TEST_ENHANCER_CODES", "-154"}}, false, ""},
        OfferAgainRow{"OutputNameRefused", {{"TEST_ENHANCER_CODES", "-155"}}, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct LinkRow {
    const char* name;
    int32_t handling;  // 0 move, 1 delete, 2 keep
};

class LinkInHotFolder : public JobFixture, public ::testing::WithParamInterface<LinkRow> {};

// A link is never followed: it is not enhanced (that would read what it
// points to) but handled as an unsupported file, as the link itself.
TEST_P(LinkInHotFolder, IsHandledAsAnUnsupportedLink) {
    const std::string args = scratch_.At("args.txt");
    enhancer.Set("TEST_ENHANCER_ARGS_FILE", args);
    const std::string outside = scratch_.File("private/secret.jpg", "secret");
    const std::string link = hot + "/secret.jpg";
    ASSERT_EQ(::symlink(outside.c_str(), link.c_str()), 0);
    const std::string image = scratch_.File("hot/a.jpg", "photo");
    auto job = FileJob({link, image}, "jpg", GetParam().handling);
    job->Execute(0, 0, nullptr);

    EXPECT_EQ(ReadText(job->ListPath()), image + "|" + destination + "/a.jpg\n");
    EXPECT_EQ(ReadText(outside), "secret");
    const std::string target = destination + "/secret.jpg";
    std::error_code ec;
    switch (GetParam().handling) {
        case 0:
            EXPECT_FALSE(fs::is_symlink(fs::symlink_status(link, ec)));
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(target, ec)));
            EXPECT_EQ(fs::read_symlink(target, ec).string(), outside);
            break;
        case 1:
            EXPECT_FALSE(fs::is_symlink(fs::symlink_status(link, ec)));
            EXPECT_FALSE(fs::exists(fs::symlink_status(target, ec)));
            break;
        default:
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link, ec)));
            EXPECT_FALSE(fs::exists(fs::symlink_status(target, ec)));
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Handling, LinkInHotFolder,
                         ::testing::Values(LinkRow{"Moved", 0}, LinkRow{"Deleted", 1}, LinkRow{"Kept", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// A folder job's unsupported file meets a file of its name in the
// destination on a later try of the job: it replaces it only when the hot
// folder overwrites its destination and the ledger knows no result under
// that name; a copy of the same content is left as it is; otherwise the copy
// takes the first free name. Either way its source goes with the folder.
struct FolderCopyRow {
    const char* name;
    bool overwrite;
    const char* there;        // what the file in the destination holds before the try
    bool result;              // the ledger knows it as an enhanced result
    const char* atName;       // what it holds after the try
    const char* alternative;  // what the first free name holds; null: nothing is there
    const char* said;         // the log line's cause; null: no line
};

class FolderCopyOverAFile : public JobFixture, public ::testing::WithParamInterface<FolderCopyRow> {};

TEST_P(FolderCopyOverAFile, ReplacesOnlyWhatItMay) {
    const FolderCopyRow& row = GetParam();
    const std::string batch = scratch_.Folder("hot/batch");
    scratch_.File("hot/batch/a.jpg", "a");
    const std::string notes = scratch_.File("hot/batch/notes.txt", "n");
    auto run = [&] {
        auto settings = std::make_unique<CJobSettings>(true, batch, destination, "", "jpg", "", "", 2, "", "",
                                                       row.overwrite);
        CZiridaJob job(executor.get(), batch, std::move(settings));
        job.Execute(0, 0, nullptr);
    };
    // The first try ends without a result: the folder is tried again, and
    // the destination is not cleaned up again.
    enhancer.Set("TEST_ENHANCER_RESULT", "missing");
    run();
    const std::string final = destination + "/batch";
    ASSERT_EQ(ReadText(final + "/notes.txt"), "n");
    ASSERT_EQ(ReadText(notes), "n");
    std::ofstream(final + "/notes.txt", std::ios::binary | std::ios::trunc) << row.there;
    if (row.result) {
        OutputLedger ledger(environment.ziridaDataFolder + "/outputs.ledger");
        ledger.Load();
        ASSERT_TRUE(ledger.Note(final + "/notes.txt", "notes.png"));
        ASSERT_EQ(ledger.Save(), 0);
    }
    enhancer.Set("TEST_ENHANCER_RESULT", "");
    {
        std::lock_guard<std::mutex> guard(*eventLock_);
        events_->clear();
    }
    run();

    EXPECT_EQ(ReadText(final + "/notes.txt"), row.atName);
    if (row.alternative != nullptr) {
        EXPECT_EQ(ReadText(final + "/notes.txt.txt"), row.alternative);
    } else {
        EXPECT_FALSE(Exists(final + "/notes.txt.txt"));
    }
    EXPECT_FALSE(Exists(notes));
    EXPECT_FALSE(Exists(batch));
    const std::string line =
        "\"" + notes + "\" is copied to " + final + "/notes.txt.txt: " + final + "/notes.txt is kept, ";
    if (row.said != nullptr) {
        EXPECT_NE(EventTexts(6).find(line + row.said), std::string::npos) << EventTexts(6);
    } else {
        EXPECT_EQ(EventTexts(6).find("is copied to"), std::string::npos) << EventTexts(6);
    }
    EXPECT_EQ(EventTexts(5), "");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FolderCopyOverAFile,
    ::testing::Values(FolderCopyRow{"UsersFileKeptWithoutOverwrite", false, "mine", false, "mine", "n",
                                    "the hot folder does not overwrite its destination"},
                      FolderCopyRow{"EarlierResultKeptWithOverwrite", true, "result", true, "result", "n",
                                    "it is the enhanced result of \"notes.png\""},
                      FolderCopyRow{"UnknownFileReplacedWithOverwrite", true, "other", false, "n", nullptr,
                                    nullptr},
                      FolderCopyRow{"SameContentLeftAsItIs", false, "n", false, "n", nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A folder job's unsupported file whose name the destination's file system
// refuses stays in the folder with that cause; the rest of the folder is
// settled, and the job is no failure to try again.
TEST_F(JobFixture, FolderCopyWhoseNameTheDestinationRefusesStays) {
    ExfatFolder stick(scratch_.Folder("exfat-scratch"));
    if (!stick.Ready()) GTEST_SKIP() << stick.Reason();
    destination = stick.Path();
    const std::string batch = scratch_.Folder("hot/batch");
    const std::string photo = scratch_.File("hot/batch/a.jpg", "a");
    const std::string refused = scratch_.File("hot/batch/what?.txt", "w");
    scratch_.File("hot/batch/notes.txt", "n");
    auto settings =
        std::make_unique<CJobSettings>(true, batch, destination, "", "jpg", "", "", 2, "", "", false);
    CZiridaJob job(executor.get(), batch, std::move(settings));
    job.Execute(0, 0, nullptr);
    EXPECT_EQ(ReadText(refused), "w");
    EXPECT_FALSE(Exists(photo));
    EXPECT_FALSE(Exists(batch + "/notes.txt"));
    EXPECT_EQ(ReadText(destination + "/batch/a.jpg"), "enhanced:a");
    EXPECT_EQ(ReadText(destination + "/batch/notes.txt"), "n");
    EXPECT_NE(EventTexts(5).find("cannot copy \"" + refused + "\": the file system of " + destination +
                                 "/batch does not take the name what?.txt"),
              std::string::npos)
        << EventTexts(5);
    EXPECT_TRUE(job.SourcesToOfferAgain().empty());
    EXPECT_EQ(job.LastingFailure(), "");
}

// A file without extension counts as supported: the enhancer decides what
// it is, and "delete unsupported" does not delete it.
TEST_F(JobFixture, FileWithoutExtensionIsEnhanced) {
    const std::string source = scratch_.File("hot/photo", "photo");
    auto job = FileJob({source}, "jpg", 1);
    job->Execute(0, 0, nullptr);
    EXPECT_EQ(ReadText(job->ListPath()), source + "|" + destination + "/photo\n");
    EXPECT_FALSE(Exists(source));
    EXPECT_EQ(ReadText(destination + "/photo"), "enhanced:photo");
}

}  // namespace
