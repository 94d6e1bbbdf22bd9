/*
 * Makes altered copies of an 8-bit, three-channel image. WarmCast scales each channel in
 * approximately linear light through per-channel lookup tables. SensorNoise adds level-dependent
 * Gaussian noise drawn from the caller's generator, so a seeded generator gives repeatable output.
 */
#include "synthetic.h"

#include <algorithm>
#include <cmath>

cv::Mat WarmCast(const cv::Mat& bgr, double strength) {
    const double gain[3] = {1.0 - 0.60 * strength, 1.0 - 0.12 * strength, 1.0 + 0.15 * strength};
    uint8_t table[3][256];
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v) {
            // The level is decoded with a 2.2 power, scaled, clipped at 1 and re-encoded. At
            // strength 1 a level of 128 becomes 84 in blue and 136 in red.
            const double linear = std::pow(v / 255.0, 2.2) * gain[c];
            table[c][v] = uint8_t(std::lround(255.0 * std::pow(std::min(1.0, linear), 1.0 / 2.2)));
        }
    cv::Mat out(bgr.size(), CV_8UC3);
    for (int y = 0; y < bgr.rows; ++y) {
        const uint8_t* s = bgr.ptr<uint8_t>(y);
        uint8_t* d = out.ptr<uint8_t>(y);
        // Each row is read as packed 3-byte pixels, so the input must be 8-bit with three
        // channels.
        for (int x = 0; x < bgr.cols * 3; x += 3)
            for (int c = 0; c < 3; ++c) d[x + c] = table[c][s[x + c]];
    }
    return out;
}

cv::Mat SensorNoise(const cv::Mat& bgr, double sigma, std::mt19937& rng) {
    std::normal_distribution<double> normal(0.0, 1.0);
    const double shared = std::sqrt(0.5), own = std::sqrt(0.5);
    cv::Mat out(bgr.size(), CV_8UC3);
    for (int y = 0; y < bgr.rows; ++y) {
        const uint8_t* s = bgr.ptr<uint8_t>(y);
        uint8_t* d = out.ptr<uint8_t>(y);
        for (int x = 0; x < bgr.cols * 3; x += 3) {
            const double common = normal(rng);
            for (int c = 0; c < 3; ++c) {
                const double v = s[x + c];
                const double sd = sigma * std::sqrt(0.25 + 0.75 * v / 255.0);
                // The two equal-weight parts have variances that sum to one. This keeps the total
                // deviation at sd while half the variance is common to all channels.
                const double n = sd * (shared * common + own * normal(rng));
                d[x + c] = uint8_t(std::clamp(std::lround(v + n), 0L, 255L));
            }
        }
    }
    return out;
}
