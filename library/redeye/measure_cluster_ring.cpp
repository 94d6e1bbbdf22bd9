/*
 * Grows the cluster from its seed, keeps that component in clusterPlane and dilates a copy twice.
 * The pixels where the two planes differ form the band, whose mean colour, brightness and class-4
 * share are written to the work record.
 */
#include "redeye/measure_cluster_ring.h"

#include <limits>

#include "redeye/grow_red_region.h"
#include "redeye/plane_morphology.h"
#include "redeye/red_eye_removal.h"
#include "redeye/window_colour.h"

void MeasureClusterRing(CAE_RedEyeRemoval& rer) {
    AE_RedEyeCandidate& w = rer.work;
    AE_BitPlane& cluster = rer.clusterPlane;
    AE_BitPlane grown;  // released on every way out
    AllocBitPlaneOrThrow(grown, cluster.width, cluster.height);

    const int32_t seedRow = int32_t{w.seedRow} - rer.windowRow;
    // The seed is in image coordinates; e.g. word 3, bit 4 and windowCol 90 give window column 96
    // + 4 - 90 = 10.
    const int32_t seedCol = 32 * int32_t{w.seedWord} + int32_t{w.seedBit} - rer.windowCol;
    GrowRedRegion(rer.labeling, cluster, grown, seedRow, seedCol);
    CopyBitPlane(grown, cluster);
    DilatePlane(rer.labeling, grown);
    DilatePlane(rer.labeling, grown);

    const AE_Image& win = rer.winColour;
    const ColourClassBounds class4 = WindowColourClass(rer, 4);
    int64_t n = 0, sumB = 0, sumG = 0, sumR = 0, nClass4 = 0;
    for (int32_t r = 0; r < cluster.height; ++r) {
        const uint8_t* px = win.data + static_cast<size_t>(r) * win.bytesPerLine;
        // winColour is read as 3 bytes per pixel in B, G, R order.
        for (int32_t c = 0; c < cluster.width; ++c, px += 3) {
            if (cluster.Get(r, c) == grown.Get(r, c)) continue;
            ++n;
            sumB += px[0], sumG += px[1], sumR += px[2];
            if (InWindowColourClass(rer, class4, MeasureWindowColour(px))) ++nClass4;
        }
    }
    if (n == 0) {
        w.bandX = w.bandY = w.bandBrightness = std::numeric_limits<float>::quiet_NaN();
        return;
    }
    const float fn = static_cast<float>(n);
    const float mB = static_cast<float>(sumB) / fn, mG = static_cast<float>(sumG) / fn,
                mR = static_cast<float>(sumR) / fn;
    // Mean B 50, G 40, R 120 give bandX = 0.866 x (-80) = -69.28, bandY = 50 - 80 = -30 and
    // brightness 70.
    w.bandX = 0.866f * (mG - mR);
    w.bandY = mB - 0.5f * (mG + mR);
    w.bandBrightness = (mB + mG + mR) / 3.0f;
    if (nClass4 != 0) w.bandClass4Fraction = static_cast<float>(nClass4) / fn;
}
