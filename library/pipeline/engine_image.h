// AE_Image, the engine's image: the description of one image together with
// everything the analysis and the correction steps learn and decide about it.
//
// Two kinds exist. The instance's working image describes the caller's record
// without copying pixels (see CopyImageToEngine) and never owns its data.
// Work images are created by the engine (analysis copies, masks, red-eye
// windows); they allocate their pixels in the engine's planar layout - one
// plane per channel (three, or one for grey), each `height` lines of
// `bytesPerLine` bytes, bytesPerLine being the width rounded up to a multiple
// of 8 - and own them.
//
// Callers of the library read the results through the record's
// EngineImage pointer, so the members below keep their order and widths.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pipeline/red_eye_results.h"
#include "zarada_64.h"

// Absent value of the 16-bit EXIF facts and results (0x8000).
constexpr int16_t kAbsentInt16 = -32768;
// Absent value of the float EXIF facts.
constexpr float kAbsentFloat = -32768.0f;
// Largest pixel buffer an engine image allocates.
constexpr uint64_t kMaxEngineImageBytes = uint64_t{1} << 32;

constexpr int kMaxFaceRecords = 128;
constexpr int kEngineTextSize = 1024;

// The twelve EXIF facts of an image, as the public record carries them.
struct AE_ExifValues {
    int16_t Orientation = kAbsentInt16;
    int16_t Flash = kAbsentInt16;
    int16_t LightSource = kAbsentInt16;
    int16_t Sharpness = kAbsentInt16;
    int16_t Contrast = kAbsentInt16;
    int16_t Saturation = kAbsentInt16;
    int16_t ISOSpeedRatings = kAbsentInt16;
    float ShutterSpeedValue = kAbsentFloat;
    float ExposureTime = kAbsentFloat;
    float ApertureValue = kAbsentFloat;
    float FNumber = kAbsentFloat;
    float BrightnessValue = kAbsentFloat;
};

// A part box of a face (an eye): centre, size, confidence and the face angle.
struct AE_FacePart {
    int32_t centerX = 0;
    int32_t centerY = 0;
    int32_t width = 0;
    int32_t height = 0;
    double confidence = 0.0;
    int32_t angle = 0;
};

// One detected face. The detector writes position, size, score, quadrant and
// angle; the colour statistics the colour fields, the score's skin-tone
// weighting and the luminance; the landmark step the index, the eye boxes and
// the landmark array (three floats x, y, z per point), which the face step
// frees when it resets the record.
struct AE_FaceRecord {
    int32_t index = 0;
    int32_t centerX = 0;
    int32_t centerY = 0;
    int32_t width = 0;
    int32_t height = 0;       // 1.2 x the detector's square size
    double score = 0.0;       // reliability 0..1
    int32_t quadrant = 0;     // 0..3: angle near 0, 90, 180, 270 degrees; -1 after a reset
    double luminance = 0.0;   // relative luminance of the skin, linear light, 0..1
    int32_t angle = 0;        // in-plane rotation in whole degrees, (-180, 180]
    int32_t eyeBoxCount = 0;  // filled part boxes: 0 or 2
    AE_FacePart parts[8];
    double meanRed = 0.0;  // mean colour of the skin pixels, 0..255
    double meanGreen = 0.0;
    double meanBlue = 0.0;
    double deviationRed = 0.0;
    double deviationGreen = 0.0;
    double deviationBlue = 0.0;
    double secondMeanRed = 0.0;
    double secondMeanGreen = 0.0;
    double secondMeanBlue = 0.0;
    float* landmarks = nullptr;
    int32_t landmarkCount = 0;
};

struct AE_ZoneFeatures;

