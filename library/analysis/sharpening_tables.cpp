/*
 * Builds the lookup data for sharpening. A fixed-point detail curve is scaled by strength into
 * bytes. Four 256 x 256 tables come from parameter records and derived strengths. Division and
 * clamp tables, a Gaussian kernel summing to 256 and one aligned block split into line buffers
 * complete the set. ScaleDetailCurve keeps an integer key, so repeating a strength costs nothing.
 * SetLineBuffers likewise reallocates only when the padded width or line count changes.
 */
#include "analysis/sharpening_tables.h"

#include <cmath>
#include <cstdlib>

// Fields follow the struct order: the two gains, the ramp start and end, the away triple, then the
// towards triple.
const SharpeningTableParams kDefaultSharpeningParams[kSharpeningTableCount] = {
    {2.5f, 3.0f, 12, 40, 1, 18, 22, 1, 16, 20},
    {0.75f, 1.0f, 12, 40, 1, 16, 20, 1, 16, 20},
    {1.0f, 1.0f, 12, 40, 1, 18, 22, 1, 16, 20},
    {2.0f, 2.0f, 12, 40, 1, 18, 22, 1, 16, 20},
};

namespace {

double Smoothstep(double t) { return t * t * (3.0 - 2.0 * t); }
double Decay(double u) { return std::exp(-5.0 * u) * u * u; }

}  // namespace

// Smoothstep(d x 0.05) reaches 1 at d = 20. For d = 10 it gives 0.5 x 491 + 0.499 = 245.999,
// stored as 245.
void BuildDetailCurve(int16_t curve[256]) {
    // Small details rise smoothly to the peak at |d| = 20; larger ones decay,
    // so that strong edges are not sharpened into halos.  Darkening details
    // get the larger factors.
    curve[128] = 0;
    for (int d = 1; d <= 127; ++d) {
        double v;
        if (d < 20)
            v = Smoothstep(d * 0.05) * 491.0 + 0.499;
        else if (d == 20)
            v = 491.0;
        else
            v = Decay((d - 20) / 58.59375 + 0.4) * 22674.79735 + 0.499;
        // The added 0.499, and -0.499 on the negative side, makes the truncating cast round almost
        // to nearest.
        curve[128 + d] = static_cast<int16_t>(v);
    }
    for (int d = 1; d <= 128; ++d) {
        double v;
        if (d <= 20)
            v = Smoothstep(d * 0.05) * -819.0 - 0.499;
        else
            v = Decay((d - 20) / 58.59375 + 0.4) * -37822.11615 - 0.499;
        curve[128 - d] = static_cast<int16_t>(v);
    }
}

