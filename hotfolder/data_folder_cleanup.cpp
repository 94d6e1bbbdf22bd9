/*
 * Sweeps the data folder. DropBegunRecordsOfGoneFolders deletes ".begun" job records whose
 * recorded folder is gone, and CleanUpDataFolder runs it first, then deletes ".lst" and ".res"
 * files older than the given days unless they still hold pending results. Each deletion or failure
 * goes to the executor's trace, and files that cannot be read or removed are skipped without
 * ending the sweep.
 */
#include "hotfolder/data_folder_cleanup.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "hotfolder/daily_log.h"
#include "hotfolder/earlier_results.h"
#include "hotfolder/execute.h"
#include "platform/files/file_digest.h"

namespace fs = std::filesystem;

int DropBegunRecordsOfGoneFolders(const std::string& ziridaDataFolder, CTraceQvt& trace) {
    int dropped = 0;
    std::error_code ec;
    // Iteration stops at the first error, a missing folder_jobs folder included, and the count so
    // far is returned.
    for (fs::directory_iterator it(fs::path(ziridaDataFolder) / "folder_jobs", ec), end; !ec && it != end;
         it.increment(ec)) {
        if (it->path().extension() != ".begun") continue;
        // Its first line is the folder's path, and its name that path's
        // digest: only then is it the record of that folder.
        std::string folder;
        {
            std::ifstream in(it->path(), std::ios::binary);
            char line[4097] = {};
            in.getline(line, sizeof line);
            folder = line;
        }
        // A record whose stem is not the SHA-256 of its first line is left alone, so a stray or
        // renamed file is never taken as a folder's record.
        if (folder.empty() || it->path().stem() != platform::Sha256Hex(folder.data(), folder.size()))
            continue;
        struct stat st {};
        struct stat parent {};
        const std::string hotFolder = fs::path(folder).parent_path().string();
        // Only a definite absence counts: the folder must fail with ENOENT while its parent still
        // exists as a directory, so a hot folder that cannot be reached keeps its records.
        if (::lstat(folder.c_str(), &st) == 0 || errno != ENOENT || ::stat(hotFolder.c_str(), &parent) != 0 ||
            !S_ISDIR(parent.st_mode))
            continue;
        std::error_code removeError;
        if (fs::remove(it->path(), removeError)) {
            trace.Printf(TRACE_VERBOSE, "the folder %s of the record %s is gone; its job is over",
                         EscapeTraceText(folder).c_str(), it->path().string().c_str());
            ++dropped;
        }
    }
    return dropped;
}

void CleanUpDataFolder(CExecute& executor, int32_t days) {
    CTraceQvt& trace = executor.GetTrace();
    const std::string folder = executor.GetJobEnvironment().ziridaDataFolder;
    DropBegunRecordsOfGoneFolders(folder, trace);
    const auto now = fs::file_time_type::clock::now();
    // With days 2 the age is 48 hours; a file goes only when strictly older, so one written
    // exactly 48 hours ago stays.
    const auto age = std::chrono::hours(24) * days;
    for (const char* extension : {".lst", ".res"}) {
        std::error_code ec;
        fs::directory_iterator it(folder, ec);
        if (ec) {
            std::printf("Invalid File Handle. GetLastError reports %d\n", ec.value());
            continue;
        }
        for (fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
            if (it->path().extension() != extension) continue;
            std::error_code timeError;
            const auto written = fs::last_write_time(it->path(), timeError);
            if (timeError || now - written <= age) continue;
            const std::string path = it->path().string();
            // A try's files whose results a later try may still take up
            // stay: their sources wait in the hot folder.
            const std::string stem = (it->path().parent_path() / it->path().stem()).string();
            if (HoldsPendingResults(stem + ".lst", stem + ".res")) continue;
            std::error_code removeError;
            if (fs::remove(it->path(), removeError)) {
                trace.Printf(TRACE_VERBOSE, "Deleting data file '%s'", path.c_str());
            } else {
                trace.Printf(TRACE_ERROR, "cannot delete file '%s', error = %i", path.c_str(),
                             removeError.value());
            }
        }
    }
}