// Results of the analysis maps that follow the tone class and mean brightness,
// in their order. The map builder resets them at its start (the value after
// each field, or "kept" when it leaves the previous value); the classifiers
// and the result tables read them.
struct AE_AnalysisResults {
    double colorCorrStrength = 0.0;       // reset 0, set by the analysis driver
    double brightnessCorrStrength = 0.0;  // reset 0
    double contrastCorrStrength = 0.0;    // reset 0
    float skinToneAmount = 0.0f;          // reset 0; set when the skin-tone table pair was used
    float faceBrightening = 0.0f;         // reset 0; set when dark faces were brightened

    // Copies of the statistics of the map (per channel B, G, R; per component x, y, z).
    float bgrmeans[3] = {}, bgrsigmas[3] = {}, bgrmins[3] = {}, bgrmaxs[3] = {};  // 0
    float xyzmeans[3] = {}, xyzsigmas[3] = {}, xyzmins[3] = {}, xyzmaxs[3] = {};  // kept
    float satmean = 0.0f, satsigma = 0.0f, satmin = 0.0f, satmax = 0.0f;          // 0
    float greyCasts[3][12] = {};                                                  // 0
    int32_t sectmaxix = 0, sectmaxix2 = 0;                                        // 0
    float secthist[33] = {};                                                      // 0
    float BP[3] = {}, WP[3] = {};                                                 // 0
    float skin = 0.0f, sky = 0.0f, veg = 0.0f;                                    // 0, veg kept
    float snow = 0.0f, night = 0.0f, tungsten = 0.0f, strongtungsten = 0.0f;      // 0
    // Hue measures of the warm-cast gate: entropy (0), then kept: cross-entropy
    // and divergence against the first and against the second reference.
    float hueEntropy = 0.0f;
    float hueCrossEntropyA = 0.0f, hueDivergenceA = 0.0f;
    float hueCrossEntropyB = 0.0f, hueDivergenceB = 0.0f;
    float bandMinSat[3] = {};    // 0; grey bands 10..250, 20..230, 50..200
    float hueShares[4] = {};     // 0
    float hueClassShare = 0.0f;  // 0; four times the centre-weighted skin-hue score
    // Special case that shaped the second curve pass (0).
    uint8_t caseMonochrome = 0, caseTungsten = 0, caseCentreBrightSkin = 0, caseCentreDarkSkin = 0,
            caseBrightSkin = 0;
    uint8_t zclass8 = 100;                       // 100; the tone class as a byte
    float blackLevel = 0.0f, whiteLevel = 0.0f;  // 0
    uint8_t darkImage = 0;                       // 0
    int32_t rangeClass = 0;                      // 0
    uint8_t castGatePassed = 0;                  // 0
    float castProbability = 0.0f;                // warm-cast probability, 0 when the gate failed
    uint8_t cascadeFlag = 0;                     // 0; set by the classifier cascade
    float zclassdist[15] = {};                   // 1.0
    float zprob[15] = {};                        // 0
    float shadowfac = 0.0f, shadowfac_wght = 0.0f, zclassmean = 0.0f, z012balance = 0.0f;  // kept
    float glow = 0.0f;                              // 0; skin-tone correction amount
    const AE_ZoneFeatures* zoneFeatures = nullptr;  // null; kept on request
};

// Texts and results of colour management.
struct AE_CmsResults {
    char inputText[kEngineTextSize] = {};   // input profile description
    char outputText[kEngineTextSize] = {};  // output profile description
    char infoText[kEngineTextSize] = {};    // colour-management messages
    int32_t inputColorSpace = 0;            // colour order of the pixels before the sRGB transform
    int32_t setupResult = 0;                // result of the transform set-up
    int32_t inputApplied = 0;               // 1 when the input profile was applied
    int32_t outputApplied = 0;              // 1 when the output profile was applied
    int32_t cmsError = 0;                   // last Little CMS error code of the set-up, 0 = none
};

