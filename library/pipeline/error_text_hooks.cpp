/*
 * Passes on the error text of the enhancement core or the red-eye remover, or null when no object
 * is given.
 */
#include "pipeline/error_text_hooks.h"

#include "pipeline/enhance_core.h"
#include "redeye/red_eye_removal.h"

const char* GetCoreErrorText(const CAE_EnhanceCore* core) {
    return core != nullptr ? core->GetErrorText() : nullptr;
}

const char* GetRedEyeErrorText(const CAE_RedEyeRemoval* redEye) {
    return redEye != nullptr ? redEye->GetErrorText() : nullptr;
}
