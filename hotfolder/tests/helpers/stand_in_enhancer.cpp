// Stand-in for the image enhancer in the hot-folder tests; built beside them,
// never installed. It takes the enhancer's command line, reads the image
// list and, as the environment says, writes outputs and a result file:
//   TEST_ENHANCER_CODES     comma-separated code per list line (default 0);
//                           an output is written for code 0 and for codes
//                           from -153 to -150
//   TEST_ENHANCER_EXIT      exit code (default 0)
//   TEST_ENHANCER_RESULT    "missing": none; "corrupt": bytes that are no
//                           result file; "noend": no end marker; "crlf":
//                           lines end in CR LF; otherwise the normal form
//   TEST_ENHANCER_EXTRA     an image line put first in the result as it stands
//   TEST_ENHANCER_DELAY_MS  pause before each image
//   TEST_ENHANCER_WAIT_FOR  a path: each image waits until something is
//                           there (the test's word that the run may go on)
//   TEST_ENHANCER_HANG      set: never ends, and writes nothing
//   TEST_ENHANCER_PID_FILE  the process id is written there at start
//   TEST_ENHANCER_ARGS_FILE the arguments, one a line, are written there
//   TEST_ENHANCER_RUNS_FILE each run over a list adds a line there with the
//                           monotonic clock's milliseconds at its start
//   TEST_ENHANCER_VERSION   the "-v" text (default a version with "08")
//   TEST_ENHANCER_FAIL_FIRST a marker path: a run that finds no file there
//                           creates it and ends with exit code 3 without a
//                           result file (a crash); later runs work
//   TEST_ENHANCER_REPLACE   set: once read, each source is replaced by a new
//                           file holding "replacement" (as a photo moved
//                           over it would be)
//   TEST_ENHANCER_LOSSY_NAMES set: every byte of a name above 0x7F is written
//                           to the result as '?' (a name re-encoded on the
//                           way, as an enhancer without exact names does)
//   TEST_ENHANCER_REASON    the system's text ending the progress line of an
//                           image with code -151 (default "No space left on
//                           device"); when set, also the whole description
//                           of an image with another non-zero code
//   TEST_ENHANCER_DIGESTS   set: an enhanced line carries the digests of the
//                           source read and the output written, and the
//                           free lines the parameters' digest ("none"), as
//                           the enhancer writes them: a later try may keep
//                           the result
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "enhancer_codes.h"
#include "file_io.h"
#include "image_list.h"
#include "platform/files/file_digest.h"
#include "result_file.h"

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::vector<int> Codes() {
    std::vector<int> codes;
    std::stringstream list(Env("TEST_ENHANCER_CODES"));
    for (std::string code; std::getline(list, code, ',');) codes.push_back(std::atoi(code.c_str()));
    return codes;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!Env("TEST_ENHANCER_PID_FILE").empty()) {
        std::ofstream(Env("TEST_ENHANCER_PID_FILE")) << ::getpid() << "\n";
    }
    if (!Env("TEST_ENHANCER_ARGS_FILE").empty()) {
        std::ofstream out(Env("TEST_ENHANCER_ARGS_FILE"));
        for (const std::string& a : args) out << a << "\n";
    }
    if (args.size() == 1 && args[0] == "-v") {
        const std::string version = Env("TEST_ENHANCER_VERSION");
        std::printf("%s\r\n", version.empty() ? "ZIRIDA 2.08.09 RLSE 64 bit - Build test" : version.c_str());
        return 0;
    }
    std::string listPath;
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "-l") listPath = args[i + 1];
    }
    if (!Env("TEST_ENHANCER_RUNS_FILE").empty()) {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        std::ofstream(Env("TEST_ENHANCER_RUNS_FILE"), std::ios::app)
            << std::chrono::duration_cast<std::chrono::milliseconds>(now).count() << "\n";
    }
    std::vector<ImageListEntry> entries;
    std::string error;
    if (listPath.empty() || !ReadImageList(listPath, entries, error)) {
        std::fprintf(stderr, "test enhancer: no list: %s\n", error.c_str());
        return 2;
    }
    const std::string failFirst = Env("TEST_ENHANCER_FAIL_FIRST");
    if (!failFirst.empty() && !std::filesystem::exists(failFirst)) {
        std::ofstream(failFirst) << "failed once\n";
        return 3;
    }
    if (!Env("TEST_ENHANCER_HANG").empty()) {
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    const std::vector<int> codes = Codes();
    const int delayMs = std::atoi(Env("TEST_ENHANCER_DELAY_MS").c_str());
    std::vector<ResultLine> lines;
    ResultSummary summary;
    const std::string waitFor = Env("TEST_ENHANCER_WAIT_FOR");
    for (size_t i = 0; i < entries.size(); ++i) {
        if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        std::error_code missing;
        while (!waitFor.empty() && !std::filesystem::exists(waitFor, missing))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ResultLine line;
        line.code = i < codes.size() ? codes[i] : 0;
        line.source = entries[i].source;
        line.output = entries[i].output;
        if (line.code == 0 || (line.code <= -150 && line.code >= -153)) {
            std::ifstream in(line.source, std::ios::binary);
            const std::string read((std::istreambuf_iterator<char>(in)), {});
            const std::string bytes = "enhanced:" + read;
            WriteFileAtomically(line.output, bytes.data(), bytes.size(), error);
            if (line.code == 0 && !Env("TEST_ENHANCER_DIGESTS").empty()) {
                line.sourceSha256 = platform::Sha256Hex(read.data(), read.size());
                line.outputSha256 = platform::Sha256Hex(bytes.data(), bytes.size());
            }
        }
        // An enhancer that reports another output than it wrote.
        if (!Env("TEST_ENHANCER_REPORTED_OUTPUT").empty()) line.output = Env("TEST_ENHANCER_REPORTED_OUTPUT");
        if (!Env("TEST_ENHANCER_REPLACE").empty()) {
            const std::string replacement = "replacement";
            WriteFileAtomically(line.source, replacement.data(), replacement.size(), error);
        }
        (line.code == 0 ? summary.processed : summary.errors)++;
        summary.totalSeconds += 0.5;
        const std::string given = Env("TEST_ENHANCER_REASON");
        const std::string reason = given.empty() ? "No space left on device" : given;
        const std::string description = line.code == -151 ? "cannot write " + line.output + ": " + reason
                                        : line.code != 0 && !given.empty() ? given
                                                                           : "done";
        std::printf("image %zu/%zu: (code %d) %s: %s\r\n", i + 1, entries.size(), line.code,
                    line.source.c_str(), description.c_str());
        if (!Env("TEST_ENHANCER_LOSSY_NAMES").empty()) {
            for (std::string* name : {&line.source, &line.output})
                for (char& c : *name)
                    if (static_cast<unsigned char>(c) > 0x7F) c = '?';
        }
        std::fflush(stdout);
        lines.push_back(line);
    }
    if (!lines.empty()) summary.secondsPerImage = summary.totalSeconds / double(lines.size());
    summary.averageMegapixels = summary.processed > 0 ? 12.0 : 0.0;
    summary.megapixelsPerSecond = summary.processed > 0 ? 24.0 : 0.0;
    const std::string mode = Env("TEST_ENHANCER_RESULT");
    const std::string resultPath = ResultFilePath(listPath);
    std::vector<std::string> freeLines = {"test enhancer"};
    if (!Env("TEST_ENHANCER_DIGESTS").empty()) freeLines.push_back(std::string(kParameterDigestKey) + "none");
    std::string text = FormatResultText(freeLines, lines, summary);
    const std::string extra = Env("TEST_ENHANCER_EXTRA");
    if (!extra.empty()) text.insert(text.find("START_IMAGES\n") + 13, extra + "\n");
    if (mode == "noend") text = text.substr(0, text.find("END_IMAGES"));
    if (mode == "crlf") {
        std::string crlf;
        for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        text = crlf;
    }
    std::string bytes = Utf16LeBytes(text);
    if (mode == "corrupt")
        bytes = "\x01\x02garbage|0|/|/\n" + bytes.substr(bytes.size() / 3, bytes.size() / 5);
    if (mode != "missing") WriteFileAtomically(resultPath, bytes.data(), bytes.size(), error);
    return std::atoi(Env("TEST_ENHANCER_EXIT").c_str());
}