// Results of the noise-strength estimation in their order: its
// intermediate values (set to the value after each field at the start of
// every estimation), the probability and the strength for the noise
// reduction. The reset of the image touches only the probability (0.0).
struct AE_NoiseAnalysis {
    double meanLumaNoise = -1.0;
    double meanChromaNoise = -1.0;
    double chromaRatio = -1.0;
    int32_t usableBlocks = -1;
    int32_t gridBlocks = -1;
    double noiseEstimate = -1.0;
    double confidentNoiseEstimate = -1.0;  // the estimate when its weight is 1
    double estimateWeight = -1.0;
    double noiseProbability = 0.0;                  // -1.0; the final probability
    double initialProbability = -1.0;               // -1.0; the probability of the block statistics
    double sharpeningScale = 1.0;                   // 1.0; new sharpening factor / old one
    uint8_t classFlag = 0;                          // 0; tone class 0, 1 or 2
    uint8_t firstCheckFired = 0;                    // 0
    uint8_t secondCheckFired = 0;                   // 0
    int32_t ratioMedian = -1;                       // -1
    int32_t lumaPeak = -1;                          // -1
    uint8_t classRoute = 0;                         // not reset; 1 when the tone-class models decided
    double firstCheckReduction = 0.0;               // 0.0
    double secondCheckReduction = 0.0;              // 0.0
    double classPosterior[3] = {-1.0, -1.0, -1.0};  // -1.0; posteriors of the class models
    double effectiveStrength = 0.0;                 // not reset; strength the noise reduction applies
};

class AE_Image {
  public:
    // Empty image: colour order AV_RGB, no geometry, no pixels, EXIF absent.
    AE_Image() = default;
    // Work image of the given size in the engine's planar layout.
    AE_Image(uint64_t width, uint64_t height, int32_t colorOrder);
    // Work image with the size, colour order and EXIF facts of `source`
    // (null: an empty image with absent EXIF facts). The pixels are copied
    // when `source` is in the engine's planar layout (same bytes per line);
    // the buffer of any other source stays zero-filled.
    explicit AE_Image(const AE_Image* source);
    ~AE_Image();

    AE_Image(const AE_Image&) = delete;
    AE_Image& operator=(const AE_Image&) = delete;

    // Takes the twelve EXIF facts from `source`; without one they become absent.
    void CopyExif(const AE_Image* source);

    // Gives the image a zero-filled planar buffer for width x height pixels of
    // `colorOrder` (one plane for AV_Gray, three otherwise); an earlier buffer
    // the image owns is freed first, and the EXIF facts become absent.
    // An empty size keeps the geometry (bytesPerLine = width) without a buffer.
    // Returns 0, or AV_ErrDataMissing (-8) when the size overflows, exceeds
    // kMaxEngineImageBytes or cannot be allocated; the image is then empty.
    int32_t Allocate(uint64_t width, uint64_t height, int32_t colorOrder);

    // Frees the pixel buffer when the image owns it.
    void Release();

    // Sets every result and steering value to its value before an analysis;
    // geometry, pixels, colour order, interleave, profiles and alpha stay.
    void ResetAttributes();

    // Where the alpha byte of a colour order lies: 1 after the colour bytes
    // (orders 5, 6), 2 before them (orders 7, 8), 0 for orders without alpha.
    static int32_t AlphaPlacement(int32_t colorOrder);

    // 1. Steering values.
    int32_t automatic = 1;             // 0: the analysis uses analysisStrength
    int32_t colorOrder = AV_RGB;       // AV_ColorOrder
    int32_t status2 = 0;               // the analysis maps refuse to run while not 0
    int32_t interleave = AV_PixelInt;  // AV_Interleave
    float analysisStrength = 1.0f;
    float shadowCorrection = 0.0f;  // per-call option; above 0.001 asks for the colour-table step
    int32_t monochromeMode = 0;     // per-call option; above 0 asks for the colour-table step
    float monochromeToneB = 0.0f;
    float monochromeToneG = 0.0f;
    float monochromeToneR = 0.0f;
    int32_t correctionLevel = 255;  // read by the correction steps

