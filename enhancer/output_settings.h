// The settings of a parameter file that the library leaves to its caller:
// resizing ([Resize]) and the output profile ([ICCProfiles]). They are read
// with the parameter file's defaults and limits.
#pragma once

#include <cstdint>
#include <string>

struct OutputSettings {
    int32_t resizeOn = 0;           // 0 or 1
    int32_t resizeFacDetMode = 0;   // 0 factor, 1 smaller side, 2 width, 3 height
    int32_t resizePixSize = 1024;   // target pixels for modes 1 to 3, at least 1
    double resizeFactor = 1.0;      // mode 0
    int32_t resizeMode = 0;         // resampling method 0..4
    int32_t outputProfileMode = 0;  // 0 none, 1 the input profile, 2 the file below
    std::string outputProfilePath;  // UTF-8
};

// Fills the settings from the parameter file; false (settings untouched)
// when it cannot be read.
bool ReadOutputSettings(const std::string& parFile, OutputSettings& settings);

// Size of the enhanced image for a width x height source: the source size
// when resizing is off, else the factor (given, or from the pixel size of
// the chosen side; 1 when a side is 1 pixel or less) times each side,
// rounded with +0.49. May be 0 or negative for a factor that is not
// positive: the caller refuses such a size.
void OutputSize(const OutputSettings& settings, int32_t width, int32_t height, int64_t& outWidth,
                int64_t& outHeight);
