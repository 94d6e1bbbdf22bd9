// The main window's panel columns, show/hide bars, thumbnail strip and the
// sizing of the image label. Every entry is created once; rebuilding a
// column only moves entries in and out of the column's layout.
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "viewer/panels/image_label.h"
#include "viewer/panels/show_hide_bar.h"
#include "viewer/panels/widget_display_mode.h"
#include "viewer/panels/widget_enhancement_parameters.h"
#include "viewer/panels/widget_enhancement_results.h"
#include "viewer/panels/widget_image_navigator.h"
#include "viewer/panels/widget_image_thumbnails.h"
#include "viewer/panels/widget_manual_corrections.h"
#include "viewer/panels/widget_original_image_info.h"
#include "viewer/panels/widget_process_info.h"
#include "viewer/panels/widget_resize_cropping.h"
#include "viewer/shell/image_label_geometry.h"
#include "viewer/shell/texts.h"
#include "viewer/shell/zirida_viewer.h"

namespace {

// Per panel id: the name part of its buttons' object names and slots, and
// the fixed height of its frame.
struct TabEntryKind {
    // Joined after the prefix "buttonLeft" or "buttonRight" to form the button's object name, so
    // the row for the navigator gives "buttonLeftImageNavigator" and "buttonRightImageNavigator".
    const char* name;
    // Set as both the minimum and the maximum height of the entry's frame in AddTabItem, so a
    // frame never grows or shrinks with the column.
    int frameHeight;
};
// Indexed by id - 1 in both columns, so row k describes panel id k + 1. The rows must keep the
// order of the ids, or buttons get the wrong names and frames the wrong heights.
const TabEntryKind kTabEntryKinds[kTabItemCount] = {
    {"EnhancementParameters", 800},
    {"ImageNavigator", 250},
    {"ResizeCropping", 370},
    {"OriginalInfo", 100},
    {"EnhancementResults", 150},
    {"ProcessInfo", 100},
    {"DisplayMode", 90},
    {"ManualCorrections", 310},
};

// Panels are created in this order (the enhancement parameters only on the
// left).
const int32_t kPanelCreationOrder[] = {EnhParams,         ResizeCropping,     DisplayMode, ImageNavigator,
                                       OriginalImageInfo, EnhancementResults, ProcessInfo, ManualCorrections};

// Each column's spacer is made once and is only removed from and re-added to its layout after
// that. It expands vertically, so when it is appended last it pushes the buttons and frames to the
// top of the column.
QSpacerItem* NewColumnSpacer() {
    return new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
}

}  // namespace

// Maps a panel id to its slot. The left column holds ids 1 to kTabItemCount at index id - 1. The
// right column starts at id 2, so id 2 is rightEntries[0], and the right column has no slot for id
// 1. An id outside the column's range gives nullptr, and the callers use that to skip the
// parameters panel on the right.
ZiridaViewer::TabEntry* ZiridaViewer::Entry(bool left, int32_t id) {
    if (left) return (id >= 1 && id <= kTabItemCount) ? &leftEntries[size_t(id - 1)] : nullptr;
    return (id >= 2 && id <= kTabItemCount) ? &rightEntries[size_t(id - 2)] : nullptr;
}

// Reuses Entry's index mapping; the const_cast only lets the const callers share it, and the
// pointer handed back is const.
const ZiridaViewer::TabEntry* ZiridaViewer::LeftEntry(int32_t id) const {
    return const_cast<ZiridaViewer*>(this)->Entry(true, id);
}

const ZiridaViewer::TabEntry* ZiridaViewer::RightEntry(int32_t id) const {
    return const_cast<ZiridaViewer*>(this)->Entry(false, id);
}

