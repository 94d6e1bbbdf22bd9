/*
 * Sets up and applies ICC colour management on the engine image with Little CMS: an input
 * transform from the image's profile, or a stored default, into the working sRGB order, and an
 * output transform from sRGB into the output profile. SetupProfiles must run first; it resets the
 * image's texts and state and builds both transforms through SetupProfile, which reuses a cached
 * transform when profile bytes, format and working order match. RGB transforms that leave every
 * test colour unchanged are marked skipped, and a residual is prepared when both directions will
 * run. TransformToSRGB and TransformImage then convert the pixels in place through
 * TransformDirection, the output pass adding and releasing the residual. Little CMS errors reach
 * OnLittleCmsError, which keeps the last code and text for the profile error message.
 */
#include "imageio/color_management.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "imageio/cms_support.h"
#include "pipeline/engine_image.h"

namespace {

// Done-mask bits, set after SetupProfiles and after a successful TransformToSRGB.
constexpr uint32_t kDoneProfilesSetUp = 0x1;
constexpr uint32_t kDoneConvertedToSrgb = 0x2;

// Test levels of the identity test: round(i * 255 / 47) for i = 0..47.
constexpr int kIdentityLevels = 48;

// Names a colour space for the profile description; an unknown signature is written in hex into
// the caller's buffer and that buffer is returned, so it must outlive the use of the result.
const char* ColorSpaceName(cmsColorSpaceSignature s, char* buffer, size_t size) {
    switch (s) {
        case cmsSigCmyData:
            return "CMY";
        case cmsSigCmykData:
            return "CMYK";
        case cmsSigGrayData:
            return "GRAY";
        case cmsSigHlsData:
            return "HLS";
        case cmsSigHsvData:
            return "HSV";
        case cmsSigLabData:
            return "Lab";
        case cmsSigLuvData:
            return "Luv";
        case cmsSigRgbData:
            return "RGB";
        case cmsSigXYZData:
            return "XYZ";
        case cmsSigYCbCrData:
            return "YCbCr";
        case cmsSigYxyData:
            return "Yxy";
        default:
            std::snprintf(buffer, size, "0x%x", unsigned(s));
            return buffer;
    }
}

// Same scheme for the device class; display, output and input classes are shown as Monitor,
// Printer and Scanner.
const char* DeviceClassName(cmsProfileClassSignature c, char* buffer, size_t size) {
    switch (c) {
        case cmsSigAbstractClass:
            return "Abstract";
        case cmsSigLinkClass:
            return "Link";
        case cmsSigDisplayClass:
            return "Monitor";
        case cmsSigNamedColorClass:
            return "NamedColor";
        case cmsSigOutputClass:
            return "Printer";
        case cmsSigInputClass:
            return "Scanner";
        case cmsSigColorSpaceClass:
            return "ColorSpace";
        default:
            std::snprintf(buffer, size, "0x%x", unsigned(c));
            return buffer;
    }
}

// Planar BGR is handed to the transforms as planar RGB; TransformDirection reverses the planes
// itself for orders other than RGB.
cmsUInt32Number PlanarAsRgb(cmsUInt32Number format) {
    return format == TYPE_BGR_8_PLANAR ? TYPE_RGB_8_PLANAR : format;
}

}  // namespace

CAE_ColorManagement::CAE_ColorManagement() : CAE_ColorManagement(AV_BGR, AV_PixelInt) {}

CAE_ColorManagement::CAE_ColorManagement(int32_t redFirstOrder, int32_t interleaveMode)
    : redFirst(redFirstOrder),
      interleave(interleaveMode),
      defaultOrder_(redFirstOrder),
      workingOrder_(redFirstOrder),
      outputColorOrder_(redFirstOrder) {
    // The context carries this object as user data, which is how OnLittleCmsError finds where to
    // store an error.
    context_ = cmsCreateContext(nullptr, this);
    if (context_ != nullptr) {
        cmsSetLogErrorHandlerTHR(context_, &CAE_ColorManagement::OnLittleCmsError);
        // Without a context no sRGB profile is created here, and CreateTransform returns null
        // while srgb_ is null.
        srgb_ = cmsCreate_sRGBProfileTHR(context_);
    }
}

