// Creation that fails part-way must free everything it built. The test makes
// the n-th allocation inside trackdonaldtick fail, for every n, and leaves
// the proof of "nothing kept" to the leak checker that runs at exit.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>

#include "analysis/pre_step.h"
#include "enhance_handle.h"
#include "pipeline/enhance_core.h"
#include "zarada_64.h"

namespace {

// Allocations left until the injected failure; 0 = no injection.
std::atomic<int> g_allocationsUntilFailure{0};
std::atomic<bool> g_failureInjected{false};

bool InjectFailure() {
    if (g_allocationsUntilFailure.load() <= 0) return false;
    if (g_allocationsUntilFailure.fetch_sub(1) != 1) return false;
    g_failureInjected = true;
    return true;
}

// The allocation functions this program would use without the ones below
// (the sanitizer's when it runs under one), so their checks stay in force.
template <typename F>
F NextDefinition(const char* name) {
    void* f = dlsym(RTLD_NEXT, name);
    if (f == nullptr) std::abort();
    return reinterpret_cast<F>(f);
}

using PlainNew = void* (*)(std::size_t);
using NothrowNew = void* (*)(std::size_t, const std::nothrow_t&);

}  // namespace

void* operator new(std::size_t size) {
    static const PlainNew next = NextDefinition<PlainNew>("_Znwm");
    if (InjectFailure()) throw std::bad_alloc();
    return next(size);
}

void* operator new[](std::size_t size) {
    static const PlainNew next = NextDefinition<PlainNew>("_Znam");
    if (InjectFailure()) throw std::bad_alloc();
    return next(size);
}

void* operator new(std::size_t size, const std::nothrow_t& tag) noexcept {
    static const NothrowNew next = NextDefinition<NothrowNew>("_ZnwmRKSt9nothrow_t");
    if (InjectFailure()) return nullptr;
    return next(size, tag);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    static const NothrowNew next = NextDefinition<NothrowNew>("_ZnamRKSt9nothrow_t");
    if (InjectFailure()) return nullptr;
    return next(size, tag);
}

namespace {

TEST(CreationFailureTest, EveryFailedAllocationLeavesNothingBehind) {
    // Leave OpenCV's thread pool out of it: only the instance allocates.
    std::optional<std::string> saved;
    if (const char* old = std::getenv("ZIRIDA_THREADS")) saved = old;
    setenv("ZIRIDA_THREADS", "0", 1);

    // The first creation also builds the tables shared by all instances.
    trickdonaldtrick(trackdonaldtick(AV_RGB, AV_PixelInt));

    int failedCreations = 0;
    bool succeeded = false;
    for (int n = 1; n < 1000 && !succeeded; ++n) {
        g_failureInjected = false;
        g_allocationsUntilFailure = n;
        AV_EnhanceHandle* h = trackdonaldtick(AV_RGB, AV_LineInt);
        g_allocationsUntilFailure = 0;
        if (!g_failureInjected) {
            EXPECT_NE(h, nullptr) << n;
            succeeded = true;
        } else if (h == nullptr) {
            ++failedCreations;
        } else {
            // Only the lookup-table cache or the monochrome accumulators
            // (the index is then 0 for every image) may be missing.
            EXPECT_TRUE(h->core->lutCache == nullptr || h->preStep->levelSums.empty() ||
                        h->preStep->levelCounts.empty())
                << "allocation " << n;
            for (const void* part :
                 {static_cast<const void*>(h->core), static_cast<const void*>(h->redEye),
                  static_cast<const void*>(h->sharpening), static_cast<const void*>(h->noiseReduction),
                  static_cast<const void*>(h->preStep), static_cast<const void*>(h->colorManagement),
                  static_cast<const void*>(h->faceDetection), static_cast<const void*>(h->resize),
                  static_cast<const void*>(h->ga)})
                EXPECT_NE(part, nullptr) << "allocation " << n;
        }
        trickdonaldtrick(h);
    }
    EXPECT_TRUE(succeeded);
    // Core, red-eye, sharpening, noise reduction, monochrome analysis,
    // colour management, face detection, resize, GA and the handle at least.
    EXPECT_GE(failedCreations, 10);

    if (saved)
        setenv("ZIRIDA_THREADS", saved->c_str(), 1);
    else
        unsetenv("ZIRIDA_THREADS");
}

}  // namespace
