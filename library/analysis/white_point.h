// The engine's reference white: CIE daylight D65.
#pragma once

// Fills an xyY triple with the D65 chromaticity and Y = 1; returns 1.
int GetD65WhitePoint(double xyY[3]);