// Works in three passes. First it makes a button and a parentless frame for every id of the
// column. Then it gives each frame its layout and panel in kPanelCreationOrder rather than in id
// order. Last it marks every entry closed. Nothing is put into the column here; BuildLeftTab and
// BuildRightTab place the entries.
void ZiridaViewer::BuildTabEntries(bool left) {
    const int32_t first = left ? 1 : 2;
    for (int32_t id = first; id <= kTabItemCount; ++id) {
        TabEntry& entry = *Entry(left, id);
        entry.button = new QPushButton(CTexts::title(id));
        // Makes layouts use the button's own widget rectangle instead of the style's layout item
        // rectangle, so buttons line up with the frames under them.
        entry.button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
        entry.button->setObjectName((left ? QStringLiteral("buttonLeft") : QStringLiteral("buttonRight")) +
                                    QLatin1String(kTabEntryKinds[id - 1].name));
        entry.button->setToolTip(CTexts::toolTip(id));
        // The frame stays without a parent until AddTabItem puts it into a column, which is why
        // UpdateLeftTabFrames checks whether the frame is in the column before showing it.
        entry.frame = new QFrame(nullptr, Qt::WindowFlags());
    }
    (left ? leftSpacer : rightSpacer) = NewColumnSpacer();
    // The creation order includes EnhParams, for which Entry returns nullptr on the right.
    for (int32_t id : kPanelCreationOrder) {
        TabEntry* entry = Entry(left, id);
        if (!entry) continue;  // the right column has no parameters entry
        entry->layout = new QHBoxLayout();
        // Gives a 5-pixel gap above and below each panel and none at the sides.
        entry->layout->setContentsMargins(0, 5, 0, 5);
        entry->layout->setSpacing(0);
        entry->frame->setLayout(entry->layout);
        entry->panel = NewTabPanel(id);
    }
    // Every entry starts closed; AddTabItem later sets the state from the saved tab list.
    for (int32_t id = first; id <= kTabItemCount; ++id) Entry(left, id)->open = false;
}

// Each call makes a new parentless widget, so the left and right columns each get their own
// instance of a panel. Only the parameters panel is also kept in enhancementParameters, and it is
// only made for the left column. Any other id gives nullptr.
QWidget* ZiridaViewer::NewTabPanel(int32_t id) {
    switch (id) {
        case EnhParams:
            enhancementParameters = new CWidgetEnhancementParameters(this, nullptr);
            return enhancementParameters;
        case ImageNavigator:
            return new CWidgetImageNavigator(this, nullptr);
        case ResizeCropping:
            return new CWidgetResizeCropping(this, nullptr);
        case OriginalImageInfo:
            return new CWidgetOriginalImageInfo(nullptr);
        case EnhancementResults:
            return new CWidgetEnhancementResults(nullptr);
        case ProcessInfo:
            return new CWidgetProcessInfo(nullptr);
        case DisplayMode:
            return new CWidgetDisplayMode(this, nullptr);
        case ManualCorrections:
            return new CWidgetManualCorrections(this, nullptr);
        default:
            return nullptr;
    }
}

void ZiridaViewer::BuildLeftTabWidgets() {
    BuildTabEntries(true);
    // leftEntries[k] holds id k + 1, so these connections follow the row order of kTabEntryKinds,
    // with the parameters button at index 0.
    connect(leftEntries[0].button, SIGNAL(clicked()), this,
            SLOT(onTabButtonLeftEnhancementParametersClicked()));
    connect(leftEntries[1].button, SIGNAL(clicked()), this, SLOT(onTabButtonLeftImageNavigatorClicked()));
    connect(leftEntries[2].button, SIGNAL(clicked()), this, SLOT(onTabButtonLeftResizeCroppingClicked()));
    connect(leftEntries[3].button, SIGNAL(clicked()), this, SLOT(onTabButtonLeftOriginalInfoClicked()));
    connect(leftEntries[4].button, SIGNAL(clicked()), this, SLOT(onTabButtonLeftEnhancementResultsClicked()));
    connect(leftEntries[5].button, SIGNAL(clicked()), this, SLOT(onTabButtonLeftProcessInfoClicked()));
    connect(leftEntries[6].button, SIGNAL(clicked()), this, SLOT(onTabButtonLeftDisplayModeClicked()));
    connect(leftEntries[7].button, SIGNAL(clicked()), this, SLOT(onTabButtonLeftManualCorrectionsClicked()));
}

