// Save names of long originals within the file system's 255-byte limit:
// the stem is shortened by whole characters of one to four UTF-8 bytes, the
// tag and the suffix kept.
#include "viewer/shell/save_name.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

QString Repeat(const char* utf8, int count) { return QString::fromUtf8(utf8).repeated(count); }

struct FitRow {
    const char* name;
    QString base;
    QString tag;
    QString suffix;
    int limit;
    QString expected;
};

std::ostream& operator<<(std::ostream& os, const FitRow& row) { return os << row.name; }

class FitSaveNameTest : public ::testing::TestWithParam<FitRow> {};

TEST_P(FitSaveNameTest, ShortensTheStemAtACharacterBoundary) {
    const FitRow& row = GetParam();
    const QString fitted = FitSaveName(row.base, row.tag, row.suffix, row.limit);
    EXPECT_EQ(fitted, row.expected) << fitted.toStdString();
    EXPECT_LE(FileNameBytes(fitted), row.limit);
}

const QString kTag = QStringLiteral("_zirida");
const QString kJpg = QStringLiteral("jpg");

INSTANTIATE_TEST_SUITE_P(
    Rows, FitSaveNameTest,
    ::testing::Values(
        FitRow{"FitsUnchanged", QStringLiteral("photo"), kTag, QStringLiteral("final.jpg"), 255,
               QStringLiteral("photo_zirida.final.jpg")},
        // 250 + 7 + 4 bytes: six characters of the stem go.
        FitRow{"OneByteCharacters", Repeat("a", 250), kTag, kJpg, 255, Repeat("a", 244) + "_zirida.jpg"},
        FitRow{"TwoByteCharacters", Repeat("\xc3\xa9", 125), kTag, kJpg, 255,
               Repeat("\xc3\xa9", 122) + "_zirida.jpg"},
        // 244 bytes are left for the stem: 81 characters of three bytes.
        FitRow{"ThreeByteCharacters", Repeat("\xe2\x82\xac", 83), kTag, kJpg, 255,
               Repeat("\xe2\x82\xac", 81) + "_zirida.jpg"},
        // Characters outside the basic plane are never split.
        FitRow{"FourByteCharacters", Repeat("\xf0\x9f\x98\x80", 62), kTag, kJpg, 255,
               Repeat("\xf0\x9f\x98\x80", 61) + "_zirida.jpg"},
        // A suffix too long for any of the stem: the name is cut in front
        // of its last extension.
        FitRow{"LongSuffix", QStringLiteral("a"), kTag, Repeat("x", 250) + ".jpg", 255,
               "a_zirida." + Repeat("x", 242) + ".jpg"},
        FitRow{"NothingFits", QStringLiteral("a"), QString(), QStringLiteral("jpeg"), 3, QString()}),
    [](const ::testing::TestParamInfo<FitRow>& info) { return info.param.name; });

}  // namespace
