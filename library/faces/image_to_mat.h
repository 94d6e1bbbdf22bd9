// The engine image as the three-channel 8-bit red, green, blue matrix the
// face stages work on, with the alpha channel of the four-byte orders.
#pragma once

#include <cstdint>

#include <opencv2/core.hpp>

class AE_Image;

// Fills `color` (height x width, CV_8UC3, red, green, blue) from the image
// and, for the four colour orders with an alpha byte, `alpha` (CV_8UC1).
// Pixel-interleaved R, G, B pixels are shared, not copied; line- and
// plane-interleaved pixels are gathered into a matrix of its own. The image
// and its pixel buffer are never changed. CMYK images (for which no colour
// picture is defined) and images without pixels leave `color` empty; `alpha`
// is left as given for orders without alpha. Returns 0.
int32_t ConvertImageToMat(const AE_Image& image, cv::Mat& color, cv::Mat& alpha);

// The per-order part: `source` holds pixel-interleaved samples in the byte
// order `colorOrder`; `color` receives red, green, blue.
void ConvertMatByOrder(const cv::Mat& source, cv::Mat& color, cv::Mat& alpha, int32_t colorOrder);
