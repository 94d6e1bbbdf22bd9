// The output window's lines: the byte budget, a view that stays where the
// user scrolled it, wrapping at the window's width, and searching.
#include <gtest/gtest.h>

#include "window/output_buffer.h"

namespace {

class OutputBufferTest : public testing::Test {
  protected:
    // The buffer is ready and laid out at 80 columns and 10 rows before any line is added.
    void SetUp() override {
        buffer_.SetReady(true);
        buffer_.Layout(80, 10);
    }
    // Every entry gets the same 11-character time prefix and no raw bytes.
    void Add(const std::string& text) { buffer_.AddLine("14:23:05.50", text, CByteBuffer(), 0); }
    COutputBuffer buffer_;
};

TEST_F(OutputBufferTest, BudgetKeepsFiftyEntriesOfTwoHundredBytes) {
    // 11 + 133 + 56 = 200 bytes each.
    for (int i = 0; i < 50; ++i) Add(std::string(133, 'a' + i % 26));
    EXPECT_EQ(buffer_.Lines().size(), 50u);
    EXPECT_EQ(buffer_.TotalSize(), 10000u);
    // Fifty entries fill the 10000 bytes, so the fifty-first pushes out the oldest one. The front
    // then is the 'b' line.
    Add(std::string(133, 'z'));
    EXPECT_EQ(buffer_.Lines().size(), 50u);
    EXPECT_EQ(buffer_.Lines().front().text[0], QLatin1Char('b'));
}

TEST_F(OutputBufferTest, ScrolledUpViewStaysOnItsEntries) {
    // Thirty one-row entries in 10 rows put the view at position 20, the bottom.
    for (int i = 0; i < 30; ++i) Add("line " + std::to_string(i));
    EXPECT_EQ(buffer_.ScrollPosition(), 20);
    ASSERT_TRUE(buffer_.PageUp());
    buffer_.Visible();
    const int top = buffer_.TopEntry();
    EXPECT_EQ(top, 11);
    // While scrolled up, a new entry keeps the view on the same top entry.
    Add("more");
    EXPECT_EQ(buffer_.ScrollPosition(), 10);
    EXPECT_EQ(buffer_.TopEntry(), top);
    ASSERT_TRUE(buffer_.End());
    // After End, a new entry keeps the view at the bottom.
    Add("newest");
    EXPECT_EQ(buffer_.ScrollPosition(), buffer_.TotalDisplayLines() - 10);
    EXPECT_EQ(buffer_.TopEntry(), 0);
}

TEST_F(OutputBufferTest, ResizeRewrapsAndKeepsTheTopEntry) {
    // Each text has 101 or 102 characters, and with the 13-character prefix it needs two rows at
    // 80 columns but one row at 200.
    for (int i = 0; i < 30; ++i) Add(std::string(100, 'x') + std::to_string(i));
    buffer_.Home();
    buffer_.LineDown();
    buffer_.LineDown();
    buffer_.Visible();
    const int top = buffer_.TopEntry();
    EXPECT_EQ(buffer_.Lines().front().display_lines, 2);
    buffer_.Layout(200, 10);
    EXPECT_EQ(buffer_.Lines().front().display_lines, 1);
    EXPECT_EQ(buffer_.TopEntry(), top);
    EXPECT_EQ(buffer_.ScrollPosition(), top - 1);
}

TEST_F(OutputBufferTest, EndWithFewLinesStaysAtTheTop) {
    Add("one");
    Add("two");
    // Two entries fit in ten rows, so End stays at position 0.
    buffer_.End();
    EXPECT_EQ(buffer_.ScrollPosition(), 0);
}

TEST_F(OutputBufferTest, FindWalksThroughOccurrences) {
    Add("abc abc");
    Add("nothing here");
    Add("xabc");
    using R = COutputBuffer::FindResult;
    EXPECT_EQ(buffer_.Find("", false, false), R::kEmptyText);
    EXPECT_EQ(buffer_.FindNext(), R::kNoSearch);
    ASSERT_EQ(buffer_.Find("abc", true, false), R::kFound);
    EXPECT_EQ(buffer_.Lines()[0].found_start, 0);
    ASSERT_EQ(buffer_.FindNext(), R::kFound);
    EXPECT_EQ(buffer_.Lines()[0].found_start, 4);
    ASSERT_EQ(buffer_.FindNext(), R::kFound);
    EXPECT_EQ(buffer_.Lines()[0].found_start, -1);
    EXPECT_EQ(buffer_.Lines()[2].found_start, 1);
    ASSERT_EQ(buffer_.FindPrevious(), R::kFound);
    EXPECT_EQ(buffer_.Lines()[0].found_start, 4);
    // "NOTHING" is found only when case is ignored.
    EXPECT_EQ(buffer_.Find("NOTHING", true, false), R::kNotFound);
    ASSERT_EQ(buffer_.Find("NOTHING", false, false), R::kFound);
    EXPECT_EQ(buffer_.Lines()[1].found_start, 0);
}

TEST_F(OutputBufferTest, FoundTextIsMarkedInItsDisplayLine) {
    Add("find me");
    ASSERT_EQ(buffer_.Find("me", true, false), COutputBuffer::FindResult::kFound);
    const std::vector<CDisplayLine> lines = buffer_.Visible();
    // " " + 11-character prefix + " ", then the text.
    EXPECT_EQ(lines[0].found_from, 13 + 5);
    EXPECT_EQ(lines[0].found_to, 13 + 7);
    EXPECT_EQ(lines[0].text.mid(lines[0].found_from, 2), QStringLiteral("me"));
}

// The bytes 'A', 0 and 'B' show as "41 00 42" after two spaces. The zero shows as a space among
// the characters, and the row is 81 characters long.
TEST_F(OutputBufferTest, RawDataDumpsHexAndCharacters) {
    CByteBuffer raw;
    const uint8_t bytes[] = {'A', 0, 'B'};
    raw.Append(bytes, 3);
    buffer_.AddLine("", "", raw, 0);
    const std::vector<CDisplayLine> lines = buffer_.Visible();
    EXPECT_TRUE(lines[0].text.startsWith(QStringLiteral("  41 00 42 ")));
    EXPECT_TRUE(lines[0].text.contains(QStringLiteral("A B")));
    EXPECT_EQ(lines[0].text.size(), 81);
}

}  // namespace
