// Creation and deletion of library instances, and the thread-count decision
// that creation takes from the environment variable ZIRIDA_THREADS.
#pragma once

#include <cstdint>

#include "enhance_handle.h"

// Longest ZIRIDA_THREADS value that is read; a longer one counts as having
// no digits.
constexpr int kThreadsValueMaxChars = 31;

// The value of ZIRIDA_THREADS as creation reads it: null (not set) gives 1;
// otherwise leading white space, an optional sign and the digits up to the
// first other character, base 10, limited to the int32 range; no digits or a
// value longer than 31 characters give 0.
int32_t ParseThreadsValue(const char* text);

// What creation does with OpenCV's process-wide thread count.
struct AV_ThreadSetting {
    bool apply;     // false: OpenCV's setting is left alone
    int32_t count;  // the count to set when apply is true
};

// value 0 leaves OpenCV alone; a value greater than the processor's core
// count sets 0 (parallel work on the calling thread); any other value,
// negative ones included, is set as it is.
AV_ThreadSetting DecideThreadSetting(int32_t value, int32_t cores);

// Destroys the sub-objects the handle holds (null ones are skipped) in the
// order core, red-eye, sharpening, noise reduction, monochrome analysis,
// colour management, face detection, resize, GA, and frees the handle.
void DestroyInstance(AV_EnhanceHandle* handle);
