// Tables and line buffers of the sharpening object: the detail transfer
// curve and its strength-scaled byte form (global sharpening), the 256 x 256
// sharpening tables (local sharpening), the division and clamp tables, the
// Gaussian smoothing kernel and the per-width line buffers.
#pragma once

#include <cstdint>

#include "analysis/aligned_memory.h"

constexpr int kSharpeningTableBytes = 256 * 256;
constexpr int kSharpeningTableCount = 4;

// Parameters of one sharpening table (row = pixel value j, column = local
// mean k).  The first threshold triple applies to details that move a value
// away from mid-grey, the second to details towards mid-grey.
struct SharpeningTableParams {
    float gainTowards;
    float gainAway;
    int32_t rampStart;  // local-mean levels
    int32_t rampEnd;
    int32_t awayNoiseLimit, awayClipLevel, awayCutoff;
    int32_t towardsNoiseLimit, towardsClipLevel, towardsCutoff;
};

// Records of tables A (greens), B (skin), C (sky) and D (everything else).
extern const SharpeningTableParams kDefaultSharpeningParams[kSharpeningTableCount];

// Detail curve: 256 entries, entry 128 + d for a detail d = -128..127.
void BuildDetailCurve(int16_t curve[256]);

// Rebuilds the scaled curve for key = trunc(strength x 1024) unless `key`
// already holds it: byte = clamp(128 + ((v x key) >> 17), 0, 255).  Returns
// true when the curve was rebuilt.
bool ScaleDetailCurve(const int16_t curve[256], uint8_t scaled[256], int32_t& key, double strength);

// Fills one 65536-byte table for the given table strength.
void BuildSharpeningTable(uint8_t* table, const SharpeningTableParams& params, float strength);

// Local strength as the tables see it: the local strength up to 0.5, above
// that reduced by the global strength.
float EffectiveSharpeningStrength(float local, float global);

// The four tables for table strength c (limited to 0..1 by the caller) and
// effective strength d: A, B and D with d^2 c, C with 2 (d^2 - 0.5) c when
// d^2 is above 0.5, else 0.
void BuildSharpeningTables(uint8_t* const tables[kSharpeningTableCount],
                           const SharpeningTableParams params[kSharpeningTableCount], float effective,
                           float c);

// Entry i = round(i / 9): the mean of nine samples from their sum.
constexpr int kDivisionTableBytes = 2296;
void BuildDivisionTable(uint8_t table[kDivisionTableBytes]);

// Entry i = clamp(i - 256, 0, 255): a lookup at 256 + v gives v clamped.
constexpr int kClampTableBytes = 768;
void BuildClampTable(uint8_t table[kClampTableBytes]);

// Gaussian smoothing kernel of `taps` int16 weights (odd, at most 25; the
// centre weight at (taps - 1) / 2) summing to 256; the weights beyond `taps`
// are 0.
constexpr int kSmoothingTaps = 25;
constexpr double kSmoothingSigma = 0.8;
void BuildSmoothingKernel(int16_t weights[kSmoothingTaps], double sigma = kSmoothingSigma,
                          int taps = kSmoothingTaps);

// Line buffers of the global sharpening for one padded width and a line
// count below 26: four single lines and two sets of `lines` lines.
class SharpeningLineBuffers {
  public:
    static constexpr int kMaxLines = 25;

    // 0 when ready (or already set up for this width and count), -1 for 26
    // or more lines, a width that is not positive or a failed allocation (the
    // buffers are then absent).
    int SetLineBuffers(int32_t width, int32_t lines);
    void Release();

    int32_t LineWidth() const { return lineWidth_; }
    int32_t LineCount() const { return lineCount_; }
    uint8_t* Single(int i) const { return single_[i]; }
    uint8_t* SetA(int i) const { return setA_[i]; }
    uint8_t* SetB(int i) const { return setB_[i]; }

  private:
    int32_t lineWidth_ = 0;
    int32_t lineCount_ = 0;
    AlignedArray<uint8_t> block_;
    uint8_t* single_[4] = {};
    uint8_t* setA_[kMaxLines] = {};
    uint8_t* setB_[kMaxLines] = {};
};
