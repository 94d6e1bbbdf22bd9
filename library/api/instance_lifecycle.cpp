/*
 * Creates and destroys library instances. trackdonaldtick first applies the ZIRIDA_THREADS setting
 * to OpenCV. BuildInstance then builds the sub-objects into a SubObjects holder, so that when a
 * step fails DestroySubObjects frees exactly what exists. Once the handle is built it takes
 * ownership, and the holder is emptied. A successful creation registers the instance;
 * trickdonaldtrick validates a handle and passes it to DestroyInstance, which frees the
 * sub-objects, unregisters the instance and clears its magic before freeing it.
 */
#include "instance_lifecycle.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <opencv2/core/utility.hpp>

#include "analysis/noise_reduction.h"
#include "analysis/pre_step.h"
#include "analysis/sharpening.h"
#include "cpu_info.h"
#include "faces/face_detection.h"
#include "imageio/color_management.h"
#include "parameters.h"
#include "pipeline/enhance_core.h"
#include "pipeline/ga_correction.h"
#include "pipeline/resize.h"
#include "redeye/red_eye_removal.h"

int32_t ParseThreadsValue(const char* text) {
    if (text == nullptr) return 1;
    if (std::strlen(text) > static_cast<size_t>(kThreadsValueMaxChars)) return 0;
    const char* p = text;
    while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p))) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    int64_t value = 0;
    // The cap is one above INT32_MAX so that a negated value can reach INT32_MIN: "-99999999999"
    // gives -2147483648, while "99999999999" saturates at 2147483648 and is cut back to
    // 2147483647.
    const int64_t limit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > limit) value = limit;  // saturates; the text is at most 31 characters
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

AV_ThreadSetting DecideThreadSetting(int32_t value, int32_t cores) {
    if (value == 0) return {false, 0};
    // With 4 cores, 8 sets 0 and 3 sets 3; while cores is still 0, every positive value sets 0.
    if (value > cores) return {true, 0};
    return {true, value};
}

