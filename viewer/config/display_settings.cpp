/*
 * Builds, resets, loads and stores the viewer's display layout. The constructor fills the master
 * list with one default item per panel id, then lays out the columns for the primary screen's
 * width. readSettings overlays whatever keys a QSettings store holds, and writeSettings writes
 * every key back. Each panel is stored under four keys: a prefix plus its name from kTabKeyNames,
 * saying whether it is placed, whether it is in the left column, its index, and whether it is
 * open.
 */
#include "viewer/config/display_settings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <array>
#include <initializer_list>

namespace {

// Entry id - 1 names panel id, so this order has to follow the panel ids for TabItemKeyName to
// hold.
const std::array<const char*, kTabItemCount> kTabKeyNames = {
    "EnhParams",          "ImageNavigator", "ResizeCropping", "OriginalImageInfo",
    "EnhancementResults", "ProcessInfo",    "DisplayMode",    "ManualCorrections"};

// Without a primary screen the width is 0, which falls below kWideLayoutMinWidth and so selects
// the narrow layout.
int32_t PrimaryScreenWidth() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry().width() : 0;
}

// Items of the master list with their tab index counted from 0 in the
// order given.
void PlaceItems(const CTabItemList& master, CTabItemList& column, std::initializer_list<int32_t> ids) {
    // The index counts only the items actually placed, so an id missing from the master list
    // leaves no gap: {EnhParams, ProcessInfo} get 0 and 1.
    int32_t index = 0;
    for (int32_t id : ids) {
        CTabItem item;
        if (!master.findById(id, item)) continue;
        item.setTabIndex(index++);
        column.append(item);
    }
}

// Switches are stored as integers; any non-zero value is set.
void ReadSwitch(const QSettings& store, const QString& key, bool& value) {
    if (store.contains(key)) value = store.value(key).toInt() != 0;
}

}  // namespace

QString TabItemKeyName(int32_t id) {
    // Ids outside 1 to kTabItemCount give an empty name, so keys built from it carry only their
    // prefix.
    if (id < 1 || id > kTabItemCount) return QString();
    return QString::fromLatin1(kTabKeyNames[size_t(id - 1)]);
}

// masterList has to be filled before setDefaultLayout runs, because PlaceItems copies its items
// from it.
CDisplaySettings::CDisplaySettings() : screenWidth(PrimaryScreenWidth()) {
    setMasterList(masterList);
    setDefaultLayout(screenWidth);
}

void CDisplaySettings::setMasterList(CTabItemList& list) {
    // Appends without clearing, so a list that already holds items ends up with each id a second
    // time.
    for (int32_t id = 1; id <= kTabItemCount; ++id) list.append(DefaultTabItem(id));
}

bool CDisplaySettings::setDefaultLayout(int32_t width) {
    leftTabList.clear();
    rightTabList.clear();
    dispOriginalImageInfo = true;
    dispEnhancementResults = true;
    dispDisplayInfo = true;
    // At 1920 pixels the bars and thumbnails are on, and the panels split between the columns. At
    // 1280 everything goes into the left column and the bars are off. The ids not listed stay
    // unplaced in both cases.
    const bool wide = width >= kWideLayoutMinWidth;
    showTopBar = wide;
    showBottomBar = wide;
    showRightBar = wide;
    dispImageThumbnails = wide;
    if (wide) {
        PlaceItems(masterList, leftTabList, {EnhParams, ProcessInfo});
        PlaceItems(masterList, rightTabList,
                   {ImageNavigator, ResizeCropping, DisplayMode, ManualCorrections});
    } else {
        PlaceItems(masterList, leftTabList,
                   {ImageNavigator, EnhParams, ResizeCropping, DisplayMode, ManualCorrections, ProcessInfo});
    }
    return true;
}