// Profiles and transforms are released before the context they were created in.
CAE_ColorManagement::~CAE_ColorManagement() {
    CloseOpenedProfiles();
    if (inputTransform_) cmsDeleteTransform(inputTransform_);
    if (outputTransform_) cmsDeleteTransform(outputTransform_);
    if (srgb_) cmsCloseProfile(srgb_);
    defaults_.Free();
    if (context_) cmsDeleteContext(context_);
}

// Called from inside Little CMS calls; only the latest error is kept, cut to the buffer size, and
// a null text is stored as empty.
void CAE_ColorManagement::OnLittleCmsError(cmsContext context, cmsUInt32Number code, const char* text) {
    auto* self = static_cast<CAE_ColorManagement*>(cmsGetContextUserData(context));
    if (self == nullptr) return;
    self->cmsErrorCode_ = code;
    std::snprintf(self->cmsErrorText_, sizeof(self->cmsErrorText_), "%s", text != nullptr ? text : "");
}

// Maps a colour order to an 8-bit Little CMS format: pixel interleave gives the chunky type, the
// other modes the planar type. CMYK from JPEG files takes the _REV variant, Lab is always chunky
// Lab 8, alpha orders in planar mode are handled as planar RGB, and unknown orders as RGB.
cmsUInt32Number CAE_ColorManagement::GetTransformFormat(int32_t colorOrder, int32_t sourceFormat,
                                                        int32_t interleaveMode) {
    const bool pixel = interleaveMode == AV_PixelInt;
    switch (colorOrder) {
        case AV_BGR:
            return pixel ? TYPE_BGR_8 : TYPE_BGR_8_PLANAR;
        case AV_RGB:
            return pixel ? TYPE_RGB_8 : TYPE_RGB_8_PLANAR;
        case AV_Gray:
            return pixel ? TYPE_GRAY_8 : TYPE_GRAYA_8_PLANAR;
        case AV_CMYK:
            if (!pixel) return TYPE_CMYK_8_PLANAR;
            return sourceFormat == AV_FormatJPEG ? TYPE_CMYK_8_REV : TYPE_CMYK_8;
        case AV_Lab:
            return TYPE_Lab_8;
        case AV_BGRA:
            return pixel ? TYPE_BGRA_8 : TYPE_RGB_8_PLANAR;
        case AV_RGBA:
            return pixel ? TYPE_RGBA_8 : TYPE_RGB_8_PLANAR;
        case AV_ABGR:
            return pixel ? TYPE_ABGR_8 : TYPE_RGB_8_PLANAR;
        case AV_ARGB:
            return pixel ? TYPE_ARGB_8 : TYPE_RGB_8_PLANAR;
        default:
            return pixel ? TYPE_RGB_8 : TYPE_RGB_8_PLANAR;
    }
}

// Writes one line into the input or output description buffer: the profile's English description,
// direction, colour space, PCS and class, e.g. "name (In: RGB, PCS: XYZ, class: Monitor)". A null
// profile gives "no input profile" or "no output profile".
void CAE_ColorManagement::DescribeProfile(cmsHPROFILE profile, bool input) {
    char* out = input ? inputDescription_ : outputDescription_;
    std::memset(out, 0, kCmsTextSize);
    const char* direction = input ? "In" : "Out";
    if (profile == nullptr) {
        std::snprintf(out, kCmsTextSize, "no %sput profile", direction);
        return;
    }
    char pcsBuffer[32], spaceBuffer[32], classBuffer[32];
    const char* pcs = "XYZ";
    const cmsColorSpaceSignature pcsSig = cmsGetPCS(profile);
    if (pcsSig == cmsSigLabData) {
        pcs = "Lab";
    } else if (pcsSig != cmsSigXYZData) {
        // A PCS other than XYZ or Lab is shown as invalid with its hex value.
        std::snprintf(pcsBuffer, sizeof(pcsBuffer), "invalid (0x%x)", unsigned(pcsSig));
        pcs = pcsBuffer;
    }
    const char* space = ColorSpaceName(cmsGetColorSpace(profile), spaceBuffer, sizeof(spaceBuffer));
    const char* deviceClass = DeviceClassName(cmsGetDeviceClass(profile), classBuffer, sizeof(classBuffer));
    char description[512] = {};
    cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", description, sizeof(description));
    // Termination forced in case the description fills the whole buffer.
    description[sizeof(description) - 1] = '\0';
    std::snprintf(out, kCmsTextSize, "%s (%s: %s, PCS: %s, class: %s)", description, direction, space, pcs,
                  deviceClass);
}