namespace {

// The sub-objects while creation builds them; whatever exists when a step
// fails is destroyed again.
struct SubObjects {
    CAE_EnhanceCore* core = nullptr;
    CAE_RedEyeRemoval* redEye = nullptr;
    CAE_Sharpening* sharpening = nullptr;
    CAE_NoiseReduction* noiseReduction = nullptr;
    CAE_PreStep* preStep = nullptr;
    CAE_ColorManagement* colorManagement = nullptr;
    CAE_FaceDetection* faceDetection = nullptr;
    CAE_Resize* resize = nullptr;
    CAE_GaCorrection* ga = nullptr;
};

void DestroySubObjects(SubObjects& s) {
    delete s.core;
    delete s.redEye;
    delete s.sharpening;
    delete s.noiseReduction;
    delete s.preStep;
    delete s.colorManagement;
    delete s.faceDetection;
    delete s.resize;
    delete s.ga;
    // Resetting to nulls means a second call deletes nothing twice.
    s = SubObjects();
}

void ApplyThreadSetting() {
    const int32_t value = ParseThreadsValue(std::getenv("ZIRIDA_THREADS"));
    const CPUInfo inventory;  // lives only during creation
    const AV_ThreadSetting setting = DecideThreadSetting(value, inventory.cores);
    if (setting.apply) cv::setNumThreads(setting.count);
}

// Steps 4 to 18 of creation; throws or returns null on failure, with every
// sub-object already built held in s.
AV_EnhanceHandle* BuildInstance(int32_t colorOrder, int32_t interleave, SubObjects& s) {
    int32_t redFirst;
    if (colorOrder == AV_RGB) {
        redFirst = 1;
    } else if (colorOrder == AV_BGR) {
        redFirst = 0;
    } else {
        // Only AV_RGB and AV_BGR are accepted; any other order fails creation before anything is
        // built.
        return nullptr;
    }
    // Interleave values other than line or plane become pixel interleave, so no interleave value
    // makes creation fail.
    const int32_t layout = (interleave == AV_LineInt || interleave == AV_PlaneInt) ? interleave : AV_PixelInt;

    s.core = CAE_EnhanceCore::Create(layout);
    if (s.core == nullptr) return nullptr;
    // When UnpackStoredLut returns 0, the working table is copied from the base table and, for
    // red-first order, its channel order is swapped.
    if (s.core->UnpackStoredLut() == 0) {
        std::memcpy(s.core->workLut, s.core->baseLut, kLutBytes);
        if (redFirst == 1) s.core->SwapLutChannelOrder();
    }

    s.redEye = new CAE_RedEyeRemoval();
    // A failed Init returns null with redEye already held in s, so the caller's cleanup still
    // deletes it.
    if (s.redEye->Init(redFirst, layout) != 0) return nullptr;
    s.sharpening = new CAE_Sharpening(redFirst, layout);
    s.noiseReduction = new CAE_NoiseReduction(redFirst, layout);
    s.preStep = new CAE_PreStep();
    s.colorManagement = new CAE_ColorManagement(redFirst, layout);
    s.faceDetection = CreateFaceDetection();
    if (s.faceDetection == nullptr) return nullptr;
    s.resize = CreateResize();
    if (s.resize == nullptr) return nullptr;
    s.ga = new CAE_GaCorrection(redFirst, layout);
    // The core gets the face detector as a second pointer; only the handle deletes it.
    s.core->faceDetection = s.faceDetection;

    AV_EnhanceHandle* h = new AV_EnhanceHandle();  // value-initialised: all zero
    std::memcpy(h->magic, kHandleMagic, sizeof(kHandleMagic));
    h->version = kHandleVersion;
    h->core = s.core;
    h->redEye = s.redEye;
    h->sharpening = s.sharpening;
    h->noiseReduction = s.noiseReduction;
    h->preStep = s.preStep;
    h->colorManagement = s.colorManagement;
    h->faceDetection = s.faceDetection;
    h->resize = s.resize;
    h->ga = s.ga;
    s = SubObjects();  // the handle owns them now
    h->pars = DefaultParameters(*h->core);

    try {
        ApplyParameters(*h, h->pars);
    } catch (...) {
        // After the hand-over s is empty, so the handle has to be freed through DestroyInstance;
        // the caller's cleanup of s then finds nothing to delete.
        DestroyInstance(h);
        throw;
    }

    h->colorOrder = colorOrder;
    h->interleave = layout;
    std::memset(h->lastError, 0, sizeof(h->lastError));
    return h;
}

}  // namespace

void DestroyInstance(AV_EnhanceHandle* handle) {
    if (handle == nullptr) return;
    SubObjects s;
    s.core = handle->core;
    s.redEye = handle->redEye;
    s.sharpening = handle->sharpening;
    s.noiseReduction = handle->noiseReduction;
    s.preStep = handle->preStep;
    s.colorManagement = handle->colorManagement;
    s.faceDetection = handle->faceDetection;
    s.resize = handle->resize;
    s.ga = handle->ga;
    DestroySubObjects(s);
    // Unregistering takes the instance lock, so no report can be writing into this handle when it
    // is freed below, and none can find it afterwards.
    UnregisterInstance(handle);
    // A stale pointer to a deleted instance must not pass validation.
    std::memset(handle->magic, 0, sizeof(handle->magic));
    delete handle;
}

ZARADA_API AV_EnhanceHandle* trackdonaldtick(int32_t colorOrder, int32_t interleave) {
    SubObjects s;
    try {
        ApplyThreadSetting();
        AV_EnhanceHandle* h = BuildInstance(colorOrder, interleave, s);
        if (h == nullptr)
            DestroySubObjects(s);
        else
            RegisterInstance(h);
        // Null is returned for every failure, whether thrown or not; registering also makes the
        // new instance the calling thread's.
        return h;
    } catch (...) {
        DestroySubObjects(s);
        return nullptr;
    }
}

ZARADA_API void trickdonaldtrick(AV_EnhanceHandle* handle) {
    try {
        // Null and invalid handles are ignored, and no exception leaves the export.
        if (CheckHandle(handle) != AV_Ok) return;
        DestroyInstance(handle);
    } catch (...) {
    }
}
