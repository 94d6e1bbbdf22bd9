/*
 * Holds the fixed probe table and recolour cell list for the recognised test chart. Each probe
 * column gives a reference colour and its 1-based cell position.
 */
#include "analysis/test_chart.h"

const uint8_t kTestChartProbeTable[5][kTestChartProbes] = {
    // red
    {250, 5, 10, 128, 64, 200, 30, 180, 90, 240, 15, 160, 110, 70, 220, 45},
    // green
    {10, 240, 20, 128, 192, 40, 150, 90, 30, 200, 100, 220, 60, 170, 120, 45},
    // blue
    {15, 20, 230, 128, 32, 180, 210, 20, 160, 60, 140, 90, 250, 80, 10, 45},
    // column numbers (from 1)
    {1, 5, 9, 13, 17, 21, 25, 29, 2, 6, 10, 14, 18, 22, 26, 30},
    // row numbers (from 1)
    {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 2, 4, 6, 8},
};

// Each cell is 32 x row + column, so 32 x 4 + 11 = 139 is row 4, column 11.
const int32_t kTestChartRecolourCells[kTestChartRecolourSlots] = {
    32 * 4 + 11, -1, 32 * 10 + 19, -1, 32 * 15 + 6, -1, 32 * 20 + 27, -1, -1,
};