void ZiridaViewer::BuildRightTabWidgets() {
    BuildTabEntries(false);
    // rightEntries[k] holds id k + 2, so index 0 here is the navigator and the slots shift by one
    // against the left column.
    connect(rightEntries[0].button, SIGNAL(clicked()), this, SLOT(onTabButtonRightImageNavigatorClicked()));
    connect(rightEntries[1].button, SIGNAL(clicked()), this, SLOT(onTabButtonRightResizeCroppingClicked()));
    connect(rightEntries[2].button, SIGNAL(clicked()), this, SLOT(onTabButtonRightOriginalInfoClicked()));
    connect(rightEntries[3].button, SIGNAL(clicked()), this,
            SLOT(onTabButtonRightEnhancementResultsClicked()));
    connect(rightEntries[4].button, SIGNAL(clicked()), this, SLOT(onTabButtonRightProcessInfoClicked()));
    connect(rightEntries[5].button, SIGNAL(clicked()), this, SLOT(onTabButtonRightDisplayModeClicked()));
    connect(rightEntries[6].button, SIGNAL(clicked()), this,
            SLOT(onTabButtonRightManualCorrectionsClicked()));
}

void ZiridaViewer::BuildThumbnailStrip() {
    // The strip's layout has no margins or spacing, so the thumbnail widget fills pThumbnail frame
    // edge to edge.
    thumbnailLayout = new QHBoxLayout();
    thumbnailLayout->setContentsMargins(0, 0, 0, 0);
    thumbnailLayout->setSpacing(0);
    ui.pFrameThumbnails->setLayout(thumbnailLayout);
    thumbnails = new CWidgetImageThumbnails(this, nullptr);
    thumbnailLayout->addWidget(thumbnails);
}

void ZiridaViewer::InitShowHideBars() {
    // Each bar's click goes to its own slot, which updates the matching menu check and shows or
    // hides that bar's area.
    connect(ui.pShowHideTop, SIGNAL(signalShowHideBarClicked(bool)), this,
            SLOT(on_LeftMouseClickShowHideTop(bool)));
    connect(ui.pShowHideBottom, SIGNAL(signalShowHideBarClicked(bool)), this,
            SLOT(on_LeftMouseClickShowHideBottom(bool)));
    connect(ui.pShowHideLeft, SIGNAL(signalShowHideBarClicked(bool)), this,
            SLOT(on_LeftMouseClickShowHideLeft(bool)));
    connect(ui.pShowHideRight, SIGNAL(signalShowHideBarClicked(bool)), this,
            SLOT(on_LeftMouseClickShowHideRight(bool)));
    const QString top = QStringLiteral(":/Icons/Arrow3Top.ico");
    const QString bottom = QStringLiteral(":/Icons/Arrow3Bottom.ico");
    const QString left = QStringLiteral(":/Icons/Arrow3Left.ico");
    const QString right = QStringLiteral(":/Icons/Arrow3Right.ico");
    // The top and bottom bars get the top and bottom arrows in opposite order, and likewise the
    // left and right bars, so each pair of bars shows mirrored icons.
    ui.pShowHideTop->initialize(0, true, top, bottom, tr("Hide the image / enhancement info"),
                                tr("Show the image / enhancement info"));
    ui.pShowHideBottom->initialize(1, true, bottom, top, tr("Hide the image thumbnails"),
                                   tr("Show the image thumbnails"));
    ui.pShowHideLeft->initialize(2, true, left, right, tr("Hide the left tab (enhancement parameters, ...)"),
                                 tr("Show the left tab (enhancement parameters, ...)"));
    ui.pShowHideRight->initialize(3, true, right, left, tr("Hide the right tab (...)"),
                                  tr("Show the right tab (...)"));
}

void ZiridaViewer::SetActionsCheckable() {
    // The language and processing-mode actions become checkable; their check states are not set
    // here.
    for (QAction* action : {ui.actionEnglish, ui.actionGerman, ui.actionFrench, ui.actionSpanish,
                            ui.actionSingle_Image_Processing, ui.actionBatch_Processing})
        action->setCheckable(true);
    const std::pair<QAction*, CShowHideBar*> tabs[] = {{ui.actionLeft_Tab, ui.pShowHideLeft},
                                                       {ui.actionRight_Tab, ui.pShowHideRight},
                                                       {ui.actionTop_Tab, ui.pShowHideTop},
                                                       {ui.actionBottom_Tab, ui.pShowHideBottom}};
    for (const auto& tab : tabs) {
        tab.first->setCheckable(true);
        // Each tab action starts checked to match whether its bar currently shows its area.
        tab.first->setChecked(tab.second->isShown());
    }
    // Saving and enhancing start disabled here.
    ui.actionSave_Image->setEnabled(false);
    ui.actionEnhance_Image->setEnabled(false);
}

