// The analyse and process exports and the options initialiser: thin
// wrappers over the processing entry and the correction main routine that
// keep every exception inside the library.
#include <cstring>

#include "correction_main.h"
#include "enhance_handle.h"
#include "processing_entry.h"
#include "zarada_64.h"

namespace {

// The analysis export's body: the preparation of a processing call without
// the corrections.
int32_t AnalyzeImage(AV_EnhanceHandle* handle, AV_Image* source, AV_Image* destination,
                     const AV_ProcessOptions* options) {
    if (CheckHandle(handle) == AV_Ok) BeginAnalysedRecord(*handle, source);
    return PrepareProcessing(handle, source, destination, options);
}

int32_t ProcessWithOptions(AV_EnhanceHandle* handle, AV_Image* source, AV_Image* destination,
                           const AV_ProcessOptions* options) {
    if (CheckHandle(handle) == AV_Ok) EndRedEyeSession(*handle);
    const int32_t prepared = PrepareProcessing(handle, source, destination, options);
    if (prepared != 0 && prepared != AV_ErrRedEyeDetection) return prepared;
    const int32_t corrected = RunCorrectionSteps(handle, source, destination);
    if (corrected != 0) return corrected;
    return UpdateStatistics(handle, source, destination);
}

}  // namespace

ZARADA_API int32_t minniegundelgoofy(AV_EnhanceHandle* handle, AV_Image* image) {
    try {
        const int32_t result = AnalyzeImage(handle, image, image, nullptr);
        PauseRedEyeSessionClock(handle);
        return result;
    } catch (...) {
        return ReportInternalFailure(handle, AV_MsgFuncAnalyze, AV_ErrDataMissing);
    }
}

ZARADA_API int32_t mickeydanielcarl(AV_EnhanceHandle* handle, AV_Image* image) {
    try {
        if (CheckHandle(handle) == AV_Ok) EndRedEyeSession(*handle);
        return ProcessImageInPlace(handle, image);
    } catch (...) {
        return ReportInternalFailure(handle, AV_MsgFuncCorrect, AV_ErrDataMissing);
    }
}

ZARADA_API int32_t roadrunnermickeygoofy(AV_EnhanceHandle* handle, AV_Image* source, AV_Image* destination,
                                         AV_ProcessOptions* options) {
    try {
        return ProcessWithOptions(handle, source, destination, options);
    } catch (...) {
        return ReportInternalFailure(handle, AV_MsgFuncCorrect, AV_ErrDataMissing);
    }
}

ZARADA_API void tweetymickeygoofy(AV_ProcessOptions* options) {
    if (options == nullptr) return;
    // Offset 24 is reserved for the caller and never written.
    const int32_t reserved = options->Reserved24;
    std::memset(options, 0, sizeof *options);
    options->Reserved24 = reserved;
    options->RedEyeStrength = 0.5f;
}
