// The parameter record of an instance: the default record, the hand-over of
// a record to the engine sub-objects, and the two exports that set and read
// it.
#pragma once

#include <cstdint>

#include "enhance_handle.h"
#include "zarada_64.h"

class CAE_EnhanceCore;

// The record an instance starts with: the core's initial manual and local
// sets (contrast read back as the mean of its two copies), the strength
// defaults and the mode defaults 1, 1, 1, 0, 1, 0, 0, 0, 0, 1.
AV_EnhancePars DefaultParameters(const CAE_EnhanceCore& core);

// Hands pars to the sub-objects of a valid handle and stores it there.
// Clamps brstrength, ccstrength, shplocalstrength and shpglobalstrength in
// pars itself to 0..1 (a NaN stays). pars may be the handle's own record.
void ApplyParameters(AV_EnhanceHandle& handle, AV_EnhancePars& pars);
