// Local sharpening: a 3x3 unsharp mask on the brightness of every inner
// pixel, table-driven. The 3x3 channel means pick what happens to a pixel:
// very dark ones become their means (smoothing), dark ones stay, the others
// move all three channels by the sharpening table of their colour region, so
// the hue is kept.
//
// Every result depends on the input values of the 3x3 neighbourhood only, so
// the inner lines are cut into bands that run in parallel under OpenCV's
// thread setting. Each band keeps copies of the input lines it still needs,
// and the lines just outside a band are copied before any band writes; the
// result is the same byte for byte whatever the number of bands.
#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <cstring>
#include <vector>

#include "analysis/local_sharpening_kernels.h"
#include "analysis/sharpening.h"
#include "pipeline/engine_image.h"
#include "pipeline/image_view.h"
#include "pipeline/step_masks.h"

namespace {

constexpr int kMinSide = 480;

// Where the three colour samples of one image row lie.
struct RowAccess {
    ImageView view;
    int32_t firstChannel;  // byte of the first colour sample in a pixel (1 when alpha comes first)
    KernelPath path;       // form of the pixel row copies

    // Three- or four-byte pixels, whose colour bytes the kernels read and
    // write in place.
    bool PixelRow() const { return view.Step() == 3 || view.Step() == 4; }
    uint8_t* Sample(int64_t y, int n) const {
        return view.interleave == AV_PixelInt ? view.Row(y, firstChannel + n) : view.Row(y, n);
    }
    void Read(int64_t y, uint8_t* const lines[3], int32_t w) const {
        const int32_t step = view.Step();
        if (PixelRow()) return SplitPixelRow(Sample(y, 0), step, lines, w, path);
        for (int n = 0; n < 3; ++n) {
            const uint8_t* in = Sample(y, n);
            if (step == 1) {
                std::memcpy(lines[n], in, size_t(w));
            } else {
                for (int32_t x = 0; x < w; ++x) lines[n][x] = in[x * step];
            }
        }
    }
    // Writes columns 1 .. w - 2 only, of rows other than PixelRow() ones
    // (those get their results straight from the kernel).
    void WriteInner(int64_t y, const uint8_t* const lines[3], int32_t w) const {
        const int32_t step = view.Step();
        for (int n = 0; n < 3; ++n) {
            uint8_t* out = Sample(y, n);
            if (step == 1) {
                std::memcpy(out + 1, lines[n] + 1, size_t(w - 2));
            } else {
                for (int32_t x = 1; x < w - 1; ++x) out[x * step] = lines[n][x];
            }
        }
    }
};

// Scratch of one band: input copies of three lines, the copies of the two
// lines just outside the band, the output line and the column sums.
constexpr int kBandByteLines = 3 * 6;
constexpr int kBandSumLines = 3;

struct Band {
    int64_t first = 0;  // first output line
    int64_t end = 0;    // one past the last output line
    uint8_t* ring[3][3] = {};
    uint8_t* outside[2][3] = {};  // line first - 1 and line end
    uint8_t* out[3] = {};
    uint16_t* sums[3] = {};
};

void RunBand(const LocalSharpeningKernel& k, const RowAccess& rows, Band& b, int32_t w, KernelPath path) {
    uint8_t* const* above = b.outside[0];
    uint8_t* const* line = b.ring[0];
    rows.Read(b.first, b.ring[0], w);
    int slot = 0;
    for (int64_t y = b.first; y < b.end; ++y) {
        uint8_t* const* below = b.outside[1];
        if (y + 1 < b.end) {
            uint8_t* const* next = b.ring[(slot + 1) % 3];
            rows.Read(y + 1, next, w);
            below = next;
        }
        if (rows.PixelRow()) {
            // The band's input lines are copies, so the results go straight
            // into the image row.
            SharpenLocalPixels(k, above, line, below, b.sums, b.out, rows.Sample(y, 0), rows.view.Step(), w,
                               path);
        } else {
            for (int n = 0; n < 3; ++n) b.out[n][0] = line[n][0], b.out[n][w - 1] = line[n][w - 1];
            SharpenLocalLine(k, above, line, below, b.sums, b.out, w, path);
            rows.WriteInner(y, b.out, w);
        }
        above = line;
        slot = (slot + 1) % 3;
        line = b.ring[slot];
    }
}

}  // namespace

