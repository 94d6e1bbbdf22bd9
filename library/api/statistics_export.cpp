// tweetyplutosylvester: the throughput of an instance from the totals its
// processing calls accumulate.
#include "enhance_handle.h"
#include "zarada_64.h"

// An invalid handle returns CheckHandle's code, and a null statistics record returns
// AV_ErrNullArgument; in both cases the record is left untouched.
ZARADA_API int32_t tweetyplutosylvester(AV_EnhanceHandle* handle, AV_EnhanceStatistics* statistics) {
    int32_t check = CheckHandle(handle);
    if (check != 0) return check;
    if (statistics == nullptr) return AV_ErrNullArgument;
    AV_EnhanceStatistics& s = *statistics;
    // Every output is zeroed first, so an instance with no counted images returns all zeros and 0.
    s.TotalSeconds = s.TotalMPixIn = s.TotalMPixOut = 0.0;
    s.ImageCount = 0;
    s.MPixPerSecIn = s.MPixPerSecOut = s.MeanMPixIn = s.MeanMPixOut = 0.0;
    s.SecPerMPixIn = s.SecPerMPixOut = s.MeanSeconds = 0.0;
    const int32_t count = static_cast<int32_t>(handle->imageCount);
    if (count <= 0) return 0;
    s.TotalSeconds = handle->seconds;
    s.TotalMPixIn = handle->megapixelsIn;
    s.TotalMPixOut = handle->megapixelsOut;
    s.ImageCount = count;
    // With zero seconds or zero megapixels, the matching rates stay 0 instead of dividing by zero.
    // For 10 s, 20 MPix in and 4 images: 2 MPix/s, 0.5 s/MPix, a mean of 5 MPix and 2.5 s.
    if (s.TotalSeconds > 0.0) {
        s.MPixPerSecIn = s.TotalMPixIn / s.TotalSeconds;
        s.MPixPerSecOut = s.TotalMPixOut / s.TotalSeconds;
    }
    if (s.TotalMPixIn > 0.0) s.SecPerMPixIn = s.TotalSeconds / s.TotalMPixIn;
    if (s.TotalMPixOut > 0.0) s.SecPerMPixOut = s.TotalSeconds / s.TotalMPixOut;
    s.MeanMPixIn = s.TotalMPixIn / double(count);
    s.MeanMPixOut = s.TotalMPixOut / double(count);
    s.MeanSeconds = s.TotalSeconds / double(count);
    return 0;
}
