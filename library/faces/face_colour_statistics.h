// Skin colour statistics of a face: which of its landmark pixels look like
// skin, their mean colour and spread, the skin-tone factor that lowers the
// score of faces far from skin colour, and the face's relative luminance,
// from which the enhancement brightens dark faces.
#pragma once

#include <cstdint>

#include <opencv2/core.hpp>

class AE_Image;
struct AE_FaceRecord;

// True when the pixel (r, g, b) lies in the skin zone: medium brightness, a
// hue between red and yellow and a saturation within an ellipse around the
// typical skin colour.
bool IsSkinPixel(float r, float g, float b);

// Luminance of a face whose skin was not measured (no landmarks, or no
// landmark pixel looked like skin): such a face has no skin colour and
// takes no part in the mean face colour or the brightening of dark faces.
constexpr double kUnmeasuredLuminance = -1.0;

// True when the face's skin colour and luminance were measured.
bool FaceSkinMeasured(const AE_FaceRecord& record);

// Fills the colour fields of `record` from the pixels of the aligned face
// `face` (red, green, blue) under the landmark points (`values`: x, y, z per
// point, `valueCount` values; x and y scaled by sx and sy give the pixel),
// counting skin pixels only unless the image was classified monochrome,
// then applies WeightFaceBySkinTone. Without a single such pixel the means
// are 0 and the luminance kUnmeasuredLuminance.
void ComputeFaceColourStatistics(const AE_Image& image, AE_FaceRecord& record, const float* values,
                                 int32_t valueCount, float sx, float sy, const cv::Mat& face);

// Multiplies the record's score by the skin-tone factor of its mean colour
// (1 near skin tone, falling to 0 away from it; 1 for monochrome images)
// and writes its relative luminance.
void WeightFaceBySkinTone(const AE_Image& image, AE_FaceRecord& record);

// The skin-tone factor of a mean colour (the monochrome index decides
// whether it applies).
double SkinToneFactor(double meanRed, double meanGreen, double meanBlue);

// Relative luminance (linear light, 0..1) of an sRGB colour of 0..255 values.
double RelativeLuminance(double red, double green, double blue);
