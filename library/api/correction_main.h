// The second half of every processing call: the pending correction steps in
// their fixed order, the output colour transform, the results copied into
// the caller's records, and the instance's running totals.
#pragma once

#include <cstdint>

#include "zarada_64.h"

class AE_Image;

// Runs the steps pending in the working image that PrepareProcessing left
// and copies its results into `source` and `destination` (which may be the
// same record; null means the same). 0 or a negative AV_EnhanceError code
// with its text in the handle. The call's end time is stored on every exit
// once the handle is valid.
int32_t RunCorrectionSteps(AV_EnhanceHandle* handle, AV_Image* source, AV_Image* destination);

// Fills the result block of `record` from the engine image; nothing when
// either is null.
void CopyResultsToImage(AV_Image* record, const AE_Image* engine);

// Adds the call to the running totals when an enhancement, red-eye
// correction, noise reduction, sharpening or resize was applied, and stores
// the call's seconds in both records. 0, -1 for a null handle, -3 for an
// invalid one.
int32_t UpdateStatistics(AV_EnhanceHandle* handle, AV_Image* source, AV_Image* destination);