void ZiridaViewer::SetBatchLabelWidths() {
    // Setting the minimum and maximum to the same value fixes the width: 400 pixels for the batch
    // text and 100 for the failure count.
    ui.pLabelBatchProcessing->setMinimumWidth(400);
    ui.pLabelBatchProcessing->setMaximumWidth(400);
    ui.pLabelBatchProcessingNrFailed->setMinimumWidth(100);
    ui.pLabelBatchProcessingNrFailed->setMaximumWidth(100);
}

// Reapplies the titles and tooltips from CTexts to both columns. It skips the right column's
// missing id 1 and any entry whose button does not exist yet, so it can run before the entries are
// built.
void ZiridaViewer::SetTabButtonTexts() {
    for (int32_t id = 1; id <= kTabItemCount; ++id) {
        for (bool left : {true, false}) {
            TabEntry* entry = Entry(left, id);
            if (entry == nullptr || entry->button == nullptr) continue;
            entry->button->setText(CTexts::title(id));
            entry->button->setToolTip(CTexts::toolTip(id));
        }
    }
}

// Returns false only when the column has no slot for the id. A manual-corrections item that the
// settings hide still counts as handled but is never placed, so it stays out of the column and its
// frame stays hidden. The button and then the frame are appended, so the column follows the order
// of the list. The open state is stored but not shown here; UpdateLeftTabFrames and
// UpdateRightTabFrames apply it.
bool ZiridaViewer::AddTabItem(bool left, const CTabItem& item) {
    TabEntry* entry = Entry(left, item.id());
    if (entry == nullptr) return false;
    if (item.id() == ManualCorrections && settings.supportedModes.hideManualCorrections) return true;
    QVBoxLayout* column = left ? ui.pLeftTabVerticalLayout : ui.pRightTabVerticalLayout;
    column->addWidget(entry->button);
    entry->button->show();
    column->addWidget(entry->frame);
    const int height = kTabEntryKinds[item.id() - 1].frameHeight;
    entry->frame->setMinimumHeight(height);
    entry->frame->setMaximumHeight(height);
    entry->layout->addWidget(entry->panel);
    entry->open = item.isOpen();
    return true;
}

// Takes every entry out of the column. All entries except the parameters panel are also hidden and
// closed. The spacer is removed without being deleted, so BuildLeftTab can append it last again.
void ZiridaViewer::RemoveLeftTabItems() {
    for (int32_t id = 1; id <= kTabItemCount; ++id) {
        TabEntry& entry = *Entry(true, id);
        ui.pLeftTabVerticalLayout->removeWidget(entry.button);
        ui.pLeftTabVerticalLayout->removeWidget(entry.frame);
        // The enhancement parameters always come back to this column.
        if (id == EnhParams) continue;
        entry.button->hide();
        entry.frame->hide();
        entry.open = false;
    }
    ui.pLeftTabVerticalLayout->removeItem(leftSpacer);
}

// Unlike the left column, every right entry is hidden and closed, because none of them is sure to
// come back.
void ZiridaViewer::RemoveRightTabItems() {
    for (int32_t id = 2; id <= kTabItemCount; ++id) {
        TabEntry& entry = *Entry(false, id);
        ui.pRightTabVerticalLayout->removeWidget(entry.button);
        ui.pRightTabVerticalLayout->removeWidget(entry.frame);
        entry.open = false;
        entry.button->hide();
        entry.frame->hide();
    }
    ui.pRightTabVerticalLayout->removeItem(rightSpacer);
}

// Rebuilds the column from the saved list in its order and then appends the spacer. With an empty
// list the column holds only the spacer. Frame visibility is left to UpdateLeftTabFrames.
void ZiridaViewer::BuildLeftTab() {
    RemoveLeftTabItems();
    CTabItem item;
    // first and next return true once there is no item left, so the loop runs while end is false.
    for (bool end = settings.display.leftTabList.first(item); !end;
         end = settings.display.leftTabList.next(item))
        AddTabItem(true, item);
    ui.pLeftTabVerticalLayout->addItem(leftSpacer);
}

