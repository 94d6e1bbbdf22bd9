// Residual of the direct transform: for an image with both an input and an
// output profile, the difference (offset 128) between the direct transform
// of the unprocessed image into the output profile and its route through
// sRGB. Added back after the output transform, it makes an image that the
// corrections leave unchanged come out as the direct transform would have
// made it, up to 8-bit clamping.
//
// Only pixel-interleaved images get a residual; line- and plane-interleaved
// images go through sRGB alone.
//
// The residual buffer is owned by the colour-management object; the engine
// image's work-buffer fields describe it (first line, allocation, size,
// bytes per line, colour order). Its first line lies at the same offset
// modulo 16 as the image's pixels and its bytes per line differ from the
// image's by a multiple of 16.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "imageio/cms_support.h"
#include "imageio/color_management.h"
#include "imageio/default_profiles.h"
#include "imageio/frame_memory.h"
#include "pipeline/engine_image.h"

namespace {

constexpr uint64_t kAlign = 16;

uint8_t Clamp(int v) { return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v)); }

int ChannelsOfOrder(int32_t order) {
    if (order == AV_CMYK || (order >= AV_BGRA && order <= AV_ARGB)) return 4;
    return order == AV_Gray ? 1 : 3;
}

struct FreeDeleter {
    void operator()(uint8_t* p) const { std::free(p); }
};

}  // namespace

bool CAE_ColorManagement::AllocateResidual(AE_Image& img, uint64_t lineBytes) {
    ReleaseResidual(img);
    const uint64_t bpl = img.bytesPerLine;
    const uint64_t extra = lineBytes > bpl ? (lineBytes - bpl + kAlign - 1) / kAlign * kAlign : 0;
    const uint64_t residualBpl = bpl + extra;
    const uint64_t size = residualBpl * img.height;
    if (img.height != 0 && (size / img.height != residualBpl || size > uint64_t(INT32_MAX) - kAlign))
        return false;
    uint8_t* block = static_cast<uint8_t*>(AllocateFrame(size_t(size + kAlign)));
    if (block == nullptr) return false;
    residual_.reset(block);
    const uint64_t want = reinterpret_cast<uintptr_t>(img.data) % kAlign;
    const uint64_t have = reinterpret_cast<uintptr_t>(block) % kAlign;
    img.workAllocation = block;
    img.workLine = block + (want + kAlign - have) % kAlign;
    img.workSize = int32_t(size);
    img.workBytesPerLine = int32_t(residualBpl);
    return true;
}

void CAE_ColorManagement::ReleaseResidual(AE_Image& img) {
    if (residual_ && img.workAllocation == residual_.get()) {
        img.workLine = nullptr;
        img.workAllocation = nullptr;
        img.workSize = 0;
        img.workBytesPerLine = 0;
    }
    residual_.reset();
}

void* CAE_ColorManagement::DisownResidual() { return residual_.release(); }

void CAE_ColorManagement::AdoptResidual(AE_Image& img) {
    if (img.workAllocation == nullptr || img.workAllocation == residual_.get()) return;
    residual_.reset(static_cast<uint8_t*>(img.workAllocation));
}