// True when the transform maps every test colour to within 1 per channel of itself. Formats whose
// samples are wider than one byte, or whose pixel size is zero, are never counted as identity.
bool CAE_ColorManagement::IsIdentity(cmsHTRANSFORM transform) const {
    // All test colours in one batch, red outermost, scanned in that order.
    const cmsUInt32Number inFormat = cmsGetTransformInputFormat(transform);
    const cmsUInt32Number outFormat = cmsGetTransformOutputFormat(transform);
    const size_t count = size_t(kIdentityLevels) * kIdentityLevels * kIdentityLevels;
    const bool planar = T_PLANAR(inFormat) != 0;
    const size_t inBytes = FormatPixelBytes(inFormat);
    const size_t outBytes = FormatPixelBytes(outFormat);
    if (inBytes == 0 || outBytes == 0 || T_BYTES(inFormat) != 1 || T_BYTES(outFormat) != 1) return false;
    // With ABGR or ARGB working orders the three colour bytes follow one leading alpha byte; the
    // same lead is used on both sides.
    const size_t lead = (workingOrder_ == AV_ABGR || workingOrder_ == AV_ARGB) ? 1 : 0;
    // At least three bytes per pixel, because three channels are always written and compared, even
    // for a one-byte grey format.
    std::vector<uint8_t> in(count * std::max<size_t>(inBytes, 3), 0);
    std::vector<uint8_t> out(count * std::max<size_t>(outBytes, 3), 0);
    // Planar formats keep each channel in its own block of count bytes; chunky formats step by the
    // pixel size.
    auto offset = [&](size_t pixel, size_t channel, size_t bytes) {
        return planar ? channel * count + pixel : pixel * bytes + lead + channel;
    };
    uint8_t levels[kIdentityLevels];
    // Levels rounded to nearest: i = 1 gives (255 + 23) / 47 = 5, i = 47 gives (11985 + 23) / 47 =
    // 255.
    for (int i = 0; i < kIdentityLevels; ++i) levels[i] = uint8_t((i * 255 + 47 / 2) / 47);
    size_t n = 0;
    for (int r = 0; r < kIdentityLevels; ++r) {
        for (int g = 0; g < kIdentityLevels; ++g) {
            for (int b = 0; b < kIdentityLevels; ++b, ++n) {
                in[offset(n, 0, inBytes)] = levels[r];
                in[offset(n, 1, inBytes)] = levels[g];
                in[offset(n, 2, inBytes)] = levels[b];
            }
        }
    }
    // All 48 × 48 × 48 = 110592 colours go through one call.
    cmsDoTransform(transform, in.data(), out.data(), cmsUInt32Number(count));
    for (n = 0; n < count; ++n) {
        for (size_t c = 0; c < 3; ++c) {
            const int d = int(in[offset(n, c, inBytes)]) - int(out[offset(n, c, outBytes)]);
            // d * d > 1 means a difference of 2 or more in any channel.
            if (d * d > 1) return false;
        }
    }
    return true;
}

cmsUInt32Number CAE_ColorManagement::InputReadingFormat(cmsHPROFILE profile, int32_t colorOrder,
                                                        cmsUInt32Number format) const {
    // A grey file that its decoder expanded to three equal bytes per pixel
    // keeps its grey profile: the profile reads one of the bytes as grey and
    // passes the other two as extra channels.
    if (profile != nullptr && interleave == AV_PixelInt && cmsGetColorSpace(profile) == cmsSigGrayData &&
        (colorOrder == AV_RGB || colorOrder == AV_BGR))
        return COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | EXTRA_SH(2) | BYTES_SH(1);
    // Every other case reads with the format derived from the colour order.
    return format;
}