bool ScaleDetailCurve(const int16_t curve[256], uint8_t scaled[256], int32_t& key, double strength) {
    const double k = strength * 1024.0;
    // Strengths outside what the steps give are limited so that the key fits.
    // A strength that is not a number scales nothing.
    const int32_t newKey = k != k           ? 0
                           : k < -1048576.0 ? -1048576
                           : k > 1048576.0  ? 1048576
                                            : static_cast<int32_t>(k);
    if (newKey == key) return false;
    for (int i = 0; i < 256; ++i) {
        // For curve value 491 and key 1024: 491 x 1024 = 502784, shifted right 17 gives 3, stored
        // as 131.
        const int64_t v = 128 + ((static_cast<int64_t>(curve[i]) * newKey) >> 17);
        scaled[i] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
    key = newKey;
    return true;
}

void BuildSharpeningTable(uint8_t* table, const SharpeningTableParams& p, float strength) {
    for (int j = 0; j < 256; ++j) {
        for (int k = 0; k < 256; ++k) {
            const int i = j - k;
            // i is pixel minus local mean. For j = 200 and k = 190, 10 x 73 > 0, so the detail
            // counts as away. For j = 50 and k = 40, 10 x (-77) < 1, so it counts as towards.
            const bool towards = i * (j - 127) < 1;  // towards mid-grey, or no detail
            const float fullGain = towards ? p.gainTowards : p.gainAway;
            const int noise = towards ? p.towardsNoiseLimit : p.awayNoiseLimit;
            const int clip = towards ? p.towardsClipLevel : p.awayClipLevel;
            const int cutoff = towards ? p.towardsCutoff : p.awayCutoff;
            const int mag = std::abs(i);
            double f = 0.0;
            // Magnitude bands, for instance with noise 1, clip 18, cutoff 22: i = 5 keeps 5, i =
            // 20 becomes 18, and i = 30 becomes 0.
            if (mag > noise && mag <= clip)
                f = i;
            else if (mag > clip && mag <= cutoff)
                f = i < 0 ? -clip : clip;
            double gain = fullGain;
            // The gain ramps with the local mean: with rampStart 12 and rampEnd 40, k = 26 gets
            // half the full gain.
            if (k < p.rampStart)
                gain = 0.0;
            else if (k < p.rampEnd)
                gain = fullGain * (k - p.rampStart) / double(p.rampEnd - p.rampStart);
            double v = f * (gain * 2.0 * strength) + j + 0.5;
            if (v != v) v = j + 0.5;  // a strength that is not a number sharpens nothing
            // Limiting to -1..256 keeps the int conversion in range before the byte clamp.
            const double limited = v < -1.0 ? -1.0 : (v > 256.0 ? 256.0 : v);
            const int t = static_cast<int>(limited);
            table[j * 256 + k] = static_cast<uint8_t>(t < 1 ? 0 : (t > 255 ? 255 : t));
        }
    }
}

float EffectiveSharpeningStrength(float local, float global) {
    // For local 0.8 and global 0.5: 0.3 x 0.5 + 0.5 = 0.65.
    return local <= 0.5f ? local : (local - 0.5f) * (1.0f - global) + 0.5f;
}

void BuildSharpeningTables(uint8_t* const tables[kSharpeningTableCount],
                           const SharpeningTableParams params[kSharpeningTableCount], float effective,
                           float c) {
    const float d2 = effective * effective;
    const float main = d2 * c;
    // For effective 0.9, d2 = 0.81, so main is 0.81c and sky is 0.62c.
    const float sky = d2 > 0.5f ? 2.0f * (d2 - 0.5f) * c : 0.0f;
    for (int t = 0; t < kSharpeningTableCount; ++t)
        BuildSharpeningTable(tables[t], params[t], t == 2 ? sky : main);
}

void BuildDivisionTable(uint8_t table[kDivisionTableBytes]) {
    for (int i = 0; i < kDivisionTableBytes; ++i)
        table[i] = static_cast<uint8_t>(static_cast<int>(i / 9.0 + 0.5));
}

void BuildClampTable(uint8_t table[kClampTableBytes]) {
    for (int i = 0; i < kClampTableBytes; ++i) {
        const int v = i - 256;
        // For example, i = 0 gives 0, i = 300 gives 44 and i = 600 gives 255.
        table[i] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
}

void BuildSmoothingKernel(int16_t weights[kSmoothingTaps], double sigma, int taps) {
    for (int k = 0; k < kSmoothingTaps; ++k) weights[k] = 0;
    // Even, non-positive or oversized tap counts fall back to all 25 taps.
    if (taps < 1 || taps > kSmoothingTaps || taps % 2 == 0) taps = kSmoothingTaps;
    const int radius = (taps - 1) / 2;
    double w[kSmoothingTaps / 2 + 1];
    double total = 0.0;
    for (int k = 0; k <= radius; ++k) {
        w[k] = std::exp(-(k * k) / (2.0 * sigma * sigma));
        // The centre is counted once and each outer weight twice, since it appears on both sides.
        total += k == 0 ? w[k] : 2.0 * w[k];
    }
    // Rounded from the centre outwards with the remainder carried, so that
    // the small outer weights do not all round the same way.
    const double s0 = 256.0 * w[0] / total;
    int centre = static_cast<int>(s0 + 0.5);
    // Only half the centre's rounding error is carried, because each outer weight is used twice.
    double carry = (s0 - centre) / 2.0;
    int sum = centre;
    for (int k = 1; k <= radius; ++k) {
        const double s = 256.0 * w[k] / total;
        const int weight = static_cast<int>(s + 0.5 + carry);
        carry += s - weight;
        weights[radius + k] = weights[radius - k] = static_cast<int16_t>(weight);
        sum += 2 * weight;
    }
    // The centre takes whatever difference is left, so the weights sum to exactly 256.
    weights[radius] = static_cast<int16_t>(centre + 256 - sum);
}

// ---- line buffers ----------------------------------------------------------------

void SharpeningLineBuffers::Release() {
    block_.reset();
    for (auto& p : single_) p = nullptr;
    for (auto& p : setA_) p = nullptr;
    for (auto& p : setB_) p = nullptr;
    lineWidth_ = 0;
    lineCount_ = 0;
}

int SharpeningLineBuffers::SetLineBuffers(int32_t width, int32_t lines) {
    const int32_t w = RoundUpTo16(width);
    if (w > 0 && w == lineWidth_ && lines == lineCount_) return 0;
    // Release runs before validation, so a failed call leaves the buffers absent.
    Release();
    if (w <= 0 || lines < 0 || lines > kMaxLines) return -1;
    const size_t stride = static_cast<size_t>(w);
    // One block holds 4 single lines, then set A, then set B, each line `w` bytes apart. With zero
    // lines only the singles exist.
    block_ = MakeAlignedArray<uint8_t>((2 * static_cast<size_t>(lines) + 4) * stride);
    if (!block_) return -1;
    for (int i = 0; i < 4; ++i) single_[i] = block_.get() + i * stride;
    for (int i = 0; i < lines; ++i) {
        setA_[i] = block_.get() + (4 + i) * stride;
        setB_[i] = block_.get() + (4 + lines + i) * stride;
    }
    lineWidth_ = w;
    lineCount_ = lines;
    return 0;
}
