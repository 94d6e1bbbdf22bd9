// The three passive information panels: each setter reaches its own label,
// clearing empties the values but keeps the file name's tool tip, and a
// re-translation puts the form's placeholders back.
#include <gtest/gtest.h>

#include <QLabel>
#include <QString>
#include <functional>
#include <memory>
#include <ostream>

#include "viewer/panels/widget_enhancement_results.h"
#include "viewer/panels/widget_original_image_info.h"
#include "viewer/panels/widget_process_info.h"

namespace {

// The three panels side by side, as the main window holds one copy of each.
struct Panels {
    CWidgetOriginalImageInfo original{nullptr};
    CWidgetEnhancementResults results{nullptr};
    CWidgetProcessInfo process{nullptr};

    QLabel* Label(const char* name) {
        for (QWidget* panel : {static_cast<QWidget*>(&original), static_cast<QWidget*>(&results),
                               static_cast<QWidget*>(&process)}) {
            if (auto* label = panel->findChild<QLabel*>(QLatin1String(name))) return label;
        }
        return nullptr;
    }
};

struct SetterCase {
    const char* name;
    std::function<void(Panels&, const QString&)> set;
    const char* label;
    // The value after a re-translation: the form's placeholder.
    const char* placeholder;
};

// Rows print as their names in failure messages.
void PrintTo(const SetterCase& row, std::ostream* out) { *out << row.name; }

class InformationPanelSetter : public ::testing::TestWithParam<SetterCase> {};

TEST_P(InformationPanelSetter, SetsOnlyItsLabelAndClearingEmptiesIt) {
    const SetterCase& row = GetParam();
    Panels panels;
    QLabel* label = panels.Label(row.label);
    ASSERT_NE(label, nullptr) << row.label;
    // The constructor empties the placeholders.
    EXPECT_TRUE(label->text().isEmpty());

    const QString text = QStringLiteral("Size: 4000x3000 Pixel, 11.44 MPixel");
    row.set(panels, text);
    EXPECT_EQ(label->text(), text);
    for (const char* other : {"pLabelImageOrigFilename", "pLabelImageInfo", "pLabelImageCCInfo",
                              "pLabelImageEnhanceSize", "pLabelImageEnhanceResults", "pLabelProcessInfo"}) {
        if (QLatin1String(other) != QLatin1String(row.label)) {
            EXPECT_TRUE(panels.Label(other)->text().isEmpty()) << other;
        }
    }

    panels.original.clearTexts();
    panels.results.clearTexts();
    panels.process.clearTexts();
    EXPECT_TRUE(label->text().isEmpty());

    row.set(panels, text);
    panels.original.retranslate();
    panels.results.retranslate();
    panels.process.retranslate();
    EXPECT_EQ(label->text(), QLatin1String(row.placeholder));
}

INSTANTIATE_TEST_SUITE_P(
    Setters, InformationPanelSetter,
    ::testing::Values(
        SetterCase{"FileName", [](Panels& p, const QString& t) { p.original.setFileName(t); },
                   "pLabelImageOrigFilename", "text"},
        SetterCase{"ImageInfo", [](Panels& p, const QString& t) { p.original.setImageInfo(t); },
                   "pLabelImageInfo", "text"},
        SetterCase{"ProfileInfo", [](Panels& p, const QString& t) { p.original.setProfileInfo(t); },
                   "pLabelImageCCInfo", "text"},
        SetterCase{"EnhanceSize", [](Panels& p, const QString& t) { p.results.setEnhanceSize(t); },
                   "pLabelImageEnhanceSize", "TextLabel"},
        SetterCase{"EnhanceResults", [](Panels& p, const QString& t) { p.results.setEnhanceResults(t); },
                   "pLabelImageEnhanceResults", "text"},
        SetterCase{"ProcessInfo", [](Panels& p, const QString& t) { p.process.setProcessInfo(t); },
                   "pLabelProcessInfo", "text"}),
    [](const ::testing::TestParamInfo<SetterCase>& info) { return std::string(info.param.name); });

TEST(OriginalImageInfoPanel, ClearingKeepsTheFileNameToolTip) {
    CWidgetOriginalImageInfo panel(nullptr);
    const QString metadata = QStringLiteral("Available image metadata: \nAlpha Channel available");
    panel.setFileName(QStringLiteral("photo.png"));
    panel.setFileNameToolTip(metadata);
    panel.clearTexts();
    auto* label = panel.findChild<QLabel*>(QStringLiteral("pLabelImageOrigFilename"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->text().isEmpty());
    EXPECT_EQ(label->toolTip(), metadata);
}

// A path wider than the panel keeps its start and its end on one line; the
// tool tip then gives the whole path before the metadata. A name that fits is
// shown whole, with the metadata alone as its tip.
TEST(OriginalImageInfoPanel, LongPathsElideInTheMiddleWithTheWholePathAsTip) {
    CWidgetOriginalImageInfo panel(nullptr);
    panel.resize(332, 122);
    panel.show();
    auto* label = panel.findChild<QLabel*>(QStringLiteral("pLabelImageOrigFilename"));
    ASSERT_NE(label, nullptr);
    const QString metadata = QStringLiteral("No Image metadata available");
    const QString path =
        QStringLiteral("/photos/") + QString(300, QLatin1Char('x')) + QStringLiteral("/end.jpg");
    panel.setFileNameToolTip(metadata);
    panel.setFileName(path);
    const int lineHeight = label->fontMetrics().height();

    const QString shown = label->text();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/photos/"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("/end.jpg"))) << shown.toStdString();
    EXPECT_LT(shown.size(), path.size());
    EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width());
    EXPECT_FALSE(label->wordWrap());
    EXPECT_LT(label->sizeHint().height(), 2 * lineHeight);
    EXPECT_LE(panel.minimumSizeHint().width(), 332);
    EXPECT_EQ(label->toolTip(), path + QStringLiteral("\n\n") + metadata);

    // A wider panel shows more of the path.
    panel.resize(900, 122);
    EXPECT_GT(label->text().size(), shown.size());
    EXPECT_TRUE(label->text().endsWith(QStringLiteral("/end.jpg")));

    panel.setFileName(QStringLiteral("/photos/a.jpg"));
    EXPECT_EQ(label->text(), QStringLiteral("/photos/a.jpg"));
    EXPECT_EQ(label->toolTip(), metadata);
}

TEST(InformationPanels, FormsCarryTheirNamesAndCaptions) {
    Panels panels;
    EXPECT_EQ(panels.original.objectName(), QStringLiteral("CWidgetOriginalImageInfoClass"));
    EXPECT_EQ(panels.results.objectName(), QStringLiteral("CWidgetEnhancementResultsClass"));
    EXPECT_EQ(panels.process.objectName(), QStringLiteral("CWidgetProcessInfoClass"));
    EXPECT_EQ(panels.original.windowTitle(), QStringLiteral("CWidgetOriginalImageInfo"));
    EXPECT_EQ(panels.Label("pLabelFile")->text(), QStringLiteral("File:"));
    EXPECT_EQ(panels.Label("pLabelSize")->text(), QStringLiteral("Size:"));
    EXPECT_EQ(panels.Label("pLabelProfile")->text(), QStringLiteral("Profile:"));
    EXPECT_TRUE(panels.Label("pLabelImageEnhanceResults")->wordWrap());
}

}  // namespace

// A profile text wider than the panel stays on one line and ends in an
// ellipsis, with the whole text as its tool tip; one that fits is shown
// whole, without a tip.
TEST(OriginalImageInfoPanel, LongProfileTextEndsInAnEllipsisWithTheWholeTextAsTip) {
    CWidgetOriginalImageInfo panel(nullptr);
    panel.resize(332, 122);
    panel.show();
    auto* label = panel.findChild<QLabel*>(QStringLiteral("pLabelImageCCInfo"));
    ASSERT_NE(label, nullptr);
    const QString profile =
        QStringLiteral("ICC profile converted to sRGB: ") + QString(200, QLatin1Char('p'));
    panel.setProfileInfo(profile);
    const QString shown = label->text();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("ICC profile"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width());
    EXPECT_FALSE(label->wordWrap());
    EXPECT_EQ(label->toolTip(), profile);

    panel.setProfileInfo(QStringLiteral("sRGB"));
    EXPECT_EQ(label->text(), QStringLiteral("sRGB"));
    EXPECT_TRUE(label->toolTip().isEmpty());
}
