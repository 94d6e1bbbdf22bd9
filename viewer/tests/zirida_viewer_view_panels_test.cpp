// The main window with its navigator, display-mode and information panels:
// zoom requests redisplay only when the mode or factor changes, curtain
// moves of a hundredth or less are not redrawn, the alpha switch cycles its
// three modes, the navigator band scrolls the view, and the information
// panels follow an open and a language change.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <ostream>
#include <string>
#include <vector>

#include "support/panel_test_window.h"
#include "viewer/config/tab_item.h"
#include "viewer/panels/image_navigator_label.h"
#include "viewer/panels/widget_display_mode.h"
#include "viewer/panels/widget_enhancement_results.h"
#include "viewer/panels/widget_image_navigator.h"
#include "viewer/panels/widget_original_image_info.h"
#include "viewer/panels/widget_process_info.h"

namespace {

using viewer_testing::PanelTestWindow;

// Each test builds its own PanelTestWindow, which holds a left and a right copy of every panel,
// and a temporary folder for the image it opens.
class ViewPanelsTest : public ::testing::Test {
  protected:
    // Writes a PNG of the size (with an alpha channel when asked) and opens
    // it through the window's open button.
    void Open(int width, int height, bool alpha) {
        // An ASSERT here returns only from Open, so a test that calls it carries on; the check of
        // the info label below is what makes a failed open visible.
        ASSERT_TRUE(m_folder.isValid());
        // The ARGB32 fill uses alpha 128, so the saved PNG keeps an alpha channel; RGB32 gives an
        // opaque image and hides the alpha switch.
        QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        image.fill(alpha ? qRgba(200, 120, 40, 128) : qRgb(200, 120, 40));
        // The name is fixed, so a second Open in the same test overwrites the first file.
        const QString path = m_folder.filePath(QStringLiteral("photo.png"));
        ASSERT_TRUE(image.save(path, "PNG"));
        // The answerer lives only for this open and answers the file dialog that the open button
        // shows with the new path.
        viewer_testing::ModalAnswerer answerer;
        answerer.AnswerFileDialog(path);
        m_window->form().pButtonOpenImage->click();
        EXPECT_TRUE(answerer.Unexpected().isEmpty())
            << answerer.Unexpected().join(QStringLiteral(", ")).toStdString();
        // No pending answer means the file dialog really appeared and took the path.
        EXPECT_EQ(answerer.Pending(), 0u);
        ASSERT_FALSE(m_window->form().pLabelImageInfo->text().isEmpty()) << "the image did not open";
        // Clears the caption written by the open, so the test's first Redisplayed call counts only
        // what happens after opening.
        Redisplayed();
    }
    // Whether the view was composed since the last call: every composition
    // sets the caption above the image.
    bool Redisplayed() {
        // Reading and then clearing means a second call with no composition in between returns
        // false, so each call covers only the time since the previous one.
        QLabel* caption = m_window->form().pLabelImageVersion;
        const bool composed = !caption->text().isEmpty();
        caption->clear();
        return composed;
    }
    // Both copies of a panel drive the same window; left picks which copy sends the signal.
    CWidgetImageNavigator& Navigator(bool left = true) {
        return left ? *m_window.Left<CWidgetImageNavigator>(ImageNavigator)
                    : *m_window.Right<CWidgetImageNavigator>(ImageNavigator);
    }
    CWidgetDisplayMode& DisplayModePanel(bool left = true) {
        return left ? *m_window.Left<CWidgetDisplayMode>(DisplayMode)
                    : *m_window.Right<CWidgetDisplayMode>(DisplayMode);
    }
    // Looks the field up by object name, so renaming it in the form makes findChild return null
    // and this dereference fail.
    QString PercentageText(bool left = true) {
        return Navigator(left).findChild<QLineEdit*>(QStringLiteral("pLineEditPercentage"))->text();
    }

