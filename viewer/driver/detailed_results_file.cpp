#include "viewer/driver/detailed_results_file.h"

namespace viewer {

void WriteDetailedResultsFile(const char16_t*, bool, const AV_Image*, double) {}

}  // namespace viewer
