// Limits a strength to 0..1 the way every parameter hand-over does: below 0
// gives 0, above 1 gives 1, and a NaN passes through unchanged (both
// comparisons are false for it).
#pragma once

template <typename T>
inline T LimitToUnit(T value) {
    if (value < T(0)) return T(0);
    if (value > T(1)) return T(1);
    return value;
}
