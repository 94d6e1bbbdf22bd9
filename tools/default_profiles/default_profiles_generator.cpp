// Build-time generator of the packed default ICC profiles.
//
// Grey: a Little CMS grey profile with the D50 white point and the sRGB tone
// curve (IEC 61966-2-1: linear segment below 0.04045, exponent 2.4 above).
//
// CMYK: a LUT-based output profile (version 4, PCS Lab D50) whose tables are
// sampled from a simple subtractive model of an ideal printer:
//   forward (AToB0, CMYK -> Lab), all values 0..1:
//     R = (1 - C)(1 - K),  G = (1 - M)(1 - K),  B = (1 - Y)(1 - K),
//     the R, G, B values taken as sRGB-encoded and converted to Lab D50
//     (relative colorimetric) through the Little CMS sRGB profile;
//   reverse (BToA0, Lab -> CMYK): Lab D50 to sRGB, each value clipped to
//     0..1, then full grey-component replacement:
//     K = 1 - max(R, G, B); C = (1 - R - K) / (1 - K), M and Y likewise
//     from G and B; for K = 1, C = M = Y = 0.
// AToB0 is a 4D table of kForwardGrid points per axis, BToA0 a 3D table of
// kReverseGrid points per axis, both with identity input and output curves.
//
// Each profile is saved with a fixed creation date (so the build output is
// reproducible), packed as a "56TL" block and written, together with its
// unpacked size, as a C++ source.
//
// Usage: default_profiles_generator <output.cpp>
#include <lcms2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/blob_source.h"
#include "imageio/stored_data.h"
#include "imageio/stored_profiles.h"

