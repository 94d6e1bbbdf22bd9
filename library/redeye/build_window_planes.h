// The two grey planes of an eye window that the symmetry and profile tests
// read: winGreyA, the redness clamp((2R - G - B + 128) / 2, 0, 255), and
// winGreyB, the brightness (B + G + R) / 4, one byte per pixel of winColour.
#pragma once

class CAE_RedEyeRemoval;

// Gives both planes winColour's size (bytes per line = width) and new
// buffers. Throws CAE_RERMemoryException "out of memory allocating unsigned
// int buffer of dimension N" (N = width x height) with both released.
void BuildWindowPlanes(CAE_RedEyeRemoval& rer);
