/*
 * Copies a horizontal or vertical run of pixels into B, G, R triples by choosing three strides
 * from the interleave: pixelStep to the next pixel in a row, rowStep to the next row, and
 * sampleStep to the next colour sample of the same pixel. The colour order then picks which sample
 * lands in each output byte.
 */
#include "redeye/read_image_line.h"

#include "pipeline/engine_image.h"
#include "redeye/red_eye_removal.h"

int ReadImageLine(const CAE_RedEyeRemoval& rer, const AE_Image& image, uint8_t* buffer, int32_t row,
                  int32_t column, int32_t count, int32_t vertical, int32_t alphaPosition) {
    const int64_t bpl = static_cast<int64_t>(image.bytesPerLine);
    int64_t pixelStep, rowStep, sampleStep;
    const uint8_t* origin = image.data;
    if (rer.interleave == AV_LineInt) {
        // Line interleave stores each row's three channels as consecutive lines, so one image row
        // spans 3 lines.
        pixelStep = 1, rowStep = 3 * bpl, sampleStep = bpl;
    } else if (rer.interleave == AV_PlaneInt) {
        // Plane interleave keeps whole channels apart, each one image height of lines long.
        pixelStep = 1, rowStep = bpl, sampleStep = bpl * static_cast<int64_t>(image.height);
    } else {
        // For example, without alpha column 5 starts at byte 15; alpha after the colours only
        // widens the step to 4.
        pixelStep = alphaPosition != 0 ? 4 : 3, rowStep = bpl, sampleStep = 1;
        if (alphaPosition == 2) origin += 1;  // alpha byte first
    }
    // Channel 0 is blue for the B, G, R order and red for R, G, B.
    const int64_t first = rer.colourOrder == 1 ? 2 * sampleStep : 0;
    const int64_t third = rer.colourOrder == 1 ? 0 : 2 * sampleStep;
    const int64_t step = vertical != 0 ? rowStep : pixelStep;
    const uint8_t* p = origin + int64_t{row} * rowStep + int64_t{column} * pixelStep;
    for (int32_t k = 0; k < count; ++k, p += step, buffer += 3) {
        buffer[0] = p[first];
        buffer[1] = p[sampleStep];
        buffer[2] = p[third];
    }
    return 0;
}
