// Synthetic class-1 copies of a photo: a warm (orange) colour cast of a
// given strength, as tungsten light gives a daylight-balanced camera, and
// sensor-like noise of a given strength.
#pragma once

#include <cstdint>
#include <random>

#include <opencv2/core.hpp>

// The BGR photo under a warm cast: in linear light red gains 15 %, green
// loses 12 % and blue 60 % at strength 1; strength 0 returns a copy.
cv::Mat WarmCast(const cv::Mat& bgr, double strength);

// The BGR photo with Gaussian noise whose standard deviation (in 8-bit
// steps) is sigma x sqrt(0.25 + 0.75 v / 255) at level v, half shared by
// the three channels (luma grain) and half per channel (colour grain),
// rounded and clipped.
cv::Mat SensorNoise(const cv::Mat& bgr, double sigma, std::mt19937& rng);
