#include "analysis/red_eye_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(LineChainCode, StepsOfDigitalLines) {
  struct Row {
    int x0, y0, x1, y1;
    std::vector<uint8_t> codes;
  };
  const Row rows[] = {
      {0, 0, 3, 0, {0, 0, 0}},
      {0, 0, 0, -2, {3, 3}},
      {0, 0, 2, 2, {0, 1, 0, 1}},
      {5, 5, 5, 5, {}},
      {0, 0, -2, 1, {2, 2, 1}},
      {0, 0, 4, 2, {0, 0, 1, 0, 0, 1}},
  };
  for (const Row& row : rows) {
    std::vector<uint8_t> codes = {9};
    AppendLineChainCode(row.x0, row.y0, row.x1, row.y1, codes);
    std::vector<uint8_t> expected = {9};
    expected.insert(expected.end(), row.codes.begin(), row.codes.end());
    EXPECT_EQ(codes, expected) << row.x0 << "," << row.y0 << " -> " << row.x1 << "," << row.y1;
  }
}

TEST(LineChainCode, EndsAtTheEndPoint) {
  for (int x1 = -9; x1 <= 9; ++x1)
    for (int y1 = -9; y1 <= 9; ++y1) {
      std::vector<uint8_t> codes;
      AppendLineChainCode(0, 0, x1, y1, codes);
      int x = 0, y = 0;
      for (uint8_t c : codes) {
        x += c == 0 ? 1 : (c == 2 ? -1 : 0);
        y += c == 1 ? 1 : (c == 3 ? -1 : 0);
      }
      ASSERT_EQ(x, x1);
      ASSERT_EQ(y, y1);
      ASSERT_EQ(static_cast<int>(codes.size()), std::abs(x1) + std::abs(y1));
    }
}

struct Span {
  int32_t key;
  int32_t bound;
  uint8_t taken;
};

TEST(FindSpan, SkipsTakenRecordsAndHonoursTheBound) {
  const std::vector<Span> spans = {
      {5, 9, 1},  // taken
      {5, 3, 0},  // bound below the key: backward only
      {5, 8, 0},  // forward match
      {6, 9, 0},
      {5, 2, 0},  // last backward match
  };
  EXPECT_EQ(FindSpan(spans, 5, true), 2);
  EXPECT_EQ(FindSpan(spans, 5, false), 4);
  EXPECT_EQ(FindSpan(spans, 7, true), -1);
  EXPECT_EQ(FindSpan(spans, 6, false), -1);
  EXPECT_EQ(FindSpanForwardFrom(3, 5, spans.data(), 5), -1);
  EXPECT_EQ(FindSpanBackwardFrom(3, 5, spans.data(), 5), 1);
  EXPECT_EQ(FindSpanBackwardFrom(99, 5, spans.data(), 5), 4);  // clamped to the array
  EXPECT_EQ(FindSpan(std::vector<Span>{}, 5, true), -1);
  EXPECT_EQ(FindSpan(std::vector<Span>{}, 5, false), -1);
}

TEST(RowTable, AlignedRowsOfAPaddedStride) {
  uint8_t* rows[4] = {};
  ASSERT_EQ(AllocateRowTable(rows, 4, 17), 0);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(rows[0]) % 16, 0u);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(rows[i], rows[0] + 32 * i);
  rows[3][31] = 1;
  FreeRowTable(rows, 4);
  for (uint8_t* r : rows) EXPECT_EQ(r, nullptr);
  FreeRowTable(rows, 4);  // freeing an empty table is harmless
  uint8_t* untouched[1] = {reinterpret_cast<uint8_t*>(&rows)};
  EXPECT_EQ(AllocateRowTable(untouched, 1, 0), -1);
  EXPECT_EQ(untouched[0], reinterpret_cast<uint8_t*>(&rows));
}

}  // namespace
