// Enhances one image file into another through the library's exports:
// read, decode, enhance (resized when the settings ask for it), encode in
// the format of the output's extension and write atomically.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "output_settings.h"
#include "zarada_64.h"

struct ImageOutcome {
    // 0 enhanced; a library code when the image could not be enhanced; one of
    // the enhancer's own codes (enhancer_codes.h) when the source must stay.
    int32_t code = 0;
    // Where the enhanced image went: the output of the list, or the same name
    // with ".jpg" when the library has no encoder for its extension.
    std::string output;
    // What the library did, or why nothing was written.
    std::string description;
    int32_t width = 0, height = 0;  // of the decoded source; 0 when not decoded
    double seconds = 0.0;           // the whole file-to-file time
    double librarySeconds = 0.0;    // the enhancement alone, as the library measured it
    // A face was found whose eyes the library could not place: its facial
    // landmark network could not be loaded, so no red eye was searched there.
    bool faceWithoutEyes = false;
};

// Gives an enhanced image's encoded bytes their output name, when the name
// is decided only as the file is written (enhancer_run.cpp).
class OutputPlacer {
  public:
    enum Result { kPlaced, kWantsJpeg, kFailed };
    virtual ~OutputPlacer() = default;
    // Writes the bytes, encoded in `format`, under the name they get, which
    // goes to `path`. kWantsJpeg when every name left for them is a JPEG
    // name (the caller encodes as JPEG and calls again); kFailed with the
    // reason in `error`.
    virtual Result Place(const void* data, size_t size, int32_t format, std::string& path,
                         std::string& error) = 0;
    // The source's bytes as read, before anything is placed.
    virtual void SourceRead(const void* /*data*/, size_t /*size*/) {}
};

class CImageEnhancer {
  public:
    ~CImageEnhancer();
    CImageEnhancer(const CImageEnhancer&) = delete;
    CImageEnhancer& operator=(const CImageEnhancer&) = delete;

    // An instance with the parameters of parFile (empty: the library's
    // defaults) and the output settings. Null with the reason in `error`
    // when the instance cannot be made or the parameter file not loaded.
    static std::unique_ptr<CImageEnhancer> Create(const std::string& parFile, const OutputSettings& settings,
                                                  std::string& error);

    // A note on the settings for the run's log (an output profile that
    // could not be read); empty when there is none.
    const std::string& SettingsNote() const { return settingsNote_; }

    // Enhances source into output (its format by the output's extension,
    // JPEG under the ".jpg" name when the library has no encoder for it).
    // With a placer the output's name is the placer's choice; without one
    // the output is written atomically under its name.
    ImageOutcome Enhance(const std::string& source, const std::string& output,
                         OutputPlacer* placer = nullptr);

  private:
    CImageEnhancer(AV_EnhanceHandle* handle, const OutputSettings& settings);
    void LoadOutputProfile();
    void AttachOutputProfile(AV_Image& image) const;
    std::string LastError() const;

    AV_EnhanceHandle* handle_;
    OutputSettings settings_;
    std::vector<unsigned char> outputProfile_;  // of mode 2
    std::string settingsNote_;
};

// The file format of the library's encoder for an output path's extension
// (case does not matter): AV_FormatJPEG, AV_FormatTIFF, AV_FormatPNG, or
// AV_FormatUndefined when the library cannot write it.
int32_t EncoderFormatFor(const std::string& path);

// Mean of the colour bytes of a pixel-interleaved AV_BGR, AV_RGB or AV_Gray
// record (padding at line ends left out): the mean level of its three
// channels. Records of kMeanSampledFromPixels pixels or more are measured on
// one pixel of every 4 x 4 block (within a twentieth of the full mean on
// photos); smaller ones on every pixel. -1 for any other layout or an
// empty record.
constexpr int64_t kMeanSampledFromPixels = int64_t(1) << 20;
double MeanLevel(const AV_Image& image);

// "What the library did" for one enhanced record: steps applied with their
// strengths, beside them the measured change of the mean level when
// `meanBefore` (the source's MeanLevel) and the record's mean are both
// known, classification and size.
std::string DescribeEnhancement(const AV_Image& image, double meanBefore = -1.0);
