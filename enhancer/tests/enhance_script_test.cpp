// scripts/enhance.sh as a user runs it, with the enhancer this build made
// (ZIRIDA_ENHANCER: nothing is installed or built): its exit status and the
// lines it prints for photos the enhancer refuses, for a FIFO named on its
// command line and for a name the image list cannot carry.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "program_run.h"
#include "small_photo.h"
#include "testing/temp_file.h"

namespace {

namespace fs = std::filesystem;

struct ScriptRow {
    const char* name;
    // Files made in the test's folder, each given on the command line: a
    // good photo ("good"), a file no decoder takes ("refused"), a FIFO
    // ("fifo") or nothing at all ("missing"), under the name after the
    // colon.
    std::vector<const char*> inputs;
    int status;
    // Lines (parts of them) the output must hold.
    std::vector<const char*> lines;
};

class EnhanceScriptTest : public testing_support::TempFileTest,
                          public ::testing::WithParamInterface<ScriptRow> {
  protected:
    EnhanceScriptTest() : TempFileTest("enhance_script_", "output.log") {}
};

TEST_P(EnhanceScriptTest, ExitStatusAndLinesTellWhatWasEnhanced) {
    const ScriptRow& row = GetParam();
    std::vector<std::string> args = {ZIRIDA_SOURCE_DIR "/scripts/enhance.sh"};
    for (const std::string input : row.inputs) {
        const size_t colon = input.find(':');
        const std::string kind = input.substr(0, colon);
        const fs::path file = dir_ / input.substr(colon + 1);
        if (kind == "good") {
            ASSERT_TRUE(small_photo::Write(file.string()));
        } else if (kind == "refused") {
            std::ofstream(file) << "a few words, not a photo\n";
        } else if (kind == "fifo") {
            ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
        }
        args.push_back(file.string());
    }
    args.push_back("-o");
    args.push_back((dir_ / "out").string());
    ASSERT_EQ(::setenv("ZIRIDA_ENHANCER", ZIRIDA_ENHANCER_PROGRAM, 1), 0);
    ASSERT_EQ(::setenv("ZIRIDA_ENHANCE_LIST_DIR", (dir_ / "list").c_str(), 1), 0);
    const program_run::Ending ending = program_run::Run(args, path_);
    ::unsetenv("ZIRIDA_ENHANCER");
    ::unsetenv("ZIRIDA_ENHANCE_LIST_DIR");
    const std::string output = Read();
    EXPECT_EQ(ending.exitCode, row.status) << output;
    for (const char* line : row.lines)
        EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
    // What a hot folder does with a refused photo is the hot folder's to say.
    EXPECT_EQ(output.find("hot folder"), std::string::npos) << output;
    // A name that exists is never said to be missing.
    if (row.status != 1) {
        EXPECT_EQ(output.find("no such photo or folder"), std::string::npos) << output;
    }
}

const ScriptRow kScriptRows[] = {
    {"EveryPhotoEnhanced", {"good:a.jpg", "good:b.jpg"}, 0, {"Photos: 2, enhanced 2, not enhanced 0"}},
    {"AllThreeRefused",
     {"refused:a.jpg", "refused:b.jpg", "refused:c.jpg"},
     6,
     {"processed 0, errors 3", "/a.jpg: not an image the library can decode", "not enhanced (code -1)",
      "Photos: 3, enhanced 0, not enhanced 3 (3 refused by the enhancer, 0 not given to it)"}},
    {"OneRefusedBesideAGoodPhoto",
     {"good:a.jpg", "refused:b.jpg"},
     6,
     {"image 2/2: not enhanced (code -1) ", "Photos: 2, enhanced 1, not enhanced 1"}},
    {"Fifo",
     {"good:a.jpg", "fifo:pipe.jpg"},
     6,
     {"/pipe.jpg: a FIFO (named pipe), not a photo file", "Enhancing 1 photo(s)",
      "Photos: 2, enhanced 1, not enhanced 1 (0 refused by the enhancer, 1 not given to it)"}},
    {"OnlyAFifo",
     {"fifo:pipe.jpg"},
     6,
     {"a FIFO (named pipe), not a photo file", "Photos: 1, enhanced 0, not enhanced 1"}},
    {"BarInTheName",
     {"good:a.jpg", "good:b|c.jpg"},
     6,
     {"/b|c.jpg: its name holds '|' or a line break, which the image list cannot carry",
      "Enhancing 1 photo(s)", "processed 1, errors 0",
      "Photos: 2, enhanced 1, not enhanced 1 (0 refused by the enhancer, 1 not given to it)"}},
    {"LineBreakInTheName",
     {"good:a.jpg", "good:b\nc.jpg"},
     6,
     {"/b\\nc.jpg: its name holds '|' or a line break", "Photos: 2, enhanced 1, not enhanced 1"}},
    // The result file holds the name as units iconv cannot convert.
    {"Latin1Name", {"good:caf\xE9.jpg"}, 0, {"Photos: 1, enhanced 1, not enhanced 0"}},
    {"MissingName", {"good:a.jpg", "missing:gone.jpg"}, 1, {"no such photo or folder", "/gone.jpg"}},
};

INSTANTIATE_TEST_SUITE_P(Rows, EnhanceScriptTest, ::testing::ValuesIn(kScriptRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
