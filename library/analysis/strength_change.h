// When a step rebuilds its tables and masks: a strength counts as changed
// when it moved by more than 0.001, and the hue-zone masks when any zone's
// four selecting values differ.
#pragma once

#include <cmath>

// True when two strengths differ by more than 0.001 (or one is not a number).
// Compared in the strengths' own type, so float strengths keep float rounding.
template <typename T>
bool Moved(T a, T b) {
    return !(std::fabs(a - b) <= static_cast<T>(0.001));
}

// True when the three zones agree in outer and inner radius, end and start
// angle (the values that select a mask).
template <typename Zone>
bool SameZones(const Zone* a, const Zone* b) {
    for (int z = 0; z < 3; ++z)
        if (a[z].outerRadius != b[z].outerRadius || a[z].innerRadius != b[z].innerRadius ||
            a[z].endAngle != b[z].endAngle || a[z].startAngle != b[z].startAngle)
            return false;
    return true;
}
