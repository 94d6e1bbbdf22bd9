// The about box's text and the panel texts shared by the column buttons.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>

#include "viewer/config/tab_item.h"
#include "viewer/shell/dlg_about.h"
#include "viewer/shell/texts.h"

namespace {

TEST(DlgAbout, ShowsProgramNameVersionMakerAndAddress) {
    const QString version = QStringLiteral("V3.00.06 (May 22 2024 14:32:50)\nZIRIDA 1.00.00");
    CDlgAbout dialog(nullptr, version);
    const QString text = dialog.aboutText();
    // The program's bare file name, whatever the working folder.
    const QString program = QFileInfo(QCoreApplication::arguments().at(0)).fileName();
    EXPECT_TRUE(text.startsWith(program + QStringLiteral(" Version: ") + version + QStringLiteral("\n\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QString::number(QDate::currentDate().year())));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n\n") + MakerWebAddress()));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("ZIRIDA Viewer"));
    EXPECT_EQ(dialog.windowFlags() & Qt::WindowType_Mask, Qt::Drawer);
}

struct TextCase {
    int32_t id;
    const char* title;
    const char* toolTip;
};

class PanelTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(PanelTexts, RetranslateGivesTheSourceTextsWithoutTranslators) {
    CTexts::retranslate();
    EXPECT_EQ(CTexts::title(GetParam().id), QString::fromLatin1(GetParam().title));
    EXPECT_EQ(CTexts::toolTip(GetParam().id), QString::fromLatin1(GetParam().toolTip));
}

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
