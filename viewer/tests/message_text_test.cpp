// Long names in message boxes: runs without a space are broken into lines
// of the width the box gives its text, after a '/' where one falls late
// enough, never inside a character; a run too long for the screen keeps its
// start and end; text that wraps by itself is left alone.
#include "platform/window/message_text.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QStringList>

namespace {

struct BreakRow {
    const char* name;
    QString text;
    int widthInCharacters;  // of 'n'; the room's width
    int heightInLines;      // the room's height
    bool changed;
    bool elided;  // lines were left out of the middle
};

class BreakLongWordsTest : public ::testing::TestWithParam<BreakRow> {};

TEST_P(BreakLongWordsTest, LinesFitAndNothingElseChanges) {
    const BreakRow& row = GetParam();
    const QFontMetrics metrics(QApplication::font());
    const QSize room(metrics.horizontalAdvance(QString(row.widthInCharacters, QLatin1Char('n'))),
                     metrics.lineSpacing() * row.heightInLines);
    const QString result = platform::BreakLongWords(row.text, metrics, room);
    if (!row.changed) {
        EXPECT_EQ(result, row.text);
        return;
    }
    const QStringList lines = result.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        for (const QString& word : line.split(QLatin1Char(' '))) {
            EXPECT_LE(metrics.horizontalAdvance(word), room.width()) << word.toStdString();
        }
        if (!line.isEmpty()) {
            EXPECT_FALSE(line.at(0).isLowSurrogate()) << "a character was cut in two";
        }
    }
    if (!row.elided) {
        EXPECT_EQ(QString(result).remove(QLatin1Char('\n')), QString(row.text).remove(QLatin1Char('\n')));
        return;
    }
    EXPECT_TRUE(lines.contains(QStringLiteral("...")));
    EXPECT_LE(lines.size(), row.heightInLines + 1);  // the text's one line break more
    EXPECT_TRUE(row.text.startsWith(lines.first()));
    EXPECT_TRUE(row.text.endsWith(lines.last()));
}

QString LongPath() {
    QString path;
    for (int i = 0; i < 6; ++i) path += QStringLiteral("/folder") + QString(30, QChar(u'a' + i));
    return path + QStringLiteral("/") + QString(120, QLatin1Char('p')) + QStringLiteral(".jpg");
}

INSTANTIATE_TEST_SUITE_P(
    Texts, BreakLongWordsTest,
    ::testing::Values(
        BreakRow{"ShortTextStays", QStringLiteral("Error saving image"), 40, 20, false, false},
        BreakRow{
            "SentencesWrapByThemselves",
            QStringLiteral("The image cannot be written to the folder you chose, try another one please"), 20,
            20, false, false},
        BreakRow{"PathBrokenIntoLines",
                 QStringLiteral("Cannot write ") + LongPath() + QStringLiteral(".\n\nFull"), 40, 40, true,
                 false},
        BreakRow{"RunWithoutSlashes", QString(300, QLatin1Char('x')), 40, 40, true, false},
        BreakRow{"SurrogatePairsStayWhole", QString::fromUtf8("\xf0\x9f\x93\xb7").repeated(90), 17, 40, true,
                 false},
        BreakRow{"TooLongForTheScreenKeepsStartAndEnd",
                 LongPath() + LongPath() + LongPath() + QStringLiteral("\nNo space left on device"), 30, 9,
                 true, true}),
    [](const ::testing::TestParamInfo<BreakRow>& info) { return std::string(info.param.name); });

// A break after a '/' keeps the folder names whole where it can.
TEST(BreakLongWords, BreaksAfterASlashInTheSecondHalf) {
    const QFontMetrics metrics(QApplication::font());
    const QString path = QStringLiteral("/") + QString(30, QLatin1Char('a')) + QStringLiteral("/") +
                         QString(30, QLatin1Char('b')) + QStringLiteral("/") + QString(30, QLatin1Char('c'));
    const QSize room(metrics.horizontalAdvance(QString(40, QLatin1Char('a'))), 1000);
    const QStringList lines = platform::BreakLongWords(path, metrics, room).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.at(0), QStringLiteral("/") + QString(30, QLatin1Char('a')) + QStringLiteral("/"));
    EXPECT_EQ(lines.at(1), QString(30, QLatin1Char('b')) + QStringLiteral("/"));
}

}  // namespace