cmsHTRANSFORM CAE_ColorManagement::CreateDirectTransform(AE_Image& img, int32_t* outputOrder) {
    *outputOrder = img.colorOrder;
    const unsigned char* inBytes = img.iccInputProfile;
    const unsigned char* outBytes = img.iccOutputProfile;
    const int32_t inSize = img.iccInputProfileSize;
    const int32_t outSize = img.iccOutputProfileSize;
    if (inBytes && outBytes && inSize > 0 && inSize == outSize &&
        std::memcmp(inBytes, outBytes, size_t(inSize)) == 0) {
        return nullptr;
    }

    // Bytes of each side: the attached bytes, or the stored default for the
    // keyword or the image's colour order. The profiles opened for the two
    // directions are reused when they came from the same bytes.
    struct Side {
        cmsHPROFILE handle = nullptr;
        bool owned = false;
    };
    auto open = [&](const unsigned char* bytes, int32_t size, const OpenedProfile& opened) {
        Side side;
        int32_t type = img.colorOrder;
        const uint8_t* data = bytes;
        uint32_t length = uint32_t(std::max(size, 0));
        if (bytes == nullptr || size <= 0 || ParseDefaultProfileKeyword(bytes, size, &type)) {
            data = defaults_.GetData(type, &length);
        }
        if (data == nullptr) return side;
        if (opened.handle != nullptr && opened.source == data) {
            side.handle = opened.handle;
            return side;
        }
        side.handle = cmsOpenProfileFromMemTHR(context_, data, length);
        side.owned = side.handle != nullptr;
        return side;
    };
    auto close = [](Side& side) {
        if (side.owned) cmsCloseProfile(side.handle);
    };
    Side in = open(inBytes, inSize, openedInput_);
    if (in.handle == nullptr) return nullptr;
    Side out = open(outBytes, outSize, openedOutput_);
    if (out.handle == nullptr) {
        close(in);
        return nullptr;
    }

    const cmsColorSpaceSignature outSpace = cmsGetColorSpace(out.handle);
    if (outSpace == cmsSigCmykData) {
        *outputOrder = AV_CMYK;
    } else if (outSpace == cmsSigGrayData) {
        *outputOrder = AV_Gray;
    } else if (outSpace == cmsSigRgbData) {
        *outputOrder = workingOrder_;
    }
    cmsUInt32Number inFormat = InputReadingFormat(
        in.handle, img.colorOrder, GetTransformFormat(img.colorOrder, img.fileFormat, interleave));
    if (cmsGetColorSpace(in.handle) == cmsSigLabData && T_COLORSPACE(inFormat) == PT_Lab)
        inFormat = TYPE_Lab_DBL;
    const cmsUInt32Number outFormat = GetTransformFormat(*outputOrder, img.fileFormat, interleave);
    cmsHTRANSFORM direct =
        cmsCreateTransformTHR(context_, in.handle, inFormat, out.handle, outFormat, INTENT_PERCEPTUAL, 0);
    close(in);
    close(out);
    return direct;
}

int32_t CAE_ColorManagement::PrepareResidual(AE_Image& img) {
    if (interleave != AV_PixelInt || img.interleave != AV_PixelInt) return 0;
    const uint64_t width = img.width, height = img.height, bpl = img.bytesPerLine;
    if (width == 0 || height == 0 || img.data == nullptr) return 0;

    int32_t outputOrder = img.colorOrder;
    cmsHTRANSFORM direct = CreateDirectTransform(img, &outputOrder);
    const uint64_t inBytes = width * uint64_t(ChannelsOfOrder(img.colorOrder));
    const uint64_t outBytes = width * uint64_t(ChannelsOfOrder(outputOrder));
    int32_t result = 0;
    if (!AllocateResidual(img, std::max(inBytes, outBytes))) {
        SetCmsText(img.cms.infoText, "memory allocation failed for %d bytes",
                   int(std::min<uint64_t>(std::max(inBytes, outBytes) * height, INT32_MAX)));
        result = kCmsResidualMemory;
    } else if (bpl < inBytes) {
        SetCmsText(img.cms.infoText,
                   "pixel-int. case, bytesperline %d too small (%d required for %d color comp.)", int(bpl),
                   int(inBytes), ChannelsOfOrder(img.colorOrder));
        result = kCmsDirectFailed;
    } else if (direct != nullptr) {
        if (img.colorOrder == AV_Lab) {
            SetCmsText(img.cms.infoText, "double prec/Lab not implemented");
            result = kCmsDirectFailed;
        } else {
            for (uint64_t y = 0; y < height; ++y) {
                cmsDoTransform(direct, img.data + y * bpl, img.workLine + y * uint64_t(img.workBytesPerLine),
                               cmsUInt32Number(width));
            }
            img.workColorOrder = outputOrder;
        }
    } else {
        for (uint64_t y = 0; y < height; ++y) {
            std::memcpy(img.workLine + y * uint64_t(img.workBytesPerLine), img.data + y * bpl, inBytes);
        }
        img.workColorOrder = img.colorOrder;
    }
    if (result == 0) result = ComputeResidual(img);
    if (result < 0) ReleaseResidual(img);
    if (direct) cmsDeleteTransform(direct);
    return result;
}

