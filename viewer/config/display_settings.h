// The persisted window layout: which bars and information fields are
// offered, which panels stand in the left and right columns in which order
// and whether each is expanded. The first-start layout depends on the width
// of the primary screen.
#pragma once

#include <QString>
#include <cstdint>

#include "viewer/config/tab_item_list.h"

class CDisplaySettings {
  public:
    CDisplaySettings();

    // Screens at least this wide get the layout with a right column.
    static constexpr int32_t kWideLayoutMinWidth = 1400;

    // The first-start layout for a screen of this width. Always true.
    bool setDefaultLayout(int32_t screenWidth);
    // Appends the eight default items, ids 1 to 8.
    static void setMasterList(CTabItemList& list);
    // Keys absent from the store leave their member unchanged. Always true.
    bool readSettings(const QString& organisation, const QString& application);
    // Writes every key; every panel gets its four tab keys. Always true.
    bool writeSettings(const QString& organisation, const QString& application) const;

    bool isTopBarEmpty() const { return !dispOriginalImageInfo && !dispEnhancementResults; }
    bool isBottomBarEmpty() const { return !dispImageThumbnails; }
    bool isRightTabEmpty() const { return rightTabList.isEmpty(); }

    int32_t screenWidth = 0;
    bool showTopBar = false;
    bool showBottomBar = false;
    bool showRightBar = false;
    CTabItemList masterList;
    CTabItemList leftTabList;
    CTabItemList rightTabList;
    bool dispOriginalImageInfo = false;
    bool dispEnhancementResults = false;
    bool dispDisplayInfo = false;
    bool dispImageThumbnails = false;
    // Background style: 0 grey, 1 dark.
    int32_t dispStyle = 0;
};

// The member name of a panel id as it appears in the settings keys
// ("EnhParams", "ImageNavigator", ...); empty for an unknown id.
QString TabItemKeyName(int32_t id);
