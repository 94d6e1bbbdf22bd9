#include "image_enhancer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "enhancer_codes.h"
#include "file_io.h"
#include "imageio/decode_limits.h"
#include "output_names.h"
#include "platform/files/refused_name.h"
#include "source_completeness.h"

namespace {

// Largest file handed to the decoder: its size argument is an int32.
constexpr uint64_t kMaxSourceBytes = uint64_t(INT32_MAX);
// The library's code of a source it does not decode (or refuses at a limit).
constexpr int32_t kNotDecoded = -1;
// An ICC profile is at most a few megabytes.
constexpr uint64_t kMaxProfileBytes = uint64_t(64) << 20;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A public image record with the buffers the decoder, the library or this
// program allocated for it. The output profile is never owned: it points
// into the input profile or into the enhancer's own copy.
struct OwnedImage {
    std::unique_ptr<AV_Image> record{new AV_Image};
    OwnedImage() { goofymickeytweety(record.get(), AV_RGB, AV_PixelInt); }
    ~OwnedImage() {
        AV_Image& img = *record;
        std::free(img.Data);
        std::free(img.Info.IccInputProfile);
        std::free(img.Info.AlphaData);
        for (AV_FaceResult& face : img.Faces) std::free(face.Landmarks);
    }
    OwnedImage(const OwnedImage&) = delete;
    OwnedImage& operator=(const OwnedImage&) = delete;
};

std::string Lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The extension of the last path component, without the dot; empty when
// there is none.
std::string ExtensionOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash + 1)) return "";
    return Lower(path.substr(dot + 1));
}

std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The keyword blocks by which the library selects its default profile for
// a grey, CMYK or Lab image: ASCII, zero-filled to 32 bytes.
const unsigned char* DefaultProfileKeyword(int32_t order) {
    static const unsigned char kGray[32] = "Use default Gray";
    static const unsigned char kCmyk[32] = "Use default CMYK";
    static const unsigned char kLab[32] = "Use Lab";
    if (order == AV_Gray) return kGray;
    if (order == AV_CMYK) return kCmyk;
    if (order == AV_Lab) return kLab;
    return nullptr;
}

std::string FormatName(int32_t format) {
    if (format == AV_FormatJPEG) return "JPEG";
    if (format == AV_FormatTIFF) return "TIFF";
    if (format == AV_FormatPNG) return "PNG";
    return "format " + std::to_string(format);
}

// What kind of TIFF the library's decoder leaves undecoded, when the
// source is one (by its TIFF name): ": tiled TIFF images are not
// decoded", ": BigTIFF images are not decoded"; else empty.
std::string NotDecodedKind(const std::string& source, const std::vector<unsigned char>& bytes) {
    const std::string ext = ExtensionOf(source);
    if ((ext != "tif" && ext != "tiff") || bytes.size() < 8) return "";
    if ((bytes[0] == 'I' && bytes[1] == 'I' && bytes[2] == 43 && bytes[3] == 0) ||
        (bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && bytes[3] == 43))
        return ": BigTIFF images are not decoded";
    const TiffFirstImageBlocks layout = ReadTiffFirstImageBlocks(bytes.data(), bytes.size());
    return layout.known && layout.tiled ? ": tiled TIFF images are not decoded" : "";
}

}  // namespace

int32_t EncoderFormatFor(const std::string& path) {
    if (!WrittenUnderListedName(path)) return AV_FormatUndefined;
    const std::string ext = ExtensionOf(path);
    if (ext == "jpg" || ext == "jpeg" || ext == "jpe") return AV_FormatJPEG;
    if (ext == "tif" || ext == "tiff") return AV_FormatTIFF;
    if (ext == "png") return AV_FormatPNG;
    return AV_FormatUndefined;
}

