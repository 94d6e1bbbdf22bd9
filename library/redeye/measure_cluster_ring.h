// The band around a cluster that passed the colour test: reduces
// clusterPlane to the cluster's own 4-connected component and measures the
// mean colour and the colour-class-4 share of the pixels within two 3 x 3
// dilations of it.
#pragma once

class CAE_RedEyeRemoval;

// Needs winColour and clusterPlane of the colour test, windowRow and
// windowCol, and stack A. Writes bandX, bandY, bandBrightness (not a number
// for an empty band) and bandClass4Fraction (only when some band pixel is
// of class 4). Throws CAE_RERMemoryException "out of memory allocating mask
// of dimension W x H" and the exceptions of the region growth and dilation.
void MeasureClusterRing(CAE_RedEyeRemoval& rer);
