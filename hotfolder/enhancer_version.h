// The version the image enhancer prints for "-v": "ZIRIDA " followed by the
// version ("1.02.08 RLSE 64 bit") and " - Build" with the build details.
#pragma once

#include <cstdint>
#include <string>

struct EnhancerVersion {
    std::string text = "-.--.--";
    int32_t major = 0;
    int32_t minor = 0;
    int32_t build = 0;
    bool gpu = false;
};

// The first "ZIRIDA " followed by a digit; when "Build" follows, the text is
// everything from the digit up to three characters before "Build" and the
// numbers are read from it as decimal "major.minor.build" (a minor of "08"
// is eight); fewer than three numbers give all three 0. Without such a
// place, or without "Build", the defaults stay.
EnhancerVersion ParseEnhancerVersion(const std::string& output);