int32_t CAE_ColorManagement::ComputeResidual(AE_Image& img) {
    const uint64_t width = img.width, height = img.height, bpl = img.bytesPerLine;
    const uint64_t residualBpl = uint64_t(img.workBytesPerLine);
    // Room for a whole line of either transform, whatever the image's
    // bytes per line (a grey line grows to three bytes per pixel).
    const uint64_t lineBytes = std::max({bpl, residualBpl, width * 4});
    std::unique_ptr<uint8_t, FreeDeleter> first(static_cast<uint8_t*>(std::calloc(size_t(lineBytes), 1)));
    std::unique_ptr<uint8_t, FreeDeleter> second(
        static_cast<uint8_t*>(std::calloc(size_t(lineBytes + kAlign), 1)));
    if (!first || !second) {
        SetCmsText(img.cms.infoText, "memory allocation failed for %d bytes", int(lineBytes));
        return kCmsResidualMemory;
    }
    if (img.colorOrder == AV_Lab) {
        SetCmsText(img.cms.infoText, "double prec/Lab not implemented");
        return -1;
    }
    for (uint64_t y = 0; y < height; ++y) {
        uint8_t* residual = img.workLine + y * residualBpl;
        const uint64_t want = reinterpret_cast<uintptr_t>(residual) % kAlign;
        const uint64_t have = reinterpret_cast<uintptr_t>(second.get()) % kAlign;
        uint8_t* routed = second.get() + (want + kAlign - have) % kAlign;
        cmsDoTransform(activeInput_, img.data + y * bpl, first.get(), cmsUInt32Number(width));
        cmsDoTransform(activeOutput_, first.get(), routed, cmsUInt32Number(width));
        for (uint64_t i = 0; i < residualBpl; ++i)
            residual[i] = Clamp(int(residual[i]) - int(routed[i]) + 128);
    }
    return 0;
}

int32_t CAE_ColorManagement::AddResidual(AE_Image& img) {
    if (!residual_ || img.workAllocation != residual_.get() || img.workSize <= 0 || img.workLine == nullptr)
        return 0;
    const int channels =
        (img.workColorOrder == AV_CMYK || (img.colorOrder >= AV_BGRA && img.colorOrder <= AV_ARGB))
            ? 4
            : (img.workColorOrder == AV_Gray ? 1 : 3);
    const uint64_t lineBytes = img.width * uint64_t(channels);
    const uint64_t residualBpl = uint64_t(img.workBytesPerLine);
    if (lineBytes > img.bytesPerLine || lineBytes > residualBpl) {
        SetCmsText(img.cms.infoText, "residual of %d bytes per line does not fit the image", int(lineBytes));
        return -1;
    }
    for (uint64_t y = 0; y < img.height; ++y) {
        uint8_t* line = img.data + y * img.bytesPerLine;
        const uint8_t* residual = img.workLine + y * residualBpl;
        if (reinterpret_cast<uintptr_t>(line) % kAlign != reinterpret_cast<uintptr_t>(residual) % kAlign) {
            SetCmsText(img.cms.infoText, "residual line %d lies at another offset than its image line",
                       int(y));
            return -1;
        }
        for (uint64_t i = 0; i < lineBytes; ++i) line[i] = Clamp(int(line[i]) + int(residual[i]) - 128);
    }
    return 0;
}