// Builds the transform between a profile and sRGB: the profile is the source for input and the
// destination for output, the image format sits on the profile's side and the working-order format
// on the sRGB side. identity comes back 1 when no transform results or an RGB transform passes
// IsIdentity.
cmsHTRANSFORM CAE_ColorManagement::CreateTransform(cmsHPROFILE profile, bool input,
                                                   cmsUInt32Number imageFormat, int32_t* identity) {
    *identity = 1;
    // The sRGB side uses no file format, so the JPEG CMYK variant never applies to it.
    const cmsUInt32Number srgbFormat = GetTransformFormat(workingOrder_, AV_FormatUndefined, interleave);
    // identity is already 1, so a missing profile or sRGB profile reports null together with
    // identity.
    if (profile == nullptr || srgb_ == nullptr) return nullptr;
    cmsHPROFILE source = input ? profile : srgb_;
    cmsHPROFILE destination = input ? srgb_ : profile;
    cmsUInt32Number sourceFormat = input ? imageFormat : srgbFormat;
    cmsUInt32Number destinationFormat = input ? srgbFormat : imageFormat;
    if (interleave != AV_PixelInt) {
        sourceFormat = PlanarAsRgb(sourceFormat);
        destinationFormat = PlanarAsRgb(destinationFormat);
    }
    // Lab images are handed to the transform as doubles (see the Lab path
    // of TransformDirection); 8-bit pixels of other orders keep their
    // format, and Little CMS refuses a profile that does not match them.
    if (cmsGetColorSpace(source) == cmsSigLabData && T_COLORSPACE(sourceFormat) == PT_Lab) {
        sourceFormat = TYPE_Lab_DBL;
    }
    cmsHTRANSFORM transform = cmsCreateTransformTHR(context_, source, sourceFormat, destination,
                                                    destinationFormat, INTENT_PERCEPTUAL, 0);
    // Only RGB profiles are tested; for any other colour space a created transform is never
    // treated as identity.
    if (cmsGetColorSpace(profile) != cmsSigRgbData) {
        *identity = transform == nullptr ? 1 : 0;
        return transform;
    }
    *identity = (transform == nullptr || IsIdentity(transform)) ? 1 : 0;
    return transform;
}

