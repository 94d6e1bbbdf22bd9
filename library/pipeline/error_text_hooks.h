// Error texts of the enhancement core and the red-eye remover, for the
// exports that quote them after a failed step.
#pragma once

class CAE_EnhanceCore;
class CAE_RedEyeRemoval;

// The core's error text, or null without a core.
const char* GetCoreErrorText(const CAE_EnhanceCore* core);
// The red-eye remover's error text, or null without a remover.
const char* GetRedEyeErrorText(const CAE_RedEyeRemoval* redEye);