namespace {

constexpr cmsUInt32Number kForwardGrid = 13;
constexpr cmsUInt32Number kReverseGrid = 25;

struct ModelTransforms {
    cmsHTRANSFORM rgbToLab = nullptr;
    cmsHTRANSFORM labToRgb = nullptr;
};

int SampleForward(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
    const auto* model = static_cast<const ModelTransforms*>(cargo);
    const double c = in[0] / 65535.0, m = in[1] / 65535.0, y = in[2] / 65535.0, k = in[3] / 65535.0;
    const double rgb[3] = {(1 - c) * (1 - k), (1 - m) * (1 - k), (1 - y) * (1 - k)};
    cmsCIELab lab;
    cmsDoTransform(model->rgbToLab, rgb, &lab, 1);
    cmsFloat2LabEncoded(out, &lab);
    return TRUE;
}

int SampleReverse(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
    const auto* model = static_cast<const ModelTransforms*>(cargo);
    cmsCIELab lab;
    cmsLabEncoded2Float(&lab, in);
    double rgb[3];
    cmsDoTransform(model->labToRgb, &lab, rgb, 1);
    for (double& v : rgb) v = std::clamp(v, 0.0, 1.0);
    const double k = 1 - std::max({rgb[0], rgb[1], rgb[2]});
    double cmyk[4] = {0, 0, 0, k};
    if (k < 1 - 1e-9) {
        for (int i = 0; i < 3; ++i) cmyk[i] = (1 - rgb[i] - k) / (1 - k);
    }
    for (int i = 0; i < 4; ++i) out[i] = cmsUInt16Number(std::clamp(cmyk[i], 0.0, 1.0) * 65535.0 + 0.5);
    return TRUE;
}

bool SetDescription(cmsHPROFILE profile, const char* text) {
    cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
    bool ok = mlu != nullptr && cmsMLUsetASCII(mlu, "en", "US", text) &&
              cmsWriteTag(profile, cmsSigProfileDescriptionTag, mlu);
    cmsMLU* copyright = cmsMLUalloc(nullptr, 1);
    ok = ok && copyright != nullptr && cmsMLUsetASCII(copyright, "en", "US", "No copyright, use freely") &&
         cmsWriteTag(profile, cmsSigCopyrightTag, copyright);
    if (mlu) cmsMLUfree(mlu);
    if (copyright) cmsMLUfree(copyright);
    return ok;
}

// A pipeline of identity input curves, a sampled table and identity output
// curves, the shape a lutAtoB / lutBtoA tag stores.
cmsPipeline* SampledPipeline(cmsUInt32Number inputs, cmsUInt32Number outputs, cmsUInt32Number grid,
                             cmsSAMPLER16 sampler, ModelTransforms* model) {
    cmsStage* stages[3] = {cmsStageAllocToneCurves(nullptr, inputs, nullptr),
                           cmsStageAllocCLut16bit(nullptr, grid, inputs, outputs, nullptr),
                           cmsStageAllocToneCurves(nullptr, outputs, nullptr)};
    cmsPipeline* pipe = cmsPipelineAlloc(nullptr, inputs, outputs);
    bool ok = pipe != nullptr && stages[0] && stages[1] && stages[2] &&
              cmsStageSampleCLut16bit(stages[1], sampler, model, 0);
    int inserted = 0;
    while (ok && inserted < 3) {
        ok = cmsPipelineInsertStage(pipe, cmsAT_END, stages[inserted]);
        if (ok) ++inserted;
    }
    if (!ok) {
        for (int i = inserted; i < 3; ++i) {
            if (stages[i]) cmsStageFree(stages[i]);
        }
        if (pipe) cmsPipelineFree(pipe);
        return nullptr;
    }
    return pipe;
}

cmsHPROFILE BuildCmykProfile() {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(cmsD50_xyY());
    ModelTransforms model;
    if (srgb && lab) {
        model.rgbToLab =
            cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
        model.labToRgb =
            cmsCreateTransform(lab, TYPE_Lab_DBL, srgb, TYPE_RGB_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    }
    cmsHPROFILE profile = nullptr;
    cmsPipeline* forward = nullptr;
    cmsPipeline* reverse = nullptr;
    if (model.rgbToLab && model.labToRgb) {
        forward = SampledPipeline(4, 3, kForwardGrid, SampleForward, &model);
        reverse = SampledPipeline(3, 4, kReverseGrid, SampleReverse, &model);
    }
    if (forward && reverse) profile = cmsCreateProfilePlaceholder(nullptr);
    if (profile) {
        cmsSetProfileVersion(profile, 4.3);
        cmsSetDeviceClass(profile, cmsSigOutputClass);
        cmsSetColorSpace(profile, cmsSigCmykData);
        cmsSetPCS(profile, cmsSigLabData);
        cmsSetHeaderRenderingIntent(profile, INTENT_PERCEPTUAL);
        const bool ok = SetDescription(profile, "Default CMYK (subtractive model)") &&
                        cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ()) &&
                        cmsWriteTag(profile, cmsSigAToB0Tag, forward) &&
                        cmsWriteTag(profile, cmsSigBToA0Tag, reverse);
        if (!ok) {
            cmsCloseProfile(profile);
            profile = nullptr;
        }
    }
    if (forward) cmsPipelineFree(forward);
    if (reverse) cmsPipelineFree(reverse);
    if (model.rgbToLab) cmsDeleteTransform(model.rgbToLab);
    if (model.labToRgb) cmsDeleteTransform(model.labToRgb);
    if (srgb) cmsCloseProfile(srgb);
    if (lab) cmsCloseProfile(lab);
    return profile;
}

cmsHPROFILE BuildGrayProfile() {
    // sRGB tone curve: Y = ((X + 0.055) / 1.055)^2.4 above 0.04045, X / 12.92 below.
    const cmsFloat64Number params[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, params);
    if (curve == nullptr) return nullptr;
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    if (profile && !SetDescription(profile, "Default Gray (D50, sRGB tone curve)")) {
        cmsCloseProfile(profile);
        return nullptr;
    }
    return profile;
}

// Saves the profile with a fixed creation date (2024-01-01 00:00:00).
bool SaveProfile(cmsHPROFILE profile, std::vector<uint8_t>& bytes) {
    cmsUInt32Number size = 0;
    if (!cmsSaveProfileToMem(profile, nullptr, &size) || size < 128) return false;
    bytes.resize(size);
    if (!cmsSaveProfileToMem(profile, bytes.data(), &size)) return false;
    bytes.resize(size);
    const uint8_t date[12] = {0x07, 0xE8, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0};
    std::copy(date, date + 12, bytes.begin() + 24);
    return true;
}

bool WriteProfile(std::FILE* f, const std::string& name, cmsHPROFILE profile) {
    std::vector<uint8_t> bytes;
    if (profile == nullptr || !SaveProfile(profile, bytes)) return false;
    // The saved bytes must open again before they are stored.
    cmsHPROFILE check = cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
    if (check == nullptr) return false;
    cmsCloseProfile(check);

    HuffmanCodec codec;
    uint8_t* blob = nullptr;
    const int32_t size = codec.Encode(&blob, bytes.data(), bytes.size());
    if (size < 0) return false;
    const bool ok =
        blob_source::WriteArray(f, "kStored" + name + "Profile", blob, size_t(size)) &&
        std::fprintf(f, "const uint32_t kDefault%sProfileLength = %zu;\n\n", name.c_str(), bytes.size()) >= 0;
    std::free(blob);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.cpp>\n", argv[0]);
        return 2;
    }
    cmsHPROFILE gray = BuildGrayProfile();
    cmsHPROFILE cmyk = BuildCmykProfile();
    std::FILE* f = std::fopen(argv[1], "w");
    bool ok = f != nullptr;
    if (ok) {
        ok = std::fprintf(f,
                          "// Generated by tools/default_profiles; do not edit.\n"
                          "#include \"imageio/stored_profiles.h\"\n\n") >= 0 &&
             WriteProfile(f, "Gray", gray) && WriteProfile(f, "Cmyk", cmyk);
        ok = (std::fclose(f) == 0) && ok;
    }
    if (gray) cmsCloseProfile(gray);
    if (cmyk) cmsCloseProfile(cmyk);
    if (!ok) {
        std::fprintf(stderr, "default_profiles_generator: cannot build or write the profiles\n");
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
