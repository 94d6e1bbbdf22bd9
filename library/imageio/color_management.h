// The instance's colour-management object: brings every image from its input
// ICC profile into sRGB in place, and at the end from sRGB into its output
// profile. When both directions apply it keeps a residual (the difference
// between the direct input-to-output transform and the route through sRGB)
// and adds it back after the output transform.
//
// Profiles come from the bytes attached to the engine image, from the
// keywords "Use default Gray", "Use default CMYK", "Use Lab", or from the
// image's colour order (default grey, CMYK and Lab profiles). Descriptions
// and problems are written into the image's colour-management texts.
//
// Each object has its own Little CMS context, so the last Little CMS error
// it reports belongs to this object alone. Not thread-safe per object.
#pragma once

#include <lcms2.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "imageio/default_profiles.h"

class AE_Image;

constexpr size_t kCmsTextSize = 1024;

// Results of SetupProfiles besides 0.
constexpr int32_t kCmsProfileError = -30;    // a profile that gave no transform
constexpr int32_t kCmsResidualMemory = -31;  // residual buffer or work lines
constexpr int32_t kCmsToSrgbFailed = -32;    // TransformToSRGB
constexpr int32_t kCmsDirectFailed = -35;    // the direct transform cannot be applied

class CAE_ColorManagement {
  public:
    CAE_ColorManagement();  // colour order AV_BGR, pixel interleave
    // redFirst: the instance's colour order (1 AV_RGB, 0 AV_BGR);
    // interleave: the instance's AV_Interleave.
    CAE_ColorManagement(int32_t redFirst, int32_t interleave);
    ~CAE_ColorManagement();
    CAE_ColorManagement(const CAE_ColorManagement&) = delete;
    CAE_ColorManagement& operator=(const CAE_ColorManagement&) = delete;

    // Opens both profiles of the image, creates both transforms and, when
    // both apply, the residual. 0, kCmsProfileError, kCmsResidualMemory,
    // kCmsDirectFailed or -1 (see the image's colour-management text).
    // Sets done bit 0x1 in every case.
    int32_t SetupProfiles(AE_Image& img);

    // The input direction of TransformImage; a failure gives kCmsToSrgbFailed.
    // Sets done bit 0x2 on success.
    int32_t TransformToSRGB(AE_Image& img);

    // Applies the active input (input = true) or output transform in place:
    // 1 when a transform ran, 0 when nothing had to be done, -1 on failure
    // (message in the image's colour-management text). The output direction
    // adds the residual and releases it in every case.
    int32_t TransformImage(AE_Image& img, bool input);

    // Little CMS pixel format of a colour order for a source file format
    // (1 JPEG selects the reversed CMYK format) and an interleave.
    static cmsUInt32Number GetTransformFormat(int32_t colorOrder, int32_t sourceFormat, int32_t interleave);

    // Frees the residual; the image's residual fields are cleared when they
    // refer to it.
    void ReleaseResidual(AE_Image& img);
    // Hands the residual over to the image that refers to it (the caller
    // frees it with std::free from then on) and returns it; null when there
    // is none.
    void* DisownResidual();
    // Takes over the residual buffer of `img` (allocated with the C
    // allocator), releasing the one held before. Nothing happens when the
    // image has none.
    void AdoptResidual(AE_Image& img);

    // State left by SetupProfiles, for the steps that follow.
    bool InputSkipped() const { return inputSkipped_ != 0; }
    bool OutputSkipped() const { return outputSkipped_ != 0; }
    int32_t OutputColorOrder() const { return outputColorOrder_; }
    int32_t OutputChannels() const { return outputChannels_; }
    const char* InputDescription() const { return inputDescription_; }
    const char* OutputDescription() const { return outputDescription_; }

    int32_t redFirst;    // the instance's colour order (AV_BGR 0, AV_RGB 1)
    int32_t interleave;  // the instance's AV_Interleave

  private:
    struct FreeDeleter {
        void operator()(uint8_t* p) const { std::free(p); }
    };

    // A profile opened during one SetupProfiles call, with the bytes it was
    // opened from, so the direct transform can reuse it.
    struct OpenedProfile {
        cmsHPROFILE handle = nullptr;
        const uint8_t* source = nullptr;
    };

    // What a direction's transform was made from. Photos of one camera ask
    // for the same transform call after call, and making one (optimising
    // its pipeline, checking it for identity) costs more than converting a
    // small photo, so it is kept while the profile bytes, the pixel format
    // and the working order stay the same.
    struct TransformKey {
        std::vector<uint8_t> profile;
        cmsUInt32Number format = 0;
        int32_t workingOrder = -1;
        int32_t identity = 1;
        bool valid = false;
    };

    int32_t SetupProfile(AE_Image& img, bool input);
    // The format through which an input profile reads pixels of colorOrder
    // whose own format is `format`; differs only for a grey profile on
    // three-byte colour pixels.
    cmsUInt32Number InputReadingFormat(cmsHPROFILE profile, int32_t colorOrder, cmsUInt32Number format) const;
    void DescribeProfile(cmsHPROFILE profile, bool input);
    cmsHTRANSFORM CreateTransform(cmsHPROFILE profile, bool input, cmsUInt32Number imageFormat,
                                  int32_t* identity);
    bool IsIdentity(cmsHTRANSFORM transform) const;
    int32_t TransformDirection(AE_Image& img, bool input);
    void CloseOpenedProfiles();

    // Residual of the direct transform (pixel-interleaved images only).
    int32_t PrepareResidual(AE_Image& img);
    cmsHTRANSFORM CreateDirectTransform(AE_Image& img, int32_t* outputOrder);
    int32_t ComputeResidual(AE_Image& img);
    int32_t AddResidual(AE_Image& img);
    bool AllocateResidual(AE_Image& img, uint64_t lineBytes);

    static void OnLittleCmsError(cmsContext context, cmsUInt32Number code, const char* text);

    int32_t defaultOrder_;
    int32_t workingOrder_;
    cmsContext context_ = nullptr;
    cmsHPROFILE srgb_ = nullptr;
    DefaultProfileCache defaults_;
    cmsHTRANSFORM inputTransform_ = nullptr;
    cmsHTRANSFORM outputTransform_ = nullptr;
    TransformKey inputKey_;
    TransformKey outputKey_;
    int32_t inputIdentity_ = 1;
    int32_t outputIdentity_ = 1;
    cmsHTRANSFORM activeInput_ = nullptr;
    cmsHTRANSFORM activeOutput_ = nullptr;
    int32_t inputChannels_ = 3;
    int32_t outputChannels_ = 3;
    int32_t outputColorOrder_;
    int32_t inputSkipped_ = 1;
    int32_t outputSkipped_ = 1;
    char inputDescription_[kCmsTextSize] = {};
    char outputDescription_[kCmsTextSize] = {};

    OpenedProfile openedInput_;
    OpenedProfile openedOutput_;
    std::unique_ptr<uint8_t, FreeDeleter> residual_;

    // The last error Little CMS reported in this object's context.
    cmsUInt32Number cmsErrorCode_ = 0;
    char cmsErrorText_[kCmsTextSize] = {};
};
