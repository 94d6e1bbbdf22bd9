#include "hotfolder/data_folder_cleanup.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "hotfolder/earlier_results.h"
#include "hotfolder/execute.h"

namespace fs = std::filesystem;

void CleanUpDataFolder(CExecute& executor, int32_t days) {
    CTraceQvt& trace = executor.GetTrace();
    const std::string folder = executor.GetJobEnvironment().ziridaDataFolder;
    const auto now = fs::file_time_type::clock::now();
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