void ZiridaViewer::BuildRightTab() {
    RemoveRightTabItems();
    CTabItem item;
    for (bool end = settings.display.rightTabList.first(item); !end;
         end = settings.display.rightTabList.next(item))
        AddTabItem(false, item);
    ui.pRightTabVerticalLayout->addItem(rightSpacer);
}

void ZiridaViewer::UpdateLeftTabFrames() {
    // A frame outside the column has no parent: shown, it would become a
    // window of its own.
    for (TabEntry& entry : leftEntries) {
        // This is true only for frames that AddTabItem placed in the column during the last
        // rebuild.
        const bool inColumn = ui.pLeftTabVerticalLayout->indexOf(entry.frame) >= 0;
        entry.frame->setVisible(entry.open && inColumn);
    }
}

void ZiridaViewer::UpdateRightTabFrames() {
    for (TabEntry& entry : rightEntries) {
        const bool inColumn = ui.pRightTabVerticalLayout->indexOf(entry.frame) >= 0;
        entry.frame->setVisible(entry.open && inColumn);
    }
}

// A bar shows only when the settings enable it and its area has something to show. The left bar
// and the left tab action are not changed here.
void ZiridaViewer::UpdateBarVisibility() {
    const CDisplaySettings& display = settings.display;
    ui.pShowHideTop->setVisible(display.showTopBar && !display.isTopBarEmpty());
    ui.pShowHideBottom->setVisible(display.showBottomBar && !display.isBottomBarEmpty());
    ui.pShowHideRight->setVisible(display.showRightBar && !display.isRightTabEmpty());

    ui.pGroupBoxOrigImage->setVisible(display.dispOriginalImageInfo);
    ui.pGroupBoxEnhancementInfo->setVisible(display.dispEnhancementResults);
    ui.pWidgetDisplayInfo->setVisible(display.dispDisplayInfo);
    ui.pFrameThumbnails->setVisible(display.dispImageThumbnails);

    // A right column without its bar is always open.
    if (display.isRightTabEmpty())
        ui.pShowHideRight->setShown(false);
    else
        ui.pShowHideRight->setShown(ui.pShowHideRight->isShown() || !display.showRightBar);

    // The top and bottom tab actions follow whether their areas have content, not the bars' show
    // settings.
    ui.actionBatch_Processing->setEnabled(settings.batchProcessing.supportBatchProcMode);
    ui.actionRight_Tab->setEnabled(!display.isRightTabEmpty());
    ui.actionTop_Tab->setEnabled(!display.isTopBarEmpty());
    ui.actionBottom_Tab->setEnabled(!display.isBottomBarEmpty());
}

// Flips the entry and records the new state in the settings list, so the next BuildLeftTab or
// BuildRightTab reopens it the same way. It then reapplies frame visibility for the column. An id
// with no slot in that column does nothing.
void ZiridaViewer::ToggleTabEntry(bool left, int32_t id) {
    TabEntry* entry = Entry(left, id);
    if (entry == nullptr) return;
    entry->open = !entry->open;
    (left ? settings.display.leftTabList : settings.display.rightTabList).setItemOpen(id, entry->open);
    if (left)
        UpdateLeftTabFrames();
    else
        UpdateRightTabFrames();
}

void ZiridaViewer::onTabButtonLeftEnhancementParametersClicked() { ToggleTabEntry(true, EnhParams); }
void ZiridaViewer::onTabButtonLeftImageNavigatorClicked() { ToggleTabEntry(true, ImageNavigator); }
void ZiridaViewer::onTabButtonLeftResizeCroppingClicked() { ToggleTabEntry(true, ResizeCropping); }
void ZiridaViewer::onTabButtonLeftOriginalInfoClicked() { ToggleTabEntry(true, OriginalImageInfo); }
void ZiridaViewer::onTabButtonLeftEnhancementResultsClicked() { ToggleTabEntry(true, EnhancementResults); }
void ZiridaViewer::onTabButtonLeftProcessInfoClicked() { ToggleTabEntry(true, ProcessInfo); }
void ZiridaViewer::onTabButtonLeftDisplayModeClicked() { ToggleTabEntry(true, DisplayMode); }
void ZiridaViewer::onTabButtonLeftManualCorrectionsClicked() { ToggleTabEntry(true, ManualCorrections); }
void ZiridaViewer::onTabButtonRightImageNavigatorClicked() { ToggleTabEntry(false, ImageNavigator); }
void ZiridaViewer::onTabButtonRightResizeCroppingClicked() { ToggleTabEntry(false, ResizeCropping); }
void ZiridaViewer::onTabButtonRightOriginalInfoClicked() { ToggleTabEntry(false, OriginalImageInfo); }
void ZiridaViewer::onTabButtonRightEnhancementResultsClicked() { ToggleTabEntry(false, EnhancementResults); }
void ZiridaViewer::onTabButtonRightProcessInfoClicked() { ToggleTabEntry(false, ProcessInfo); }
void ZiridaViewer::onTabButtonRightDisplayModeClicked() { ToggleTabEntry(false, DisplayMode); }
void ZiridaViewer::onTabButtonRightManualCorrectionsClicked() { ToggleTabEntry(false, ManualCorrections); }