// Opens the input or output profile, builds or reuses its transform, and records channel counts,
// output order, identity and description. Returns 0, -1 when the default profile cannot be opened,
// or -2 when no transform could be made.
int32_t CAE_ColorManagement::SetupProfile(AE_Image& img, bool input) {
    const unsigned char* bytes = input ? img.iccInputProfile : img.iccOutputProfile;
    const int32_t size = input ? img.iccInputProfileSize : img.iccOutputProfileSize;
    // The keyword parser may replace type; it starts as the image's order for input and the
    // default order for output.
    int32_t type = input ? img.colorOrder : defaultOrder_;
    if (input) {
        // 1 channel for grey, 4 for CMYK, 3 for every other order, alpha orders included.
        inputChannels_ = img.colorOrder == AV_Gray ? 1 : (img.colorOrder == AV_CMYK ? 4 : 3);
    } else {
        outputChannels_ = 3;
        outputColorOrder_ = workingOrder_;
    }
    const bool keyword = ParseDefaultProfileKeyword(bytes, size, &type);
    // An output keyword naming the grey or CMYK default sets the channel count before the profile
    // is opened; the opened profile's colour space below then settles both count and order.
    if (keyword && !input) {
        if (type == kDefaultProfileGray) outputChannels_ = 1;
        if (type == kDefaultProfileCmyk) outputChannels_ = 4;
    }

    OpenedProfile& opened = input ? openedInput_ : openedOutput_;
    // The previous profile for this direction is closed before being replaced.
    if (opened.handle) cmsCloseProfile(opened.handle);
    opened = OpenedProfile{};
    size_t sourceSize = 0;
    // A keyword, null bytes or a non-positive size fall back to the stored default chosen by type.
    if (keyword || bytes == nullptr || size <= 0) {
        opened.handle = OpenDefaultProfile(defaults_, context_, type, img.cms.infoText, kEngineTextSize);
        if (opened.handle == nullptr) return -1;
        uint32_t stored = 0;
        opened.source = defaults_.GetData(type, &stored);  // null for the built-in Lab profile
        // A null source leaves sourceSize 0, and such a transform is never taken from or stored in
        // the cache below.
        sourceSize = opened.source != nullptr ? stored : 0;
    } else {
        opened.handle = cmsOpenProfileFromMemTHR(context_, bytes, cmsUInt32Number(size));
        opened.source = bytes;
        sourceSize = size_t(size);
    }

    cmsHTRANSFORM& transform = input ? inputTransform_ : outputTransform_;
    TransformKey& key = input ? inputKey_ : outputKey_;
    // Only the output side follows the profile's colour space: CMYK and grey profiles set 4 or 1
    // channels and their order, RGB keeps the working order.
    if (!input && opened.handle) {
        const cmsColorSpaceSignature space = cmsGetColorSpace(opened.handle);
        if (space == cmsSigCmykData) {
            outputChannels_ = 4;
            outputColorOrder_ = AV_CMYK;
        } else if (space == cmsSigGrayData) {
            outputChannels_ = 1;
            outputColorOrder_ = AV_Gray;
        }
    }
    int32_t identity = 1;
    cmsUInt32Number format = 0;
    if (opened.handle) {
        const int32_t order = input ? img.colorOrder : outputColorOrder_;
        format = GetTransformFormat(order, img.fileFormat, interleave);
        if (input) format = InputReadingFormat(opened.handle, order, format);
    }
    // The cached transform is reused only when profile bytes, pixel format and working order all
    // match the key; e.g. the same embedded profile on two images of the same order skips building
    // and identity testing again.
    const bool kept = opened.handle && key.valid && key.format == format &&
                      key.workingOrder == workingOrder_ && opened.source != nullptr &&
                      key.profile.size() == sourceSize &&
                      std::memcmp(key.profile.data(), opened.source, sourceSize) == 0;
    if (kept) {
        identity = key.identity;
    } else {
        // Any mismatch deletes the old transform and clears the key before a new one is built.
        if (transform) cmsDeleteTransform(transform);
        transform = nullptr;
        key = TransformKey{};
        if (opened.handle) {
            transform = CreateTransform(opened.handle, input, format, &identity);
            // Only a created transform from known bytes is keyed, so a failed build is tried again
            // next time.
            if (transform != nullptr && opened.source != nullptr) {
                key.profile.assign(opened.source, opened.source + sourceSize);
                key.format = format;
                key.workingOrder = workingOrder_;
                key.identity = identity;
                key.valid = true;
            }
        }
    }
    (input ? inputIdentity_ : outputIdentity_) = identity;
    // Written even on failure, so the error text below can append it.
    DescribeProfile(opened.handle, input);

    if (transform == nullptr) {
        // Combines the last Little CMS error code and text with the profile description.
        SetCmsText(img.cms.infoText, "Profile-Error 0x%x, %s ", unsigned(cmsErrorCode_), cmsErrorText_);
        AppendCmsText(img.cms.infoText, input ? inputDescription_ : outputDescription_);
        img.cms.cmsError = int32_t(cmsErrorCode_);
        return -2;
    }
    return 0;
}

// Clears handles and sources after closing, so a later call never closes the same profile twice.
void CAE_ColorManagement::CloseOpenedProfiles() {
    for (OpenedProfile* p : {&openedInput_, &openedOutput_}) {
        if (p->handle) cmsCloseProfile(p->handle);
        *p = OpenedProfile{};
    }
}

