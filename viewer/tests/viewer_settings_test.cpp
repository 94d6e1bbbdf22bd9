// The viewer's persisted settings: first-start layouts by screen width, the
// tab lists read from a seeded store, write/read round trips and the
// handling of absent keys.
#include <gtest/gtest.h>

#include <QSettings>
#include <vector>

#include "viewer/config/viewer_settings.h"

namespace {

class ViewerSettingsTest : public ::testing::Test {
  protected:
    // Each test starts and ends with an empty store, so seeded or written keys cannot leak into
    // another test.
    void SetUp() override { Store().clear(); }
    void TearDown() override { Store().clear(); }

    // QSettings is a QObject and cannot be copied. Returning a prvalue works because C++17 builds
    // the object in place.
    static QSettings Store() {
        return QSettings(CViewerSettings::kOrganisation, CViewerSettings::kApplication);
    }
    // The keys are written as given, so a test can set up exactly the stored state that
    // readSettings must interpret.
    static void Seed(const std::vector<std::pair<const char*, QVariant>>& values) {
        QSettings store(CViewerSettings::kOrganisation, CViewerSettings::kApplication);
        for (const auto& [key, value] : values) store.setValue(QString::fromLatin1(key), value);
    }
};

// at() fills an item passed by reference. The ids come back in list order.
std::vector<int32_t> Ids(const CTabItemList& list) {
    std::vector<int32_t> ids;
    for (int i = 0; i < list.size(); ++i) {
        CTabItem item;
        list.at(i, item);
        ids.push_back(item.id());
    }
    return ids;
}

struct LayoutCase {
    const char* name;
    int32_t width;
    bool wide;
};

class DefaultLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(DefaultLayout, FollowsTheScreenWidth) {
    CDisplaySettings display;
    // The layout depends on the screen width alone, with no read from the store.
    display.setDefaultLayout(GetParam().width);
    const bool wide = GetParam().wide;
    EXPECT_EQ(display.showTopBar, wide);
    EXPECT_EQ(display.showBottomBar, wide);
    EXPECT_EQ(display.showRightBar, wide);
    EXPECT_EQ(display.dispImageThumbnails, wide);
    // The three info panels are on in both the wide and the narrow layout.
    EXPECT_TRUE(display.dispOriginalImageInfo && display.dispEnhancementResults && display.dispDisplayInfo);
    if (wide) {
        // The wide layout splits the panels, two on the left and four on the right.
        EXPECT_EQ(Ids(display.leftTabList), (std::vector<int32_t>{EnhParams, ProcessInfo}));
        EXPECT_EQ(Ids(display.rightTabList),
                  (std::vector<int32_t>{ImageNavigator, ResizeCropping, DisplayMode, ManualCorrections}));
    } else {
        // The narrow layout puts all six panels on the left and leaves the right list empty.
        EXPECT_EQ(Ids(display.leftTabList),
                  (std::vector<int32_t>{ImageNavigator, EnhParams, ResizeCropping, DisplayMode,
                                        ManualCorrections, ProcessInfo}));
        EXPECT_TRUE(display.isRightTabEmpty());
    }
    // Tab indices count the placed items from 0.
    for (int i = 0; i < display.leftTabList.size(); ++i) {
        CTabItem item;
        display.leftTabList.at(i, item);
        // tabIndex matches the item's position in the list.
        EXPECT_EQ(item.tabIndex(), i);
    }
}

// 1400 is the smallest width given the wide layout and 1399 the largest given the narrow one, so
// the threshold lies between them. A width of 0 falls to the narrow layout.
INSTANTIATE_TEST_SUITE_P(
    Widths, DefaultLayout,
    ::testing::Values(LayoutCase{"Full1920", 1920, true}, LayoutCase{"Edge1400", 1400, true},
                      LayoutCase{"Narrow1399", 1399, false}, LayoutCase{"None0", 0, false}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST_F(ViewerSettingsTest, DefaultsOfTheGroups) {
    // The object is freshly built and never read, so these values are the group defaults.
    const CViewerSettings settings;
    EXPECT_EQ(settings.saveOptions.defaultextension, QStringLiteral("_zirida"));
    EXPECT_EQ(settings.saveOptions.jpegQuality, 95);
    EXPECT_DOUBLE_EQ(settings.saveOptions.dpiResolution, 72.0);
    EXPECT_EQ(settings.saveOptions.dpiSaveMode, 0);
    EXPECT_TRUE(settings.batchProcessing.supportBatchProcMode);
    EXPECT_TRUE(settings.batchProcessing.savebatchproc);
    EXPECT_DOUBLE_EQ(settings.miscellaneous.manualCorrRGBStep, 0.05);
    EXPECT_DOUBLE_EQ(settings.miscellaneous.monochromeToneB, -0.2);
    EXPECT_DOUBLE_EQ(settings.resizeCroppingState.curtainFraction, 0.5);
    EXPECT_EQ(settings.language, 0);
    EXPECT_FALSE(settings.supportedModes.hideManualCorrections);
}

TEST_F(ViewerSettingsTest, LanguageIsAbsentOnTheFirstStart) {
    CViewerSettings settings;
    settings.language = 2;
    // With the key absent, readLanguage returns false and leaves the value already set.
    EXPECT_FALSE(settings.readLanguage());
    EXPECT_EQ(settings.language, 2);
    // Once the key is stored, readLanguage returns true and takes the stored value.
    Seed({{"language", 4}});
    EXPECT_TRUE(settings.readLanguage());
    EXPECT_EQ(settings.language, 4);
}

TEST_F(ViewerSettingsTest, PanelMissingItsIndexStandsInNoTab) {
    // ProcessInfo has its tab and lTab flags but no ixTab key, so it is placed in no tab.
    // EnhParams, with index 0, is the only left item.
    Seed({{"tabProcessInfo", 1},
          {"lTabProcessInfo", 1},
          {"tabEnhParams", 1},
          {"lTabEnhParams", 1},
          {"ixTabEnhParams", 0}});
    CViewerSettings settings;
    settings.readSettings();
    EXPECT_EQ(Ids(settings.display.leftTabList), (std::vector<int32_t>{EnhParams}));
    EXPECT_TRUE(settings.display.isRightTabEmpty());
}

TEST_F(ViewerSettingsTest, LeftListIsSortedByStoredIndex) {
    // The list is sorted by the ix values, not by the order of the keys. EnhParams with index 0
    // comes before ImageNavigator with index 2, even though the indices are not consecutive.
    Seed({{"tabImageNavigator", 1},
          {"lTabImageNavigator", 1},
          {"ixTabImageNavigator", 2},
          {"tabEnhParams", 1},
          {"lTabEnhParams", 1},
          {"ixTabEnhParams", 0},
          {"openTabEnhParams", 1}});
    CViewerSettings settings;
    settings.readSettings();
    EXPECT_EQ(Ids(settings.display.leftTabList), (std::vector<int32_t>{EnhParams, ImageNavigator}));
    CTabItem item;
    settings.display.leftTabList.at(0, item);
    // openTabEnhParams = 1 makes the item open.
    EXPECT_TRUE(item.isOpen());
    // Allow and required flags come from the defaults, never the store.
    EXPECT_FALSE(item.allowRight());
    EXPECT_TRUE(item.isRequired());
    EXPECT_TRUE(settings.display.isRightTabEmpty());
}

TEST_F(ViewerSettingsTest, NoPanelInATabKeepsTheCurrentLists) {
    // Both stored panels have tab 0, so no panel lands in a tab. readSettings then keeps the 1920
    // layout set before it.
    Seed({{"tabEnhParams", 0}, {"lTabEnhParams", 1}, {"ixTabEnhParams", 0}, {"tabDisplayMode", 0}});
    CViewerSettings settings;
    settings.display.setDefaultLayout(1920);
    settings.readSettings();
    EXPECT_EQ(Ids(settings.display.leftTabList), (std::vector<int32_t>{EnhParams, ProcessInfo}));
    EXPECT_EQ(settings.display.rightTabList.size(), 4);
}

TEST_F(ViewerSettingsTest, WriteThenReadGivesTheSameListsAndFlags) {
    CViewerSettings written;
    written.display.setDefaultLayout(1920);
    written.display.rightTabList.setItemOpen(DisplayMode, true);
    // Opening DisplayMode and moving the item at index 2 up change both the order and the state of
    // the right list, so the checks below test that both are stored.
    written.display.rightTabList.moveUp(2);
    written.display.showTopBar = false;
    written.display.dispStyle = 1;
    written.imagesPath = QStringLiteral("/photos/2024");
    written.language = 1;
    written.mode = 1;
    written.displaymode = 5;
    written.saveOptions.usesavepath = 1;
    written.saveOptions.savepath = QStringLiteral("/out");
    written.batchProcessing.savebatchproc = false;
    written.miscellaneous.manualCorrRGBStep = 0.25;
    written.writeSettings();

    CViewerSettings read;
    // The reader starts from the narrow layout, so lists that match the written ones can only have
    // come from the store.
    read.display.setDefaultLayout(1399);
    read.readSettings();
    EXPECT_EQ(Ids(read.display.leftTabList), Ids(written.display.leftTabList));
    EXPECT_EQ(Ids(read.display.rightTabList), Ids(written.display.rightTabList));
    for (int i = 0; i < read.display.rightTabList.size(); ++i) {
        CTabItem a, b;
        read.display.rightTabList.at(i, a);
        written.display.rightTabList.at(i, b);
        EXPECT_EQ(a.isOpen(), b.isOpen()) << i;
    }
    EXPECT_FALSE(read.display.showTopBar);
    EXPECT_TRUE(read.display.showRightBar);
    EXPECT_EQ(read.display.dispStyle, 1);
    EXPECT_EQ(read.imagesPath, QStringLiteral("/photos/2024"));
    EXPECT_EQ(read.language, 1);
    EXPECT_EQ(read.mode, 1);
    EXPECT_EQ(read.displaymode, 5);
    EXPECT_EQ(read.saveOptions.usesavepath, 1);
    EXPECT_EQ(read.saveOptions.savepath, QStringLiteral("/out"));
    EXPECT_FALSE(read.batchProcessing.savebatchproc);
    EXPECT_DOUBLE_EQ(read.miscellaneous.manualCorrRGBStep, 0.25);
    // monochromeToneB was never changed, so it keeps its default through the write and the read.
    EXPECT_DOUBLE_EQ(read.miscellaneous.monochromeToneB, -0.2);

    // Switches are stored as integers, and every panel has its four keys.
    QSettings store = Store();
    // Booleans are stored as integers, so a true switch reads back as the text "1".
    EXPECT_EQ(store.value(QStringLiteral("showRightBar")).toString(), QStringLiteral("1"));
    // OriginalImageInfo sits in no tab of the wide layout, so it is stored with index -1 and tab
    // 0.
    EXPECT_EQ(store.value(QStringLiteral("ixTabOriginalImageInfo")).toInt(), -1);
    EXPECT_EQ(store.value(QStringLiteral("tabOriginalImageInfo")).toInt(), 0);
}

TEST_F(ViewerSettingsTest, AnyNonZeroSwitchIsSet) {
    // A stored 7 reads as true and a stored 0 as false. Both override the values set before the
    // read.
    Seed({{"showTopBar", 7}, {"dispImageThumbnails", 0}});
    CViewerSettings settings;
    settings.display.showTopBar = false;
    settings.display.dispImageThumbnails = true;
    settings.readSettings();
    EXPECT_TRUE(settings.display.showTopBar);
    EXPECT_FALSE(settings.display.dispImageThumbnails);
}

TEST_F(ViewerSettingsTest, AssignmentLeavesTheWorkingValues) {
    CViewerSettings source;
    source.language = 2;
    source.resizeCroppingState.cropping = 1;
    source.resizeCroppingState.curtainFraction = 0.9;
    CViewerSettings target;
    target.resizeCroppingState.curtainFraction = 0.3;
    // Assignment copies language but leaves the target's resize and cropping state alone, so
    // cropping and the 0.3 curtain fraction stay.
    target = source;
    EXPECT_EQ(target.language, 2);
    EXPECT_EQ(target.resizeCroppingState.cropping, 0);
    EXPECT_DOUBLE_EQ(target.resizeCroppingState.curtainFraction, 0.3);
}

}  // namespace
