/*
 * Samples six lines across each of two grey planes and turns them into level codes, peak counts,
 * folded extremes and a turn code. BuildWindowProfiles runs a fixed chain for each profile and
 * plane: SamplePoint and BoxSample fill 33 samples, Smooth filters them, Level, RemoveLevelBlips
 * and EncodeProfileLevels turn them into letters, and CountPeaks updates that plane's peak count.
 * FoldProfiles runs only after every sample row is smoothed, because it averages all rows of a
 * plane at once. Samples and levels share the profileSamples buffer, with the levels stored after
 * all the samples.
 */
#include "redeye/build_window_profiles.h"

#include <algorithm>
#include <cstring>

#include "redeye/red_eye_removal.h"

namespace {

constexpr int32_t kLast = kProfileSamples - 1;    // 32
constexpr int32_t kFolded = kProfileSamples / 2;  // 16: the centre of a folded profile

// Sample point i of profile `profile`, with Wm = W - 1 and Hm = H - 1.
void SamplePoint(int32_t profile, int32_t i, double wm, double hm, int32_t& row, int32_t& col) {
    // along runs 0 to 1 over the 33 points and tilt runs 0 to 0.5, so profiles 2 to 5 slant from a
    // quarter to three quarters of the other axis: on profile 2 at i = 16, r = 0.25 hm + 0.25 hm =
    // 0.5 hm. Any profile number above 4 takes the last case. Adding 0.5 before the cast rounds
    // these non-negative co-ordinates half up.
    const double along = static_cast<double>(i) / kLast;
    const double tilt = static_cast<double>(i) / (2 * kLast);
    double r = 0, c = 0;
    switch (profile) {
        case 0:
            r = 0.5 * hm, c = along * wm;
            break;
        case 1:
            r = along * hm, c = 0.5 * wm;
            break;
        case 2:
            r = 0.25 * hm + tilt * hm, c = along * wm;
            break;
        case 3:
            r = 0.75 * hm - tilt * hm, c = along * wm;
            break;
        case 4:
            r = along * hm, c = 0.25 * wm + tilt * wm;
            break;
        default:
            r = along * hm, c = 0.75 * wm - tilt * wm;
            break;
    }
    row = static_cast<int32_t>(r + 0.5);
    col = static_cast<int32_t>(c + 0.5);
}

// Mean of the 3 x 3 pixels around (row, col), co-ordinates clamped to the plane.
uint8_t BoxSample(const uint8_t* plane, int32_t w, int32_t h, int32_t row, int32_t col) {
    int32_t sum = 0;
    for (int32_t dr = -1; dr <= 1; ++dr)
        for (int32_t dc = -1; dc <= 1; ++dc) {
            // Clamping repeats the edge pixels, so a point on the border still averages nine
            // values; the division truncates the sum of at most 9 x 255.
            const int32_t r = std::clamp(row + dr, 0, h - 1), c = std::clamp(col + dc, 0, w - 1);
            sum += plane[r * w + c];
        }
    return static_cast<uint8_t>(sum / 9);
}

// Applies a 1-2-1 filter with truncation; each end sample averages with its one neighbour. Reading
// from a copy builds every output from unsmoothed inputs, so the result does not depend on loop
// order.
void Smooth(uint8_t* s) {
    uint8_t copy[kProfileSamples];
    std::memcpy(copy, s, sizeof copy);
    s[0] = static_cast<uint8_t>((copy[0] + copy[1]) >> 1);
    s[kLast] = static_cast<uint8_t>((copy[kLast - 1] + copy[kLast]) >> 1);
    for (int32_t k = 1; k < kLast; ++k)
        s[k] = static_cast<uint8_t>((copy[k - 1] + 2 * copy[k] + copy[k + 1]) >> 2);
}

// Level of a sample against the plane's mean and deviation; a sample equal
// to the mean of a plane without deviation counts as low.
uint8_t Level(uint8_t sample, float mean, float deviation) {
    const float diff = static_cast<float>(sample) - mean;
    // Without deviation every sample is either 2 or 0, never 1.
    if (deviation == 0.0f) return diff > 0.0f ? 2 : 0;
    const float t = diff / deviation;
    if (t < -1.0f) return 0;
    if (t > 1.0f) return 2;
    // A NaN quotient, from a NaN mean or deviation, fails the self-comparison and gives 0; a
    // quotient of exactly -1 or 1 still counts as within.
    return t == t ? 1 : 0;
}

// Counts strict local maxima and minima among the 31 inner samples; a flat top of two equal
// samples counts as neither.
int32_t CountPeaks(const uint8_t* s) {
    int32_t n = 0;
    for (int32_t k = 1; k < kLast; ++k)
        if ((s[k] > s[k - 1] && s[k] > s[k + 1]) || (s[k] < s[k - 1] && s[k] < s[k + 1])) ++n;
    return n;
}

// value holds the folded mean profile; minPos and maxPos index its half 0..16, and min and max are
// the values found there.
struct Folded {
    float value[kProfileSamples];
    int32_t minPos = 0, maxPos = 0;
    float min = 0, max = 0;
};

// Mean of the six profiles of one plane, folded about its centre.
Folded FoldProfiles(const uint8_t* samples, int32_t family) {
    Folded f;
    for (int32_t k = 0; k < kProfileSamples; ++k) {
        int32_t sum = 0;
        // Rows are laid out as (2 p + family) x 33, so family picks every second row.
        for (int32_t p = 0; p < kProfileCount; ++p) sum += samples[(2 * p + family) * kProfileSamples + k];
        f.value[k] = static_cast<float>(sum) / 6.0f;
    }
    // Each pair k and 32 - k takes its average, which makes the profile symmetric; the centre
    // sample 16 keeps its plain mean.
    for (int32_t k = 0; k < kFolded; ++k)
        f.value[k] = f.value[kLast - k] = (f.value[k] + f.value[kLast - k]) * 0.5f;
    float lo = 1000000.0f, hi = -1000000.0f;
    // Only the half 0..16 is searched because the other half mirrors it. Strict comparisons keep
    // the first, outermost position on ties, and the first sample always beats the ±1000000
    // starting values.
    for (int32_t k = 0; k <= kFolded; ++k) {
        if (f.value[k] < lo) lo = f.value[k], f.minPos = k;
        if (f.value[k] > hi) hi = f.value[k], f.maxPos = k;
    }
    f.min = lo, f.max = hi;
    return f;
}

}  // namespace