    PanelTestWindow m_window;
    QTemporaryDir m_folder;
};

// Only Factor reads ZoomRequest::factor; the other kinds pass 0, which is ignored.
enum ZoomKind { Fit, Fill, OneToOne, Factor };

struct ZoomRequest {
    ZoomKind kind;
    double factor;
};

// redisplays needs one entry per request, because the loop indexes it by the request's position.
struct ZoomCase {
    const char* name;
    std::vector<ZoomRequest> requests;
    // Whether each request composed the view again.
    std::vector<bool> redisplays;
    // The navigator's percentage after the last request; empty: not checked.
    const char* percentage;
};

// Rows print as their names in failure messages.
void PrintTo(const ZoomCase& row, std::ostream* out) { *out << row.name; }

class ZoomStep : public ViewPanelsTest, public ::testing::WithParamInterface<ZoomCase> {};

TEST_P(ZoomStep, RedisplaysOnlyWhenModeOrFactorChanges) {
    const ZoomCase& row = GetParam();
    Open(64, 48, false);
    // Even requests come from the left navigator and odd ones from the right, so a repeat from the
    // other copy must still count as the same zoom step.
    for (size_t i = 0; i < row.requests.size(); ++i) {
        // The left and the right navigator reach the same zoom step.
        CWidgetImageNavigator& navigator = Navigator(i % 2 == 0);
        switch (row.requests[i].kind) {
            case Fit:
                emit navigator.signalDisplayImageInFitMode();
                break;
            case Fill:
                emit navigator.signalDisplayImageInFillMode();
                break;
            case OneToOne:
                emit navigator.signalDisplayImageIn1To1Mode();
                break;
            case Factor:
                emit navigator.signalDisplayImageInFactorMode(row.requests[i].factor);
                break;
        }
        // Redisplayed clears the caption, so each request is judged on its own.
        EXPECT_EQ(Redisplayed(), row.redisplays[i]) << "request " << i;
    }
    // Checks the first character, so the empty percentage of a row skips both navigator checks.
    if (*row.percentage != '\0') {
        EXPECT_EQ(PercentageText(true), QLatin1String(row.percentage));
        EXPECT_EQ(PercentageText(false), QLatin1String(row.percentage));
    }
}

// For example, a factor of 1.5 sent twice composes once and shows "150", and Fit straight after
// opening composes nothing because opening already shows the image in fit mode.
INSTANTIATE_TEST_SUITE_P(
    Requests, ZoomStep,
    ::testing::Values(
        ZoomCase{"FitIsTheModeAfterOpening", {{Fit, 0}}, {false}, ""},
        ZoomCase{"FillTwice", {{Fill, 0}, {Fill, 0}}, {true, false}, ""},
        ZoomCase{"SameFactorTwice", {{Factor, 1.5}, {Factor, 1.5}}, {true, false}, "150"},
        ZoomCase{"TwoFactors", {{Factor, 1.5}, {Factor, 2.0}}, {true, true}, "200"},
        ZoomCase{"OneToOneTwiceThenFit", {{OneToOne, 0}, {OneToOne, 0}, {Fit, 0}}, {true, false, true}, ""},
        ZoomCase{"OneToOne", {{OneToOne, 0}}, {true}, "100"}),
    [](const ::testing::TestParamInfo<ZoomCase>& info) { return std::string(info.param.name); });

// No image is open, so a fill request leaves the caption empty.
TEST_F(ViewPanelsTest, ZoomWithoutAnImageShowsNothing) {
    emit Navigator().signalDisplayImageInFillMode();
    EXPECT_FALSE(Redisplayed());
}

struct CurtainCase {
    const char* name;
    std::vector<double> fractions;
    std::vector<bool> redisplays;
};

void PrintTo(const CurtainCase& row, std::ostream* out) { *out << row.name; }

class CurtainStep : public ViewPanelsTest, public ::testing::WithParamInterface<CurtainCase> {};

TEST_P(CurtainStep, RedrawsOnlyMovesOfMoreThanAHundredthFromTheLastDrawn) {
    const CurtainCase& row = GetParam();
    Open(64, 48, false);
    CViewerSettings& settings = m_window->viewerSettings();
    // The curtain as last drawn: half.
    settings.resizeCroppingState.curtainFraction = 0.5;
    emit DisplayModePanel().signalDisplayCurtainFractionChanged();
    Redisplayed();
    for (size_t i = 0; i < row.fractions.size(); ++i) {
        settings.resizeCroppingState.curtainFraction = row.fractions[i];
        // Odd moves come from the right display-mode panel; both copies reach the same last drawn
        // position.
        emit DisplayModePanel(i % 2 == 1).signalDisplayCurtainFractionChanged();
        EXPECT_EQ(Redisplayed(), row.redisplays[i]) << "move " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Moves, CurtainStep,
    ::testing::Values(CurtainCase{"HalfAHundredthAndBack", {0.505, 0.5}, {false, false}},
                      CurtainCase{"TwoHundredths", {0.52}, {true}},
                      CurtainCase{"TwoHundredthsDown", {0.48}, {true}},
                      // Small steps add up against the last drawn position.
                      CurtainCase{
                          "CreepingSteps", {0.505, 0.509, 0.512, 0.515}, {false, false, true, false}}),
    [](const ::testing::TestParamInfo<CurtainCase>& info) { return std::string(info.param.name); });

// The test expects slider value 400 to set the fraction to 0.8; 402 then moves the curtain by
// 0.004, under a hundredth, so nothing is redrawn.
TEST_F(ViewPanelsTest, CurtainSliderReachesTheWindow) {
    Open(64, 48, false);
    auto* slider = DisplayModePanel().findChild<QSlider*>(QStringLiteral("pSliderDisplayMode"));
    ASSERT_NE(slider, nullptr);
    slider->setValue(400);
    EXPECT_TRUE(Redisplayed());
    EXPECT_DOUBLE_EQ(m_window->viewerSettings().resizeCroppingState.curtainFraction, 0.8);
    // The control update brings the other copy's slider along.
    auto* other = DisplayModePanel(false).findChild<QSlider*>(QStringLiteral("pSliderDisplayMode"));
    EXPECT_EQ(other->value(), 400);
    slider->setValue(402);
    EXPECT_FALSE(Redisplayed());
}

// Index 0 is chosen and its composition cleared first, so the later check sees only the
// composition caused by choosing index 2.
TEST_F(ViewPanelsTest, DisplayModeChoiceRedisplays) {
    Open(64, 48, false);
    auto* combo = DisplayModePanel().findChild<QComboBox*>(QStringLiteral("pComboBoxDisplayMode"));
    ASSERT_EQ(combo->count(), 4);
    combo->setCurrentIndex(0);
    Redisplayed();
    {
        // Choosing index 2 shows a message box, answered Ok; the block ends the answerer before
        // the caption is checked.
        viewer_testing::ModalAnswerer answerer;
        answerer.AnswerMessageBox(QMessageBox::Ok);
        combo->setCurrentIndex(2);
    }
    EXPECT_TRUE(Redisplayed());
}

// Without an image the switch still steps the setting 0, 1, 2, 0, 1, but nothing is composed and
// both navigators report -1.
TEST_F(ViewPanelsTest, AlphaSwitchCyclesWithoutAnImageAndShowsNothing) {
    CViewerSettings& settings = m_window->viewerSettings();
    settings.alphaMode = 0;
    for (int expected : {1, 2, 0, 1}) {
        emit Navigator().signalToggleAlphaModeDisplay();
        EXPECT_EQ(settings.alphaMode, expected);
        EXPECT_FALSE(Redisplayed());
        EXPECT_EQ(Navigator(true).alphaDisplayMode(), -1);
        EXPECT_EQ(Navigator(false).alphaDisplayMode(), -1);
    }
}

// After opening an image with alpha the mode starts at 0; each click on the right copy's button
// must change both navigators and compose the view again.
TEST_F(ViewPanelsTest, AlphaSwitchWithAnImageReachesBothNavigators) {
    Open(64, 48, true);
    CViewerSettings& settings = m_window->viewerSettings();
    EXPECT_EQ(settings.alphaMode, 0);
    EXPECT_EQ(Navigator(true).alphaDisplayMode(), 0);
    EXPECT_FALSE(Navigator(true).findChild<QPushButton*>(QStringLiteral("pButtonAlphaDisp"))->isHidden());
    for (int expected : {1, 2, 0}) {
        Navigator(false).findChild<QPushButton*>(QStringLiteral("pButtonAlphaDisp"))->click();
        EXPECT_EQ(settings.alphaMode, expected);
        EXPECT_EQ(Navigator(true).alphaDisplayMode(), expected);
        EXPECT_EQ(Navigator(false).alphaDisplayMode(), expected);
        EXPECT_TRUE(Redisplayed());
    }
}

// An opaque image gives -1 and hides the switch button in the right copy as well.
TEST_F(ViewPanelsTest, ImageWithoutAlphaHidesTheAlphaSwitch) {
    Open(64, 48, false);
    EXPECT_EQ(Navigator(true).alphaDisplayMode(), -1);
    EXPECT_TRUE(Navigator(false).findChild<QPushButton*>(QStringLiteral("pButtonAlphaDisp"))->isHidden());
}

// At 1:1 a 1200x900 image is larger than the scroll area, so both scroll bars get a range;
// processEvents lets the layout settle before the ranges are read.
TEST_F(ViewPanelsTest, NavigatorBandScrollsTheView) {
    Open(1200, 900, false);
    emit Navigator().signalDisplayImageIn1To1Mode();
    QApplication::processEvents();
    QScrollArea* area = m_window->form().pImageScrollArea;
    QScrollBar* horizontal = area->horizontalScrollBar();
    QScrollBar* vertical = area->verticalScrollBar();
    ASSERT_GT(horizontal->maximum(), 0);
    ASSERT_GT(vertical->maximum(), 0);
    emit Navigator(false).signalImageNavigatorRubberBandMoved(QPoint(50, 20), QSize(200, 150));
    // The expected scroll positions 300 and 120 are capped at the bar's maximum, so a smaller
    // range still yields a definite value.
    EXPECT_EQ(horizontal->value(), std::min(300, horizontal->maximum()));
    EXPECT_EQ(vertical->value(), std::min(120, vertical->maximum()));
    // The scroll bars' movement places the band over the visible part in
    // both navigators.
    for (bool left : {true, false}) {
        auto* label =
            Navigator(left).findChild<CImageNavigatorLabel*>(QStringLiteral("pLabelImageNavigator"));
        EXPECT_TRUE(label->bandVisible()) << (left ? "left" : "right");
    }
}

// The alpha image gives a tooltip naming the alpha channel; 64x48 is 3072 pixels, 0.003 MPixel,
// shown with two decimals as 0.00.
TEST_F(ViewPanelsTest, InformationPanelsFollowAnOpenAndALanguageChange) {
    Open(64, 48, true);
    for (bool left : {true, false}) {
        auto* original = left ? m_window.Left<CWidgetOriginalImageInfo>(OriginalImageInfo)
                              : m_window.Right<CWidgetOriginalImageInfo>(OriginalImageInfo);
        auto* results = left ? m_window.Left<CWidgetEnhancementResults>(EnhancementResults)
                             : m_window.Right<CWidgetEnhancementResults>(EnhancementResults);
        auto label = [](QWidget* panel, const char* name) {
            return panel->findChild<QLabel*>(QLatin1String(name));
        };
        // The value stands beside the panel's own "Size:" caption.
        EXPECT_EQ(label(original, "pLabelImageInfo")->text(), QStringLiteral("64x48 Pixel, 0.00 MPixel"));
        EXPECT_EQ(label(original, "pLabelSize")->text(), QStringLiteral("Size:"));
        EXPECT_EQ(label(original, "pLabelImageOrigFilename")->text(),
                  m_window->form().pLabelImageOrigFilename->text());
        EXPECT_FALSE(label(original, "pLabelImageOrigFilename")->text().isEmpty());
        EXPECT_EQ(label(original, "pLabelImageCCInfo")->text(), m_window->form().pLabelImageCCInfo->text());
        EXPECT_EQ(label(original, "pLabelImageOrigFilename")->toolTip(),
                  QStringLiteral("Available image metadata: \nAlpha Channel available"));
        EXPECT_EQ(label(results, "pLabelImageEnhanceSize")->text(), QStringLiteral("Size: 64x48 Pixel"));
        // Nothing has been enhanced yet, so the results label stays empty while the size label
        // already shows the open image.
        EXPECT_TRUE(label(results, "pLabelImageEnhanceResults")->text().isEmpty());
    }

    // A language change shows the open image's texts again.
    const std::initializer_list<QWidget*> panels{
        m_window.Left<CWidgetOriginalImageInfo>(OriginalImageInfo),
        m_window.Right<CWidgetOriginalImageInfo>(OriginalImageInfo),
        m_window.Left<CWidgetEnhancementResults>(EnhancementResults),
        m_window.Right<CWidgetEnhancementResults>(EnhancementResults),
        m_window.Left<CWidgetProcessInfo>(ProcessInfo),
        m_window.Right<CWidgetProcessInfo>(ProcessInfo)};
    // Each entry joins a label's object name and its text, so a label that changes text or goes
    // missing shows up as a difference between the two lists.
    QStringList before;
    for (QWidget* panel : panels)
        for (QLabel* label : panel->findChildren<QLabel*>())
            before << label->objectName() + QStringLiteral("=") + label->text();
    // Setting language 0 must rebuild every label with the open image's values; a retranslation
    // that reset a value would make after differ from before.
    m_window->SetLanguage(0);
    QStringList after;
    for (QWidget* panel : panels)
        for (QLabel* label : panel->findChildren<QLabel*>())
            after << label->objectName() + QStringLiteral("=") + label->text();
    EXPECT_EQ(after, before);
}

// No image is needed; the text set on the window must appear in the label of both process-info
// copies.
TEST_F(ViewPanelsTest, ProcessInfoTextReachesBothPanels) {
    m_window->SetProcessInfoText(QStringLiteral("Processing time: 12 ms"));
    for (CWidgetProcessInfo* panel :
         {m_window.Left<CWidgetProcessInfo>(ProcessInfo), m_window.Right<CWidgetProcessInfo>(ProcessInfo)}) {
        EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("pLabelProcessInfo"))->text(),
                  QStringLiteral("Processing time: 12 ms"));
    }
}

}  // namespace
