// The about box's text and the panel texts shared by the column buttons.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPixmap>

#include "viewer/config/tab_item.h"
#include "viewer/shell/dlg_about.h"
#include "viewer/shell/texts.h"

namespace {

// Builds the dialog with a two-line version text and checks how aboutText() frames it: the
// program's bare name, " Version: ", the version unchanged and a blank line at the start, the
// current year somewhere, and a blank line followed by MakerWebAddress() at the end.
TEST(DlgAbout, ShowsProgramNameVersionMakerAndAddress) {
    const QString version = QStringLiteral("V3.00.06 (May 22 2024 14:32:50)\nZIRIDA 1.00.00");
    CDlgAbout dialog(nullptr, version);
    const QString text = dialog.aboutText();
    // The program's bare file name, whatever the working folder.
    const QString program = QFileInfo(QCoreApplication::arguments().at(0)).fileName();
    // Only the prefix is pinned, so the lines between the version and the address may change
    // without breaking this check. On failure the whole text is streamed into the message so the
    // actual layout can be seen.
    EXPECT_TRUE(text.startsWith(program + QStringLiteral(" Version: ") + version + QStringLiteral("\n\n")))
        << text.toStdString();
    // The year is taken when the test runs, so the check needs no yearly edit. It only requires
    // the year to appear somewhere in the text.
    EXPECT_TRUE(text.contains(QString::number(QDate::currentDate().year())));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n\n") + MakerWebAddress()));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("ZIRIDA Viewer"));
    // Masking with Qt::WindowType_Mask keeps only the window type and drops the hint bits, so
    // added hints such as title-bar buttons do not change the outcome.
    EXPECT_EQ(dialog.windowFlags() & Qt::WindowType_Mask, Qt::Drawer);
}

// The logo shows every letter whole: its picture keeps a background margin
// on the left and on the right, and the laid-out label shows all of it.
TEST(DlgAbout, LogoShowsItsLettersWhole) {
    CDlgAbout dialog(nullptr, QStringLiteral("V3.00.06"));
    // The logo label is found by its object name. The ASSERT stops the test before the null
    // pointer is used if that name changes.
    auto* logo = dialog.findChild<QLabel*>(QStringLiteral("pLabelLeft"));
    ASSERT_NE(logo, nullptr);
    // Qt::ReturnByValue selects the pixmap() overload that returns a QPixmap rather than a
    // pointer, and the image is compared pixel by pixel from here on.
    const QImage picture = logo->pixmap(Qt::ReturnByValue).toImage();
    ASSERT_FALSE(picture.isNull());
    // The top-left pixel defines the background colour. Every pixel of the first and last columns
    // must then match it, so no letter may touch either side edge.
    const QRgb background = picture.pixel(0, 0);
    for (int x : {0, picture.width() - 1}) {
        for (int y = 0; y < picture.height(); ++y)
            ASSERT_EQ(picture.pixel(x, y), background) << "column " << x << ", row " << y;
    }
    // Some letter is there at all (not a blank picture).
    bool drawn = false;
    // The scan stops at the first pixel that differs from the background, which is enough to show
    // that the picture is not blank.
    for (int y = 0; y < picture.height() && !drawn; ++y)
        for (int x = 0; x < picture.width() && !drawn; ++x) drawn = picture.pixel(x, y) != background;
    EXPECT_TRUE(drawn);

    dialog.show();
    // Showing the dialog and activating its layout gives the label its final geometry. Before
    // that, contentsRect() may still be too small, and the checks below would fail for the wrong
    // reason.
    dialog.layout()->activate();
    // The size hint and the laid-out contents must both be at least as large as the picture, so no
    // column or row of it is clipped.
    EXPECT_GE(logo->sizeHint().width(), picture.width());
    EXPECT_GE(logo->contentsRect().width(), picture.width());
    EXPECT_GE(logo->contentsRect().height(), picture.height());
}

// Pairs a panel id with the exact title and tool tip that CTexts must return for it.
struct TextCase {
    int32_t id;
    const char* title;
    const char* toolTip;
};

class PanelTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(PanelTexts, RetranslateGivesTheSourceTextsWithoutTranslators) {
    // The texts are filled by retranslate(). With no translator installed, they come back as the
    // source strings listed below.
    CTexts::retranslate();
    EXPECT_EQ(CTexts::title(GetParam().id), QString::fromLatin1(GetParam().title));
    EXPECT_EQ(CTexts::toolTip(GetParam().id), QString::fromLatin1(GetParam().toolTip));
}

// The final case expects empty strings for id 0. Each test is named "Id" followed by its id, so no
// id may appear twice in the list.
INSTANTIATE_TEST_SUITE_P(
    Panels, PanelTexts,
    ::testing::Values(
        TextCase{EnhParams, "EnhancementParameters", "All the parameters for the image enhancement"},
        TextCase{ImageNavigator, "Image Navigator", "Tools for zooming/moving within image"},
        TextCase{ResizeCropping, "Resize / Crop", "Tools for resizing / cropping"},
        TextCase{OriginalImageInfo, "Original Image Info", "Contains information of the original image"},
        TextCase{EnhancementResults, "Enhancement Result", "Contains information for the enhanced images"},
        TextCase{ProcessInfo, "Process Info",
                 "Contains statistical info about processing times of the enhanced images"},
        TextCase{DisplayMode, "Display Mode",
                 "Different modes for comparing the enhanced image with the original image"},
        TextCase{ManualCorrections, "Manual Corrections", "Tools for manual corrections of an image"},
        TextCase{0, "", ""}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return "Id" + std::to_string(info.param.id); });

}  // namespace