bool CDisplaySettings::readSettings(const QString& organisation, const QString& application) {
    const QSettings store(organisation, application);
    ReadSwitch(store, QStringLiteral("showTopBar"), showTopBar);
    ReadSwitch(store, QStringLiteral("showBottomBar"), showBottomBar);
    ReadSwitch(store, QStringLiteral("showRightBar"), showRightBar);
    ReadSwitch(store, QStringLiteral("dispOriginalImageInfo"), dispOriginalImageInfo);
    ReadSwitch(store, QStringLiteral("dispEnhancementResults"), dispEnhancementResults);
    ReadSwitch(store, QStringLiteral("dispDisplayInfo"), dispDisplayInfo);

    // A panel stands in a column only when all three placement keys are
    // there; the allow and required flags always come from the defaults.
    CTabItemList left;
    CTabItemList right;
    for (int32_t id = 1; id <= kTabItemCount; ++id) {
        const QString name = TabItemKeyName(id);
        const QString tabKey = QStringLiteral("tab") + name;
        const QString leftKey = QStringLiteral("lTab") + name;
        const QString indexKey = QStringLiteral("ixTab") + name;
        const QString openKey = QStringLiteral("openTab") + name;
        // A panel whose tab key is missing or 0 is skipped, so its keys for column, index and open
        // are never read.
        if (!store.contains(tabKey) || store.value(tabKey).toInt() == 0) continue;
        if (!store.contains(leftKey) || !store.contains(indexKey)) continue;
        CTabItem item = DefaultTabItem(id);
        item.setTabIndex(store.value(indexKey).toInt());
        if (store.contains(openKey)) item.setOpen(store.value(openKey).toInt() != 0);
        if (store.value(leftKey).toInt() != 0)
            left.append(item);
        else
            right.append(item);
    }
    left.sortByTabIndex();
    right.sortByTabIndex();
    // If the store places no panel at all, the current columns are kept, for example the defaults
    // at first start.
    if (!left.isEmpty() || !right.isEmpty()) {
        leftTabList = left;
        rightTabList = right;
    }

    ReadSwitch(store, QStringLiteral("dispImageThumbnails"), dispImageThumbnails);
    if (store.contains(QStringLiteral("dispStyle")))
        dispStyle = store.value(QStringLiteral("dispStyle")).toInt();
    return true;
}

bool CDisplaySettings::writeSettings(const QString& organisation, const QString& application) const {
    QSettings store(organisation, application);
    store.setValue(QStringLiteral("showTopBar"), int(showTopBar));
    store.setValue(QStringLiteral("showBottomBar"), int(showBottomBar));
    store.setValue(QStringLiteral("showRightBar"), int(showRightBar));
    store.setValue(QStringLiteral("dispOriginalImageInfo"), int(dispOriginalImageInfo));
    store.setValue(QStringLiteral("dispEnhancementResults"), int(dispEnhancementResults));
    store.setValue(QStringLiteral("dispDisplayInfo"), int(dispDisplayInfo));

    auto writeItem = [&store](int32_t id, int tab, int index, int left, bool open) {
        const QString name = TabItemKeyName(id);
        store.setValue(QStringLiteral("tab") + name, tab);
        store.setValue(QStringLiteral("ixTab") + name, index);
        store.setValue(QStringLiteral("lTab") + name, left);
        store.setValue(QStringLiteral("openTab") + name, int(open));
    };
    // Every master item is written first as unplaced (tab 0, index -1). The two column passes then
    // overwrite the placed ones, so a panel taken out of both columns reads back as unplaced. The
    // index written is the row in its column, not the item's own tab index: a left list
    // [ImageNavigator, EnhParams] stores 0 and 1 with lTab 1.
    for (int i = 0; i < masterList.size(); ++i) {
        CTabItem item;
        masterList.at(i, item);
        writeItem(item.id(), 0, -1, 0, false);
    }
    for (int i = 0; i < leftTabList.size(); ++i) {
        CTabItem item;
        leftTabList.at(i, item);
        writeItem(item.id(), 1, i, 1, item.isOpen());
    }
    for (int i = 0; i < rightTabList.size(); ++i) {
        CTabItem item;
        rightTabList.at(i, item);
        writeItem(item.id(), 1, i, 0, item.isOpen());
    }

    store.setValue(QStringLiteral("dispImageThumbnails"), int(dispImageThumbnails));
    store.setValue(QStringLiteral("dispStyle"), dispStyle);
    return true;
}
