/*
 * Supplies the constant D65 white point as an xyY triple.
 */
#include "analysis/white_point.h"

int GetD65WhitePoint(double xyY[3]) {
    xyY[0] = 0.31271405688264753;
    xyY[1] = 0.3291190991371872;
    xyY[2] = 1.0;
    return 1;
}
