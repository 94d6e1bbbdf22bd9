// Save names of long originals within the file system's 255-byte limit:
// the stem is shortened by whole characters of one to four UTF-8 bytes and
// a hash of the whole stem, the tag and the suffix kept.
#include "viewer/shell/save_name.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <ostream>

namespace {

QString Repeat(const char* utf8, int count) { return QString::fromUtf8(utf8).repeated(count); }

struct FitRow {
    const char* name;
    QString base;
    QString tag;
    QString suffix;
    int limit;
    // The start kept and the end after "~" and the hash; empty start and
    // end: the name fits as it is, or nothing fits.
    QString start;
    QString end;
    QString whole;
};

std::ostream& operator<<(std::ostream& os, const FitRow& row) { return os << row.name; }

class FitSaveNameTest : public ::testing::TestWithParam<FitRow> {};

TEST_P(FitSaveNameTest, ShortensTheStemAtACharacterBoundary) {
    const FitRow& row = GetParam();
    const QString fitted = FitSaveName(row.base, row.tag, row.suffix, row.limit);
    EXPECT_LE(FileNameBytes(fitted), row.limit);
    if (row.start.isEmpty()) {
        EXPECT_EQ(fitted, row.whole) << fitted.toStdString();
        return;
    }
    // The start, "~", 16 hexadecimal digits of the hash, the end.
    EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(QRegularExpression::escape(row.start) +
                                                                       QStringLiteral("~[0-9a-f]{16}") +
                                                                       QRegularExpression::escape(row.end)))
                    .match(fitted)
                    .hasMatch())
        << fitted.toStdString();
}

const QString kTag = QStringLiteral("_zirida");
const QString kJpg = QStringLiteral("jpg");

INSTANTIATE_TEST_SUITE_P(
    Rows, FitSaveNameTest,
    ::testing::Values(FitRow{"FitsUnchanged", QStringLiteral("photo"), kTag, QStringLiteral("final.jpg"), 255,
                             QString(), QString(), QStringLiteral("photo_zirida.final.jpg")},
                      // 255 - 11 bytes of tag and suffix - 17 of the hash: 227 bytes of
                      // the stem stay.
                      FitRow{"OneByteCharacters", Repeat("a", 250), kTag, kJpg, 255, Repeat("a", 227),
                             "_zirida.jpg"},
                      FitRow{"TwoByteCharacters", Repeat("\xc3\xa9", 125), kTag, kJpg, 255,
                             Repeat("\xc3\xa9", 113), "_zirida.jpg"},
                      FitRow{"ThreeByteCharacters", Repeat("\xe2\x82\xac", 83), kTag, kJpg, 255,
                             Repeat("\xe2\x82\xac", 75), "_zirida.jpg"},
                      // Characters outside the basic plane are never split.
                      FitRow{"FourByteCharacters", Repeat("\xf0\x9f\x98\x80", 62), kTag, kJpg, 255,
                             Repeat("\xf0\x9f\x98\x80", 56), "_zirida.jpg"},
                      // A suffix too long for any of the stem: the name is cut in front
                      // of its last extension.
                      FitRow{"LongSuffix", QStringLiteral("a"), kTag, Repeat("x", 250) + ".jpg", 255,
                             "a_zirida." + Repeat("x", 225), ".jpg"},
                      FitRow{"NothingFits", QStringLiteral("a"), QString(), QStringLiteral("jpeg"), 3,
                             QString(), QString(), QString()}),
    [](const ::testing::TestParamInfo<FitRow>& info) { return info.param.name; });

// Two long names that differ only past the cut keep apart.
TEST(FitSaveName, NamesDifferingPastTheCutStayApart) {
    const QString start = Repeat("a", 245);
    const QString first = FitSaveName(start + "1", kTag, kJpg, 255);
    const QString second = FitSaveName(start + "2", kTag, kJpg, 255);
    EXPECT_NE(first, second);
    EXPECT_EQ(FileNameBytes(first), 255);
    EXPECT_EQ(FileNameBytes(second), 255);
}

}  // namespace
