// Periodic removal of old image lists and result files from the enhancer's
// data folder; run before the executor starts, while no job runs.
#pragma once

#include <cstdint>

class CExecute;

// Deletes the ".lst" and ".res" files of the executor's data folder last
// written more than `days` days ago, but for a list and result file whose
// results a later try may still take up (HoldsPendingResults); traces on
// the executor's trace handle.
void CleanUpDataFolder(CExecute& executor, int32_t days);