int CAE_Sharpening::ProcessLocal(AE_Image& img, KernelPath path) {
    double strength = img.sharpeningFactor;
    if (img.exif.Sharpness > 0) strength *= 0.5;
    if (!((img.width >= kMinSide && img.height >= kMinSide) || (img.doneMask & kDoneResized) != 0))
        strength = 0.0;
    img.sharpeningFactor = strength;
    if (!(strength >= 0.001)) {
        img.pendingSteps = static_cast<uint16_t>(img.pendingSteps & ~kPendingLocalSharpening);
        return 0;
    }
    BuildTables(static_cast<float>(strength));

    LocalSharpeningKernel k;
    k.tables = Table(0);
    for (int z = 0; z < 3; ++z) {
        k.masks[z] = masks[z];
        k.windowLow[z] = static_cast<int32_t>(zones[z].brightnessMin * 765.0f);
        k.windowHigh[z] = static_cast<int32_t>(zones[z].brightnessMax * 765.0f);
    }
    k.t1 = 3 * darkLimit;
    k.t2 = 3 * sharpenLimit;
    if (effectiveStrength > 0.5f) {
        k.t1 = static_cast<int32_t>(k.t1 * 2.0f * (1.0f - effectiveStrength));
        k.t2 = static_cast<int32_t>(k.t2 * 2.0f * (1.0f - effectiveStrength));
    }
    if (effectiveStrength < 0.0001f) k.t1 = -1;
    k.division = divisionTable;
    if (LocalKernelUsesWide(path)) {
        // The vector form reads the masks as one byte table.
        if (!zoneBits_) zoneBits_ = MakeAlignedArray<uint8_t>(kZoneBitEntries + kLocalKernelReadSlack);
        if (zoneBits_) {
            // Rebuilt only when the masks differ from those it was built from.
            if (!zoneBitsValid_ || std::memcmp(zoneBitMasks_, masks, sizeof masks) != 0) {
                const uint32_t* const m[3] = {masks[0], masks[1], masks[2]};
                BuildZoneBits(m, zoneBits_.get());
                std::memcpy(zoneBitMasks_, masks, sizeof masks);
                zoneBitsValid_ = true;
            }
            k.zoneBits = zoneBits_.get();
        }
    }

    const int placement = AE_Image::AlphaPlacement(img.colorOrder);
    const bool threeChannels = img.colorOrder != AV_Gray && img.colorOrder != AV_CMYK &&
                               !(img.interleave != AV_PixelInt && placement != 0);
    int result = 0;
    // Grey and four-channel images have no brightness of three channels to
    // sharpen; they stay as they are.
    if (threeChannels && img.data != nullptr && img.width >= 3 && img.height >= 3 &&
        img.width <= uint64_t(INT32_MAX - 16)) {
        const int32_t w = static_cast<int32_t>(img.width);
        const int64_t inner = static_cast<int64_t>(img.height) - 2;
        const int64_t bands = std::max<int64_t>(1, std::min<int64_t>(cv::getNumThreads(), inner / 16));
        const size_t stride = size_t(RoundUpTo16(w));
        const size_t bandBytes = stride * (kBandByteLines + 2 * kBandSumLines);
        AlignedArray<uint8_t> block = MakeAlignedArray<uint8_t>(bandBytes * size_t(bands));
        if (!block) {
            result = -1;
        } else {
            const RowAccess rows{PixelsOf(img), placement == 2 ? 1 : 0, path};
            std::vector<Band> parts(static_cast<size_t>(bands));
            for (int64_t i = 0; i < bands; ++i) {
                Band& b = parts[size_t(i)];
                b.first = 1 + inner * i / bands;
                b.end = 1 + inner * (i + 1) / bands;
                uint8_t* p = block.get() + bandBytes * size_t(i);
                auto take = [&]() {
                    uint8_t* line = p;
                    p += stride;
                    return line;
                };
                for (auto& set : b.ring)
                    for (auto& l : set) l = take();
                for (auto& set : b.outside)
                    for (auto& l : set) l = take();
                for (auto& l : b.out) l = take();
                for (auto& s : b.sums) {
                    s = reinterpret_cast<uint16_t*>(p);
                    p += 2 * stride;
                }
                // The lines next to the band, before any band writes.
                rows.Read(b.first - 1, b.outside[0], w);
                rows.Read(b.end, b.outside[1], w);
            }
            cv::parallel_for_(cv::Range(0, static_cast<int>(bands)), [&](const cv::Range& range) {
                for (int i = range.start; i < range.end; ++i) RunBand(k, rows, parts[size_t(i)], w, path);
            });
        }
    }
    img.doneMask |= kDoneLocalSharpening;
    img.pendingSteps = static_cast<uint16_t>(img.pendingSteps & ~kPendingLocalSharpening);
    return result;
}
