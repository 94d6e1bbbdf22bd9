// Small stateless operations of the analysis on engine images and integer
// histograms: linear-light and HSV conversion of a three-plane colour map,
// the centre-weighted mean of a one-plane membership map, and the median and
// first significant peak of a histogram.
//
// Images are engine images (AE_Image) in the planar layout: plane p, line y
// at data + (p x height + y) x bytesPerLine. No operation changes the
// geometry of its arguments.
#pragma once

#include <cstdint>

class AE_Image;

// Every byte of the three planes of `source` through the 8-bit sRGB
// linearisation table into `destination` (same width and height). Returns
// false, writing nothing, when the images are missing or differ in size.
bool LinearizeSrgb8(const AE_Image* source, AE_Image* destination);

// Source planes red, green, blue to destination planes hue, saturation and
// value, each a byte (hue 0..255 for 0..360 degrees). Returns false, writing
// nothing, when the images are missing or differ in size.
bool ConvertRgbToHsv(const AE_Image* source, AE_Image* destination);

// Mean of a one-plane map weighted towards its centre, scaled to 0..1 and
// clamped there: -1.0 for a missing map, 0.0 when a side is at most 2.
float CentreWeightedMean(const AE_Image* map);

// First bin whose running sum exceeds half the total (integer halving);
// -1 for count < 1 or when no bin does.
int FindHistogramMedian(const int32_t* bins, int count);

// First strict local maximum in bins max(first, 1) .. min(count - 1, last) - 1
// above share x total; -1 when that range is empty, 0 when it holds one bin
// or has no such peak.
int FindHistogramPeak(const int32_t* bins, int count, int first, int last, double share);
