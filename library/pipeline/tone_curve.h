// The contrast curve of the colour corrections and the three byte tables of
// a tone and colour balance built from it. The analysis uses the curve too.
#pragma once

#include <cstdint>

// Contrast curve over x in 0..1 with contrast k: maps 0, 0.5 and 1 to
// themselves; k > 0 steepens the middle (a scaled tanh), k < 0 flattens it,
// k = -1 (and below) gives 0.5 everywhere; |k| < 0.001 is the identity.
double ToneCurve(double x, double k);

// Byte tables T0, T1, T2 of a tone and colour balance: brightness beta, the
// channel offsets o0..o2 (their mean is taken out, so they shift the balance
// only) and the contrasts below (kLower) and above (kUpper) mid-grey. The
// shift of channel n, beta + o_n - mean, is applied with a weight that is
// largest in the mid-tones and vanishes at black and white.
void BuildToneTables(double beta, const double offsets[3], double kUpper, double kLower,
                     uint8_t tables[3][256]);