double MeanLevel(const AV_Image& img) {
    const int bytes = img.ColorOrder == AV_Gray                                ? 1
                      : (img.ColorOrder == AV_BGR || img.ColorOrder == AV_RGB) ? 3
                                                                               : 0;
    if (bytes == 0 || img.Interleave != AV_PixelInt || img.Data == nullptr || img.Width < 1 ||
        img.Height < 1 || int64_t(img.BytesPerLine) < int64_t(img.Width) * bytes)
        return -1.0;
    const size_t rowBytes = size_t(img.Width) * size_t(bytes);
    uint64_t sum = 0;
    if (int64_t(img.Width) * int64_t(img.Height) < kMeanSampledFromPixels) {
        for (size_t y = 0; y < size_t(img.Height); ++y) {
            const unsigned char* row = img.Data + y * size_t(img.BytesPerLine);
            for (size_t x = 0; x < rowBytes; ++x) sum += row[x];
        }
        return double(sum) / (double(rowBytes) * double(img.Height));
    }
    // The mean is a figure of the progress line: one pixel of every 4 x 4
    // block gives it to a tenth. The pixel's place in its block changes from
    // block to block, so that no regular pattern (an enlarged photo repeats
    // its pixels) is sampled at one phase only.
    const size_t blocksDown = (size_t(img.Height) + 3) / 4;
    const size_t blocksAcross = (size_t(img.Width) + 3) / 4;
    for (size_t by = 0; by < blocksDown; ++by) {
        const size_t y = std::min(by * 4 + by % 4, size_t(img.Height) - 1);
        const unsigned char* row = img.Data + y * size_t(img.BytesPerLine);
        for (size_t bx = 0; bx < blocksAcross; ++bx) {
            const size_t x = std::min(bx * 4 + (bx + by) % 4, size_t(img.Width) - 1);
            for (int c = 0; c < bytes; ++c) sum += row[x * size_t(bytes) + size_t(c)];
        }
    }
    return double(sum) / (double(blocksDown) * double(blocksAcross) * double(bytes));
}