    // 2. Geometry and pixels.
    uint64_t width = 0;
    uint64_t height = 0;
    uint64_t bytesPerLine = 0;  // distance between two lines of one plane
    uint8_t* data = nullptr;

    // 3. Name of the image (UTF-8).
    char fileName[kEngineTextSize] = {};

    // 4. EXIF block and the first analysis results.
    AE_ExifValues exif;
    int32_t infoReserved = 0;
    float sharpeningScale = kAbsentFloat;
    int16_t zclass = kAbsentInt16;  // tone class
    float meanBrightness = -1.0f;
    double sharpeningFactor = 1.0;

    // 5. Step bookkeeping.
    uint32_t doneMask = 0;
    uint16_t pendingSteps = 0;  // AV_PendingSteps
    int16_t artificial = kAbsentInt16;
    int16_t monochrome = kAbsentInt16;
    double monochromeMeasures[2] = {0.0, 0.0};  // not reset; read through the accessors below
    // The two measures of the monochrome analysis, by meaning: the artificial
    // score (drawing or graphic rather than photo) and the monochrome index.
    double ArtificialScore() const { return monochromeMeasures[0]; }
    double MonochromeIndex() const { return monochromeMeasures[1]; }
    void SetArtificialScore(double score) { monochromeMeasures[0] = score; }
    void SetMonochromeIndex(double index) { monochromeMeasures[1] = index; }
    int16_t monochromeForRedEye = kAbsentInt16;

    // 6. Analysis results.
    AE_AnalysisResults analysis;

    // 7. Faces and orientation.
    AE_FaceRecord faces[kMaxFaceRecords];
    uint32_t faceCount = 0;
    AE_RedEyeResultTable redEyeResults;  // of the last red-eye detection
    double orientationLikelihood[4] = {0.25, 0.25, 0.25, 0.25};
    double faceRedEyeValue = -1.0;  // read by face and red-eye code
    // Score-weighted means of the faces' mean red, green and blue (0..255);
    // -1.0 each while no face statistics exist.
    double faceMeanColor[3] = {-1.0, -1.0, -1.0};

    // 8. Work area of one correction step.
    uint8_t stepArea[16] = {};

    // 9. Colour management.
    AE_CmsResults cms;

    // 10. Noise analysis.
    AE_NoiseAnalysis noise;

    // 11. Geometry set-up results (the resize record).
    double resizeFactorX = -1.0;
    double resizeFactorY = -1.0;
    int32_t resized = 0;  // 1 when the source is cropped
    double inputMegapixels = -1.0;
    int32_t resizeMode = 0;
    int32_t cropTop = 0;  // inclusive crop rectangle of the source
    int32_t cropLeft = 0;
    int32_t cropBottom = 0;
    int32_t cropRight = 0;
    int32_t resizeRole = 0;  // 0 source, 1 destination

    // 12. Profiles and alpha (borrowed from the caller's record).
    unsigned char* iccInputProfile = nullptr;
    int32_t iccInputProfileSize = 0;
    unsigned char* iccOutputProfile = nullptr;
    int32_t iccOutputProfileSize = 0;
    unsigned char* alphaData = nullptr;
    int32_t alphaMode = 0;  // 0 none, 1 inside the pixels, 2 separate plane

    // 13. Resolution and source.
    int32_t resolutionUnit = kAbsentInt16;
    float resolutionX = -1.0f;
    float resolutionY = -1.0f;
    int32_t dataSize = 0;    // bytes of the pixel data
    int32_t fileFormat = 0;  // AV_FileFormat

    // 14. Work-buffer references (the residual buffer of colour management).
    uint8_t* workLine = nullptr;
    void* workAllocation = nullptr;
    int32_t workSize = 0;
    int32_t workBytesPerLine = 0;
    int32_t workColorOrder = AV_RGB;

    // 15. 1 when this image allocated its pixel buffer and must free it.
    uint8_t ownsData = 0;
};