// The group boxes are shown only when the bar is open and the display settings include them. The
// image label and the window are then repainted with refreshPending set.
void ZiridaViewer::on_LeftMouseClickShowHideTop(bool shown) {
    ui.actionTop_Tab->setChecked(shown);
    ui.pGroupBoxOrigImage->setVisible(shown && settings.display.dispOriginalImageInfo);
    ui.pGroupBoxEnhancementInfo->setVisible(shown && settings.display.dispEnhancementResults);
    refreshPending = true;
    imageLabel->update();
    update();
}

void ZiridaViewer::on_LeftMouseClickShowHideBottom(bool shown) {
    ui.actionBottom_Tab->setChecked(shown);
    // Unlike the top bar, the thumbnail frame follows the bar alone and does not check
    // dispImageThumbnails.
    ui.pFrameThumbnails->setVisible(shown);
    refreshPending = true;
    imageLabel->update();
    update();
}

void ZiridaViewer::on_LeftMouseClickShowHideLeft(bool shown) {
    ui.actionLeft_Tab->setChecked(shown);
    ui.pLeftTab->setVisible(shown);
    refreshPending = true;
    imageLabel->update();
    update();
}

void ZiridaViewer::on_LeftMouseClickShowHideRight(bool shown) {
    ui.actionRight_Tab->setChecked(shown);
    ui.pRightTab->setVisible(shown);
    refreshPending = true;
    imageLabel->update();
    update();
}

void ZiridaViewer::on_actionLeft_Tab_triggered() {
    bool shown = false;
    // toggleShown flips the bar and reports its new state through shown, and the menu check is set
    // from that state.
    ui.pShowHideLeft->toggleShown(shown);
    ui.actionLeft_Tab->setChecked(shown);
}

void ZiridaViewer::on_actionRight_Tab_triggered() {
    bool shown = false;
    ui.pShowHideRight->toggleShown(shown);
    ui.actionRight_Tab->setChecked(shown);
}

void ZiridaViewer::on_actionTop_Tab_triggered() {
    bool shown = false;
    ui.pShowHideTop->toggleShown(shown);
    ui.actionTop_Tab->setChecked(shown);
}

void ZiridaViewer::on_actionBottom_Tab_triggered() {
    bool shown = false;
    ui.pShowHideBottom->toggleShown(shown);
    ui.actionBottom_Tab->setChecked(shown);
}

// Passes the viewport's largest size, the horizontal scroll bar's height and the vertical scroll
// bar's width to the geometry helper. The label is then placed at the scroll area's origin with
// the computed size.
void ZiridaViewer::ComputeImageLabelGeometry(int mode, QSize image, int& displayWidth, int& displayHeight) {
    QScrollArea* area = ui.pImageScrollArea;
    const ImageLabelGeometry geometry = ::ComputeImageLabelGeometry(
        mode, area->maximumViewportSize(), area->horizontalScrollBar()->sizeHint().height(),
        area->verticalScrollBar()->sizeHint().width(), image, zoomModeFactor);
    imageLabel->setGeometry(QRect(QPoint(0, 0), geometry.label));
    // In fit mode the display size is read back from the label after setGeometry, which Qt keeps
    // within the label's minimum and maximum size. Other modes use the display size that the
    // helper worked out.
    if (mode == kZoomFit) {
        displayWidth = imageLabel->width();
        displayHeight = imageLabel->height();
    } else {
        displayWidth = geometry.display.width();
        displayHeight = geometry.display.height();
    }
}