void RemoveLevelBlips(uint8_t* levels) {
    uint8_t copy[kProfileSamples];
    std::memcpy(copy, levels, sizeof copy);
    // Decisions read the copy, so a changed level never feeds its neighbour's test: 0,1,0 becomes
    // 0,0,0, while 0,2,0 differs by two and stays.
    for (int32_t k = 1; k < kLast; ++k)
        if (copy[k - 1] == copy[k + 1] && (copy[k] == copy[k - 1] + 1 || copy[k] + 1 == copy[k - 1]))
            levels[k] = copy[k - 1];
}

void EncodeProfileLevels(const uint8_t* levels, char* code) {
    int32_t n = 0;
    for (int32_t k = 0; k < kProfileSamples; ++k)
        if (k == 0 || levels[k] != levels[k - 1]) code[n++] = static_cast<char>('a' + levels[k]);
    code[n] = '\0';
    // Both directions of a profile describe one eye: keep the smaller.
    for (int32_t i = 0; i < n; ++i) {
        // The first mismatched pair read from both ends decides: cba has c against a, so it is
        // reversed to abc; a palindrome is left unchanged.
        const char forward = code[i], backward = code[n - 1 - i];
        if (forward == backward) continue;
        if (backward < forward) std::reverse(code, code + n);
        break;
    }
}

void BuildWindowProfiles(CAE_RedEyeRemoval& rer) {
    AE_RedEyeCandidate& w = rer.work;
    // Plane B is read with the width and height of plane A.
    const int32_t W = static_cast<int32_t>(rer.winGreyA.width), H = static_cast<int32_t>(rer.winGreyA.height);
    const double wm = W - 1, hm = H - 1;
    uint8_t* samples = rer.profileSamples;  // (profile, family) rows of 33 samples
    uint8_t* levels = rer.profileSamples + 2 * kProfileCount * kProfileSamples;
    const uint8_t* planes[2] = {rer.winGreyA.data, rer.winGreyB.data};
    const float mean[2] = {w.profileMeanA, w.profileMeanB}, deviation[2] = {w.profileDevA, w.profileDevB};
    // codes[family][p] is the code buffer of profile p in that plane's array in the record.
    char(*codes[2])[kProfileCodeBytes] = {w.codesA, w.codesB};
    int32_t peaks[2] = {0, 0};

    for (int32_t p = 0; p < kProfileCount; ++p)
        for (int32_t family = 0; family < 2; ++family) {
            uint8_t* s = samples + (2 * p + family) * kProfileSamples;
            uint8_t* l = levels + (2 * p + family) * kProfileSamples;
            for (int32_t i = 0; i < kProfileSamples; ++i) {
                int32_t row, col;
                SamplePoint(p, i, wm, hm, row, col);
                s[i] = BoxSample(planes[family], W, H, row, col);
            }
            Smooth(s);
            for (int32_t i = 0; i < kProfileSamples; ++i) l[i] = Level(s[i], mean[family], deviation[family]);
            RemoveLevelBlips(l);
            EncodeProfileLevels(l, codes[family][p]);
            // Peaks are counted on the smoothed samples, and the largest count over all profiles
            // of a plane is kept.
            peaks[family] = std::max(peaks[family], CountPeaks(s));
        }
    w.peaksA = peaks[0];
    w.peaksB = peaks[1];

    // Runs after the loop because each fold averages every profile of a plane.
    const Folded fa = FoldProfiles(samples, 0), fb = FoldProfiles(samples, 1);
    w.foldedMinPosA = fa.minPos, w.foldedMinA = fa.min, w.foldedMaxPosA = fa.maxPos, w.foldedMaxA = fa.max;
    w.foldedMinPosB = fb.minPos, w.foldedMinB = fb.min, w.foldedMaxPosB = fb.maxPos, w.foldedMaxB = fb.max;

    // Bends of the curve (folded A, folded B) walked from the centre outwards.
    int32_t n = 0;
    // k from 16 down to 5 gives 12 letters and reads values down to index 3. The sign of the cross
    // product of two successive steps gives the bend, and a straight or stalled step (product 0)
    // counts as L.
    for (int32_t k = kFolded; k >= 5; --k) {
        const float f1x = fa.value[k - 1] - fa.value[k], f1y = fb.value[k - 1] - fb.value[k];
        const float f2x = fa.value[k - 2] - fa.value[k - 1], f2y = fb.value[k - 2] - fb.value[k - 1];
        w.turnCode[n++] = f1x * f2y - f1y * f2x < 0.0f ? 'R' : 'L';
    }
    w.turnCode[n] = '\0';
}
