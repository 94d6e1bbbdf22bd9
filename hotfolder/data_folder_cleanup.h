// Periodic removal of old image lists and result files from the enhancer's
// data folder; run before the executor starts, while no job runs.
#pragma once

#include <cstdint>
#include <string>

#include "trace_qvt.h"

class CExecute;

// Deletes the ".lst" and ".res" files of the executor's data folder last
// written more than `days` days ago, but for a list and result file whose
// results a later try may still take up (HoldsPendingResults); traces on
// the executor's trace handle.
//
// Also drops each record an earlier version kept of a folder job that had
// begun (folder_jobs/*.begun) whose folder is gone from a hot folder that
// can be read: that job is over, and a new folder of its name is a new job.
void CleanUpDataFolder(CExecute& executor, int32_t days);

// That second step alone, over the data folder `ziridaDataFolder`; the
// number of records dropped.
int DropBegunRecordsOfGoneFolders(const std::string& ziridaDataFolder, CTraceQvt& trace);