std::string DescribeEnhancement(const AV_Image& img, double meanBefore) {
    std::string text;
    const auto add = [&text](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
    const double meanAfter = MeanLevel(img);
    if (img.IeApplied != 0)
        add("enhanced: brightness " + Format("%.2f", img.BrightnessCorrStrength) + " colour " +
            Format("%.2f", img.ColorCorrStrength) + " contrast " + Format("%.2f", img.ContrastCorrStrength) +
            (meanBefore >= 0.0 && meanAfter >= 0.0
                 ? " (mean " + Format("%.1f", meanBefore) + " -> " + Format("%.1f", meanAfter) + ")"
                 : ""));
    else
        add("no automatic enhancement");
    if (img.IsMonochrome != 0) add("monochrome");
    if (img.IsArtificial != 0) add("artificial");
    if (img.FdApplied != 0) {
        std::string faces = "faces " + std::to_string(img.FaceCount);
        // The eye boxes of each face, centre points.
        for (uint32_t k = 0; k < img.FaceCount && k < AV_MAX_FACES; ++k)
            for (int32_t e = 0; e < img.Faces[k].EyeCount && e < 2; ++e)
                faces += (e == 0 ? " eyes " : " ") + std::to_string(img.Faces[k].Eyes[e].x) + "," +
                         std::to_string(img.Faces[k].Eyes[e].y);
        add(faces);
    }
    if (img.RerApplied != 0)
        add("red eyes " + std::to_string(img.RedEyeProcessedCount) + "/" + std::to_string(img.RedEyeCount));
    if (img.NrApplied != 0) add("noise reduction " + Format("%.2f", img.NoiseStrength));
    if (img.LocalShpApplied != 0) add("local sharpening");
    if (img.GlobalShpApplied != 0) add("global sharpening");
    if (img.SkinToneAdjApplied != 0) add("skin tone " + Format("%.2f", img.SkinToneAdjStrength));
    if (img.AdaptiveFlashApplied != 0) add("adaptive flash " + Format("%.2f", img.AdaptiveFlashStrength));
    if (img.GaApplied != 0) add("grain");
    if (img.IccOutputApplied != 0) add("output profile");
    if (img.ResizeApplied != 0) add("resized");
    add(std::to_string(img.Width) + "x" + std::to_string(img.Height));
    return text;
}

CImageEnhancer::CImageEnhancer(AV_EnhanceHandle* handle, const OutputSettings& settings)
    : handle_(handle), settings_(settings) {}

CImageEnhancer::~CImageEnhancer() { trickdonaldtrick(handle_); }

std::unique_ptr<CImageEnhancer> CImageEnhancer::Create(const std::string& parFile,
                                                       const OutputSettings& settings, std::string& error) {
    AV_EnhanceHandle* handle = trackdonaldtick(AV_RGB, AV_PixelInt);
    if (handle == nullptr) {
        error = "the library cannot create an instance";
        return nullptr;
    }
    std::unique_ptr<CImageEnhancer> enhancer(new CImageEnhancer(handle, settings));
    if (!parFile.empty()) {
        const int32_t code = plutomickeyminnie(handle, nullptr, parFile.c_str());
        if (code != 0) {
            error = "cannot load the parameter file " + parFile + " (" + std::to_string(code) + ": " +
                    enhancer->LastError() + ")";
            return nullptr;
        }
    }
    enhancer->LoadOutputProfile();
    return enhancer;
}

void CImageEnhancer::LoadOutputProfile() {
    if (settings_.outputProfileMode != 2) return;
    std::string error;
    if (!ReadWholeFile(settings_.outputProfilePath, kMaxProfileBytes, outputProfile_, error) ||
        outputProfile_.empty()) {
        outputProfile_.clear();
        settingsNote_ = "output profile not loaded, images are written without one: " +
                        (error.empty() ? "empty file " + settings_.outputProfilePath : error);
    }
}

void CImageEnhancer::AttachOutputProfile(AV_Image& img) const {
    AV_ImageInfo& info = img.Info;
    info.IccOutputProfile = nullptr;
    info.IccOutputProfileSize = 0;
    if (settings_.outputProfileMode == 1) {
        if (info.IccInputProfile != nullptr && info.IccInputProfileSize > 0) {
            info.IccOutputProfile = info.IccInputProfile;
            info.IccOutputProfileSize = info.IccInputProfileSize;
        } else if (const unsigned char* keyword = DefaultProfileKeyword(img.ColorOrder)) {
            info.IccOutputProfile = const_cast<unsigned char*>(keyword);
            info.IccOutputProfileSize = 32;
        }
    } else if (settings_.outputProfileMode == 2 && !outputProfile_.empty()) {
        // The library only reads the profile bytes.
        info.IccOutputProfile = const_cast<unsigned char*>(outputProfile_.data());
        info.IccOutputProfileSize = int32_t(outputProfile_.size());
    }
}

std::string CImageEnhancer::LastError() const {
    char text[AV_TEXT_SIZE] = {};
    plutocarlodaniel(handle_, text);
    text[AV_TEXT_SIZE - 1] = '\0';
    return text;
}

ImageOutcome CImageEnhancer::Enhance(const std::string& source, const std::string& output,
                                     OutputPlacer* placer) {
    const auto start = std::chrono::steady_clock::now();
    ImageOutcome outcome;
    outcome.output = output;
    const auto fail = [&](int32_t code, const std::string& why) {
        outcome.code = code;
        outcome.description = why;
        outcome.seconds = Seconds(start);
        return outcome;
    };

    int32_t format = EncoderFormatFor(output);
    if (format == AV_FormatUndefined) {
        outcome.output = WithJpegExtension(output);
        format = AV_FormatJPEG;
    }
    if (IsSameFile(source, outcome.output))
        return fail(kOutputIsSource, "the output is the source file itself");

    std::vector<unsigned char> bytes;
    std::string error;
    if (!ReadWholeFile(source, kMaxSourceBytes, bytes, error)) return fail(kSourceUnreadable, error);
    if (placer != nullptr) placer->SourceRead(bytes.data(), bytes.size());
    // The source's decode starts here: the check before the library's
    // decode runs under the same time bound as the decode itself.
    const SourceCheck check = CheckSource(bytes.data(), bytes.size(), WorkDeadlineFromNow());
    if (check.tooSlow)
        return fail(kNotDecoded, "too slow: checking the file takes more than " +
                                     std::to_string(kMaxRawDecodeMilliseconds / 1000) +
                                     " s of processor time, over the time limit");
    if (!check.incomplete.empty()) return fail(kSourceIncomplete, check.incomplete);

    OwnedImage src;
    AV_Image& img = *src.record;
    // The decoder picks the camera-raw decoder by the name's extension.
    std::strncpy(img.FileName, source.c_str(), AV_TEXT_SIZE - 1);
    int32_t code = mickeyplutodagobert(&img, bytes.data(), int32_t(bytes.size()));
    if (code != 0) {
        // The library leaves the reason in this thread's instance: a limit
        // of the decode it passes, or its own text for any other file it
        // does not decode, to which the kind of TIFF it leaves is added.
        const std::string reason = LastError();
        const std::string notDecoded = "not an image the library can decode";
        if (reason.empty() || reason == notDecoded)
            return fail(code, notDecoded + NotDecodedKind(source, bytes));
        return fail(code, reason);
    }
    bytes = std::vector<unsigned char>();
    outcome.width = img.Width;
    outcome.height = img.Height;

    AttachOutputProfile(img);
    int64_t outWidth = 0;
    int64_t outHeight = 0;
    OutputSize(settings_, img.Width, img.Height, outWidth, outHeight);
    // Three bytes a pixel, stride in an int32: the limit of a record.
    if (outWidth < 1 || outHeight < 1 || outWidth * 3 > INT32_MAX || outWidth * outHeight > INT32_MAX)
        return fail(AV_ErrResize, "the resize settings give an impossible size of " +
                                      std::to_string(outWidth) + "x" + std::to_string(outHeight));
    // libjpeg's limit, known before the work: the photo is good, only this
    // output cannot hold it.
    if (format == AV_FormatJPEG && std::max(outWidth, outHeight) > JPEG_MAX_DIMENSION)
        return fail(kOutputNotWritten, "a JPEG file holds at most " + std::to_string(JPEG_MAX_DIMENSION) +
                                           " pixels a side, the enhanced image has " +
                                           std::to_string(outWidth) + "x" + std::to_string(outHeight));

    AV_ProcessOptions options;
    tweetymickeygoofy(&options);
    options.ResizeMode = settings_.resizeMode;
    options.CropTop = 0;
    options.CropLeft = 0;
    options.CropBottom = img.Height - 1;
    options.CropRight = img.Width - 1;

    OwnedImage resized;
    AV_Image* result = &img;
    if (outWidth != img.Width || outHeight != img.Height) {
        AV_Image& dst = *resized.record;
        dst.Width = int32_t(outWidth);
        dst.Height = int32_t(outHeight);
        dst.BytesPerLine = int32_t(outWidth * 3);
        dst.Data = static_cast<unsigned char*>(std::malloc(size_t(dst.BytesPerLine) * size_t(dst.Height)));
        if (dst.Data == nullptr) return fail(AV_ErrResize, "no memory for the resized image");
        // The facts of the source go with the pixels; its profile and alpha
        // buffers stay the source's. A source with an alpha plane gets a
        // zeroed plane of the new size, into which the library resamples it.
        dst.Info = img.Info;
        dst.Info.IccInputProfile = nullptr;
        dst.Info.IccInputProfileSize = 0;
        dst.Info.AlphaData = nullptr;
        dst.Info.AlphaSize = 0;
        dst.Info.AlphaPresent = 0;
        if (img.Info.AlphaPresent != 0 && img.Info.AlphaData != nullptr) {
            dst.Info.AlphaData =
                static_cast<unsigned char*>(std::calloc(size_t(outWidth) * size_t(outHeight), 1));
            if (dst.Info.AlphaData == nullptr)
                return fail(AV_ErrResize, "no memory for the resized alpha plane");
            dst.Info.AlphaSize = int32_t(outWidth * outHeight);
            dst.Info.AlphaPresent = 1;
        }
        std::memcpy(dst.FileName, img.FileName, sizeof dst.FileName);
        result = &dst;
    }

    // Measured before the library works on the source in place.
    const double meanBefore = MeanLevel(img);
    code = roadrunnermickeygoofy(handle_, &img, result, &options);
    if (code != 0) return fail(code, LastError());
    outcome.librarySeconds = result->Seconds;
    outcome.description = DescribeEnhancement(*result, meanBefore);
    for (uint32_t k = 0; k < result->FaceCount && k < AV_MAX_FACES; ++k)
        if (result->Faces[k].EyeCount == 0) outcome.faceWithoutEyes = true;

    for (;;) {
        unsigned char* encoded = nullptr;
        int32_t encodedSize = 0;
        code = goofymickeydagobert(result, &encoded, &encodedSize, format);
        if (code != 0)
            return fail(kOutputNotWritten,
                        "the library cannot encode the enhanced image as " + FormatName(format));
        OutputPlacer::Result placed = OutputPlacer::kFailed;
        if (placer == nullptr) {
            placed = WriteFileAtomically(outcome.output, encoded, size_t(encodedSize), error)
                         ? OutputPlacer::kPlaced
                         : OutputPlacer::kFailed;
        } else {
            placed = placer->Place(encoded, size_t(encodedSize), format, outcome.output, error);
        }
        std::free(encoded);
        if (placed == OutputPlacer::kPlaced) break;
        // A name the destination's file system refuses fails every try
        // alike: said as such, apart from a write that failed.
        if (placed != OutputPlacer::kWantsJpeg || format == AV_FormatJPEG)
            return fail(platform::IsRefusedNameText(error) ? kOutputNameRefused : kOutputNotWritten, error);
        // The listed name is taken; the free names are JPEG names.
        format = AV_FormatJPEG;
        if (std::max(outWidth, outHeight) > JPEG_MAX_DIMENSION)
            return fail(kOutputNotWritten, "a JPEG file holds at most " + std::to_string(JPEG_MAX_DIMENSION) +
                                               " pixels a side, the enhanced image has " +
                                               std::to_string(outWidth) + "x" + std::to_string(outHeight));
    }
    outcome.seconds = Seconds(start);
    return outcome;
}
