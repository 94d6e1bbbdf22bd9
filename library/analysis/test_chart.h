// The test chart the pre-step recognises: a 4:3 landscape grid of 32 x 24
// flat-coloured cells.  A chart is recognised by the pure colour of its
// marker cell and the colours of sixteen probe cells; four of its cells are
// then recoloured.  The values are this library's own fixed chart.
#pragma once

#include <cstdint>

constexpr int kTestChartColumns = 32;
constexpr int kTestChartRows = 24;

// Marker cell (grid row and column, from 0) and its colour (R, G, B), each
// channel 0 or 255.
constexpr int kTestChartMarkerRow = 23;
constexpr int kTestChartMarkerColumn = 31;
constexpr uint8_t kTestChartMarkerColour[3] = {255, 0, 255};

// Probes: reference colours as rows of red, green and blue values, then the
// probe cells' column and row numbers, counted from 1.
constexpr int kTestChartProbes = 16;
extern const uint8_t kTestChartProbeTable[5][kTestChartProbes];

// Cells to recolour (32 x grid row + grid column); -1 entries are skipped.
constexpr int kTestChartRecolourSlots = 9;
extern const int32_t kTestChartRecolourCells[kTestChartRecolourSlots];
