// The image classification that runs before the corrections are chosen:
// whether an image is artificial (a drawing or graphic rather than a photo),
// whether it is monochrome, and whether a monochrome image's red-eye skip is
// lifted because its EXIF data says the flash did not fire.
//
// The detector keeps only scratch state between images: every DetectMonochrome
// call clears its state bytes and rebuilds what it needs; the allocated blocks
// are reused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class AE_Image;

class CAE_PreStep {
  public:
    static constexpr int kLevels = 766;  // sums of three bytes: 0..765
    static constexpr int kAreas = 6;     // sums of R, G, B and of their squares per level

    CAE_PreStep();
    ~CAE_PreStep();
    CAE_PreStep(const CAE_PreStep&) = delete;
    CAE_PreStep& operator=(const CAE_PreStep&) = delete;

    // Score in [0, 1] of the current image: uniformity of a border band,
    // jumps between neighbouring row and column means, spread of the level
    // histogram.
    double ArtificialScore();
    // Index in [0, 1] of the current image, high when the three channels
    // hardly differ at any level; sampled in up to 50 row passes.
    double MonochromeIndex();
    // The index of the level accumulators holding n samples.
    double EvaluateMonochrome(uint32_t n);
    // Fills the border histograms over a band of `fraction` x (width +
    // height) / 2; returns the opaque band pixels of an image with alpha,
    // else 0.
    uint32_t BorderHistogram(double fraction, bool levelsOnly);
    // Fills the image histograms over all (or only the opaque) pixels.
    void ImageHistogram(bool levelsOnly);
    // Mean R, G and B of every row and every column.
    void RowColumnProfiles();
    // Peak share of the image level histogram; writes the spread term.
    double LevelSpread(double& spread);
    // Channel c (0 R, 1 G, 2 B) of pixel (x, y) of `img`, or of the current
    // image when img is null.
    uint8_t GetChannel(uint64_t x, uint64_t y, int c, const AE_Image* img = nullptr) const;
    // Lifts the red-eye skip of an image whose flash did not fire.
    void FlashCheck(AE_Image& img) const;

    // Recolours the four fixed cells of this library's test chart when `img`
    // is that chart (marker and probe colours match); any other image stays
    // unchanged.  Uses no state of the detector.
    void Process(AE_Image& img) const;

    // Classification of `img` (see DetectMonochrome).
    int32_t Classify(AE_Image& img);

    AE_Image* image = nullptr;  // image being classified (not owned)
    int32_t rgbaType = 0;       // 0 no alpha byte, 1 alpha byte last, 2 alpha byte first

    uint32_t imageLevels[kLevels] = {};
    int32_t imageChannels[3][256] = {};
    uint32_t imageSamples = 0;
    uint32_t borderLevels[kLevels] = {};
    int32_t borderChannels[3][256] = {};
    uint32_t borderPixels = 0;

    // Row and column means per channel (R, G, B), rows or columns long.
    std::vector<double> rowProfiles[3];
    std::vector<double> columnProfiles[3];
    std::vector<uint32_t> columnSums;
    bool profilesValid = false;  // false when the blocks could not be grown

    uint8_t imageHistogramState = 0;   // 0 none, 1 levels, 2 levels and channels
    uint8_t borderHistogramState = 0;  // 1 levels, 2 levels and channels
    uint8_t profilesState = 0;         // 1 when the profiles are built

    double artificialThreshold = 0.5;  // 0 disables the test
    double monochromeThreshold = 0.5;  // 0 disables the test
    double flashCheckThreshold = 0.5;  // 0 disables the test
    double borderFraction = 0.04;

    // Level accumulators (six areas of kLevels) and counts; empty when they
    // could not be allocated, which makes every monochrome index 0.
    std::vector<double> levelSums;
    double* areas[kAreas] = {};
    std::vector<uint32_t> levelCounts;

  private:
    // Pointers to the R, G, B and alpha bytes of row y and the distance
    // between two pixels; alpha is null when the image has none.
    struct RowAccess {
        const uint8_t* c[3];
        const uint8_t* alpha;
        uint64_t step;
        uint64_t alphaStep;
    };
    RowAccess Row(uint64_t y) const;
    static RowAccess RowOf(const AE_Image& img, uint64_t y);
    bool HasAlpha() const;
};

// Classifies the working image W: artificial flag and score, first
// monochrome flag and index, and the second monochrome flag that skips
// red-eye correction. -1 for a null detector or image or an image without
// width or height, else 0. The destination image is not used.
int32_t DetectMonochrome(CAE_PreStep* detector, AE_Image* working, AE_Image* destination);