// Resets every text and per-image state, then sets up input and output. A side whose setup fails
// stays inactive and skipped, so TransformDirection runs no transform for it. Returns
// kCmsProfileError when either side returned -2, otherwise a negative residual result, otherwise
// 0.
int32_t CAE_ColorManagement::SetupProfiles(AE_Image& img) {
    std::memset(img.cms.inputText, 0, sizeof(img.cms.inputText));
    std::memset(img.cms.outputText, 0, sizeof(img.cms.outputText));
    std::memset(img.cms.infoText, 0, sizeof(img.cms.infoText));
    std::memset(inputDescription_, 0, sizeof(inputDescription_));
    std::memset(outputDescription_, 0, sizeof(outputDescription_));
    // A residual from an earlier image is released before the profiles it was computed with
    // change.
    ReleaseResidual(img);
    CloseOpenedProfiles();
    defaults_.Free();
    cmsErrorCode_ = 0;
    cmsErrorText_[0] = '\0';

    img.cms.inputColorSpace = img.colorOrder;
    img.cms.inputApplied = 0;
    img.cms.outputApplied = 0;
    img.cms.cmsError = 0;
    inputSkipped_ = 1;
    outputSkipped_ = 1;
    inputChannels_ = 3;
    outputChannels_ = 3;
    activeInput_ = nullptr;
    activeOutput_ = nullptr;
    // Grey, CMYK and Lab images are converted into the default order, so the sRGB work uses that;
    // other orders keep their own.
    const bool converted = img.colorOrder == AV_Gray || img.colorOrder == AV_CMYK || img.colorOrder == AV_Lab;
    workingOrder_ = converted ? defaultOrder_ : img.colorOrder;
    outputColorOrder_ = workingOrder_;

    const int32_t inputResult = SetupProfile(img, true);
    if (inputResult >= 0) {
        activeInput_ = inputTransform_;
        // An identity transform is kept as active but marked skipped.
        inputSkipped_ = inputIdentity_;
        std::memcpy(img.cms.inputText, inputDescription_, kEngineTextSize);
    }
    const int32_t outputResult = SetupProfile(img, false);
    if (outputResult >= 0) {
        activeOutput_ = outputTransform_;
        outputSkipped_ = outputIdentity_;
        std::memcpy(img.cms.outputText, outputDescription_, kEngineTextSize);
    }
    int32_t residualResult = 0;
    // Prepared only when both transforms will really run; it relies on activeInput_ and
    // activeOutput_, so they must be set first.
    if (!inputSkipped_ && !outputSkipped_) residualResult = PrepareResidual(img);
    // Profiles are needed only while transforms are built and the residual is computed; the
    // transforms themselves stay.
    CloseOpenedProfiles();

    // Set even when a profile failed.
    img.doneMask |= kDoneProfilesSetUp;
    if (inputResult == -2 || outputResult == -2) return kCmsProfileError;
    return residualResult < 0 ? residualResult : 0;
}

int32_t CAE_ColorManagement::TransformToSRGB(AE_Image& img) {
    // Any negative result becomes kCmsToSrgbFailed and leaves the done bit clear.
    if (TransformImage(img, true) < 0) return kCmsToSrgbFailed;
    img.doneMask |= kDoneConvertedToSrgb;
    return 0;
}

int32_t CAE_ColorManagement::TransformImage(AE_Image& img, bool input) {
    const int32_t result = TransformDirection(img, input);
    // The residual serves one output pass and is released after it, whether the pass succeeded or
    // not.
    if (!input) ReleaseResidual(img);
    return result;
}

