// Writes the sample photo the enhancement script falls back on when no real
// photos are at hand: a painted landscape (sky, hills, meadow, lake, trees,
// a house) made dull and colour-cast on purpose, with a little grain, so
// that the enhancement has something visible to correct. Deterministic, so
// every build writes the same PNG.
//
// usage: sample_photo_generator OUTPUT.png
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1066;

struct Rgb {
    double r, g, b;
};

Rgb Mix(Rgb a, Rgb b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Smooth value noise in 0..1 from a hashed lattice.
double Lattice(int x, int y) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

double Noise(double x, double y) {
    const int xi = int(std::floor(x));
    const int yi = int(std::floor(y));
    const double fx = x - xi, fy = y - yi;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double top = Lattice(xi, yi) + (Lattice(xi + 1, yi) - Lattice(xi, yi)) * sx;
    const double bottom = Lattice(xi, yi + 1) + (Lattice(xi + 1, yi + 1) - Lattice(xi, yi + 1)) * sx;
    return top + (bottom - top) * sy;
}

double Fractal(double x, double y) {
    return 0.5 * Noise(x, y) + 0.3 * Noise(2 * x, 2 * y) + 0.2 * Noise(4 * x, 4 * y);
}

// The scene in full colour at pixel (x, y).
Rgb Scene(int x, int y) {
    const double u = double(x) / kWidth, v = double(y) / kHeight;
    const double hills = 0.42 + 0.05 * std::sin(u * 7.0) + 0.03 * std::sin(u * 17.0 + 1.0);
    const double far = 0.36 + 0.06 * std::sin(u * 4.0 + 2.0);
    if (v < far) {  // sky with clouds
        Rgb sky = Mix({70, 120, 210}, {170, 200, 240}, v / far);
        const double cloud = std::clamp((Fractal(u * 8, v * 16) - 0.55) * 4.0, 0.0, 1.0);
        return Mix(sky, {245, 245, 250}, cloud);
    }
    if (v < hills) return Mix({60, 90, 120}, {70, 110, 80}, (v - far) / (hills - far));  // distant hills
    // A lake in the lower left reflecting the sky.
    const double lake = (u - 0.25) * (u - 0.25) / 0.04 + (v - 0.78) * (v - 0.78) / 0.006;
    if (lake < 1.0) return Mix({60, 110, 170}, {120, 160, 210}, Fractal(u * 40, v * 6));
    // A house: wall, then a roof above it.
    if (u > 0.62 && u < 0.78 && v > 0.52 && v < 0.68) return {220, 210, 190};
    const double roof = 0.52 - (0.08 - std::abs(u - 0.70)) * 0.9;
    if (u > 0.60 && u < 0.80 && v <= 0.52 && v > roof) return {170, 50, 40};
    // Round trees along the hills.
    for (int t = 0; t < 9; ++t) {
        const double cx = 0.06 + t * 0.105, cy = hills + 0.02 + 0.01 * (t % 3);
        const double d = std::hypot((u - cx) * kWidth, (v - cy) * kHeight);
        if (d < 45) return Mix({30, 80, 30}, {80, 140, 50}, Fractal(x / 9.0, y / 9.0) - d / 200);
    }
    // Meadow with flowers.
    const double grass = Fractal(x / 14.0, y / 6.0);
    Rgb meadow = Mix({70, 130, 40}, {150, 190, 70}, grass);
    if (Lattice(x / 3, y / 3) > 0.996) meadow = {230, 200, 60};
    return meadow;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 3);
    uint32_t grain = 12345;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Rgb c = Scene(x, y);
            grain = grain * 1664525u + 1013904223u;
            const double n = (double(grain >> 24) - 127.5) / 127.5 * 3.0;
            // Dull: the range squeezed into 70..185; cast: warm and yellow.
            const double r = 70 + c.r * 0.45 + 18 + n;
            const double g = 70 + c.g * 0.45 + 8 + n;
            const double b = 70 + c.b * 0.45 - 16 + n;
            uint8_t* p = &pixels[(size_t(y) * kWidth + x) * 3];
            p[0] = uint8_t(std::clamp(r, 0.0, 255.0));
            p[1] = uint8_t(std::clamp(g, 0.0, 255.0));
            p[2] = uint8_t(std::clamp(b, 0.0, 255.0));
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kWidth;
    image.height = kHeight;
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, argv[1], 0, pixels.data(), kWidth * 3, nullptr)) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], argv[1], image.message);
        return 1;
    }
    return 0;
}