// Runs one direction in place. d and f are the channel counts read and written: input reads
// inputChannels_ and writes 3, output reads 3 and writes outputChannels_. Returns 1 when a
// transform ran, 0 when none ran (skipped, empty image or plain copy) and -1 on error.
int32_t CAE_ColorManagement::TransformDirection(AE_Image& img, bool input) {
    const int32_t d = input ? inputChannels_ : 3;
    const int32_t f = input ? 3 : outputChannels_;
    cmsHTRANSFORM transform = input ? activeInput_ : activeOutput_;
    const bool skip = (input ? inputSkipped_ : outputSkipped_) != 0;
    const bool labPath = input && img.colorOrder == AV_Lab;
    const bool pixel = interleave == AV_PixelInt;
    const uint64_t width = img.width, height = img.height, bpl = img.bytesPerLine;
    int32_t& applied = input ? img.cms.inputApplied : img.cms.outputApplied;
    char* text = img.cms.infoText;

    // Changing the channel count in place needs pixel interleave and lines wide enough for the
    // larger count, e.g. width 100 from grey to RGB needs at least 300 bytes per line.
    if (d != f) {
        if (!pixel) {
            SetCmsText(text,
                       "plane or line-int. case does only supports color transforms with 3 components "
                       "(use pixel-interleaved mode!) ");
            return -1;
        }
        const uint64_t m = uint64_t(std::max(d, f));
        if (bpl < width * m) {
            SetCmsText(text, "pixel-int. case, bytesperline %d too small (%d required for %d color comp.)",
                       int(bpl), int(width * m), int(m));
            return -1;
        }
        // dataSize must cover every line as well; a negative size counts as 0.
        if (uint64_t(std::max(img.dataSize, 0)) < bpl * height) {
            SetCmsText(text, "pixel-int. case, imageDataSize %d too small (%d required for %d color comp.)",
                       int(img.dataSize), int(bpl * height), int(m));
            return -1;
        }
    }
    // These checks come after the channel checks, so an empty image can still fail them.
    if (width == 0 || height == 0 || img.data == nullptr) return 0;
    // cmsDoTransform takes 32-bit pixel counts, so width, height and the whole image must fit.
    if (width > UINT32_MAX || height > UINT32_MAX || bpl * height > UINT32_MAX) {
        SetCmsText(text, "image of %llu x %llu pixels too large", (unsigned long long)width,
                   (unsigned long long)height);
        return -1;
    }

    bool ran = false;
    if (transform) {
        // Set whenever a transform exists, then cleared again if it is skipped.
        applied = 1;
        if (skip) {
            AppendCmsText(text, input ? "Input profile skipped. " : "Output profile skipped. ");
            applied = 0;
        } else {
            // Every line the transform reads and writes must lie inside the
            // image's lines.
            const cmsUInt32Number inFormat = cmsGetTransformInputFormat(transform);
            const cmsUInt32Number outFormat = cmsGetTransformOutputFormat(transform);
            // In pixel mode each line must hold width pixels of the wider format; Lab input is
            // read as three image bytes per pixel, not in the transform's double format.
            const uint64_t need = pixel ? width * std::max<uint64_t>(labPath ? 3 : FormatPixelBytes(inFormat),
                                                                     FormatPixelBytes(outFormat))
                                        : width;
            if (bpl < need) {
                SetCmsText(text,
                           "pixel-int. case, bytesperline %d too small (%d required for %d color comp.)",
                           int(bpl), int(need), int(pixel ? need / width : 1));
                return -1;
            }
            if (labPath) {
                if (!pixel) {
                    SetCmsText(text, "double precision case to be implemented for line/plane-interleaved");
                    return -1;
                }
                // One line of doubles: L scaled from 0..255 to 0..100 and a, b shifted by 128,
                // e.g. bytes (255, 128, 128) become (100, 0, 0); the 8-bit result is written back
                // over the same line.
                std::unique_ptr<double[]> work(new (std::nothrow) double[width * 3]);
                if (!work) {
                    SetCmsText(
                        text,
                        "Profile-Error: memory allocation failed for %lu bytes. No transform was applied",
                        (unsigned long)(width * 3 * sizeof(double)));
                    return -1;
                }
                for (uint64_t y = 0; y < height; ++y) {
                    uint8_t* line = img.data + y * bpl;
                    for (uint64_t x = 0; x < width; ++x) {
                        work[3 * x] = line[3 * x] * 100.0 / 255.0;
                        work[3 * x + 1] = double(line[3 * x + 1]) - 128.0;
                        work[3 * x + 2] = double(line[3 * x + 2]) - 128.0;
                    }
                    cmsDoTransform(transform, work.get(), line, cmsUInt32Number(width));
                }
            } else if (d == f && pixel) {
                // Same channel count and pixel interleave: each line is transformed onto itself.
                for (uint64_t y = 0; y < height; ++y) {
                    uint8_t* line = img.data + y * bpl;
                    cmsDoTransform(transform, line, line, cmsUInt32Number(width));
                }
            } else if (d == f && img.colorOrder != AV_RGB) {
                // Channel lines in reverse order, so AV_BGR meets the RGB
                // plane order of the transform.
                std::unique_ptr<uint8_t[]> work(new (std::nothrow) uint8_t[3 * bpl]);
                if (!work) {
                    SetCmsText(text, "Profile-Error: memory allocation failed. No transform was applied");
                    return -1;
                }
                for (uint64_t y = 0; y < height; ++y) {
                    uint8_t* channel[3];
                    for (int c = 0; c < 3; ++c) {
                        // Line interleave stores the three channel lines of row y one after
                        // another; plane interleave stores whole planes of height lines each.
                        channel[c] = interleave == AV_LineInt ? img.data + (y * 3 + c) * bpl
                                                              : img.data + c * height * bpl + y * bpl;
                    }
                    for (int c = 0; c < 3; ++c) std::memcpy(work.get() + c * bpl, channel[2 - c], bpl);
                    // bpl samples per plane line, so padding bytes beyond width are transformed
                    // too.
                    cmsDoTransform(transform, work.get(), work.get(), cmsUInt32Number(bpl));
                    for (int c = 0; c < 3; ++c) std::memcpy(channel[2 - c], work.get() + c * bpl, bpl);
                }
            } else if (d == f) {
                // RGB planes already match: line interleave transforms the three lines of each row
                // as one group of bpl pixels, plane interleave the whole image in one call with
                // height × bpl pixels per plane.
                if (interleave == AV_LineInt) {
                    for (uint64_t y = 0; y < height; ++y) {
                        uint8_t* group = img.data + y * 3 * bpl;
                        cmsDoTransform(transform, group, group, cmsUInt32Number(bpl));
                    }
                } else {
                    cmsDoTransform(transform, img.data, img.data, cmsUInt32Number(height * bpl));
                }
            } else {
                // The source pixels are copied out first because the result of another width is
                // written over the line it came from; alpha orders copy four bytes per pixel.
                const bool alpha = img.colorOrder >= AV_BGRA && img.colorOrder <= AV_ARGB;
                const uint64_t copy = width * (alpha ? 4 : uint64_t(d));
                // Zero-filled, so bytes past the copied part are defined when the transform reads
                // them.
                std::unique_ptr<uint8_t[]> work(new (std::nothrow) uint8_t[bpl]());
                if (!work) {
                    SetCmsText(text, "memory allocation failed for %d bytes", int(bpl));
                    return -1;
                }
                for (uint64_t y = 0; y < height; ++y) {
                    uint8_t* line = img.data + y * bpl;
                    std::memcpy(work.get(), line, copy);
                    cmsDoTransform(transform, work.get(), line, cmsUInt32Number(width));
                }
            }
            ran = true;
        }
    } else if (d == 1 && f == 3) {
        // Grey without a transform: repeat each grey byte three times.
        std::unique_ptr<uint8_t[]> grey(new (std::nothrow) uint8_t[width]);
        if (!grey) {
            SetCmsText(text, "memory allocation failed for %d bytes", int(width));
            return -1;
        }
        for (uint64_t y = 0; y < height; ++y) {
            uint8_t* line = img.data + y * bpl;
            // The grey bytes are saved first, since the three-byte output overwrites them as it
            // goes.
            std::memcpy(grey.get(), line, width);
            for (uint64_t x = 0; x < width; ++x) line[3 * x] = line[3 * x + 1] = line[3 * x + 2] = grey[x];
        }
    } else if (d == 3 && f == 1) {
        // RGB to grey has no copy path without a transform.
        SetCmsText(text, "copy sRGB to grey without grey-profile not implemented.");
        return -1;
    } else if (d != f) {
        SetCmsText(text, "Unexpected error. Cannot copy %d to %d channels without valid transform", d, f);
        return -1;
    }

    // After input, grey, CMYK and Lab images are in the default order; after output the order is
    // the output profile's and the residual is added.
    if (input) {
        if (img.colorOrder == AV_Gray || img.colorOrder == AV_CMYK || img.colorOrder == AV_Lab) {
            img.colorOrder = defaultOrder_;
        }
    } else {
        img.colorOrder = outputColorOrder_;
        // AddResidual returns 0 and changes nothing when no residual is held.
        if (AddResidual(img) < 0) return -1;
    }
    return ran ? 1 : 0;
}
