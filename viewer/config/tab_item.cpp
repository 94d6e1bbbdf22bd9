/*
 * Holds the default panel items, one per id in id order, and hands out a copy of the one asked
 * for.
 */
#include "viewer/config/tab_item.h"

#include <array>
#include <cstddef>

namespace {

const std::array<CTabItem, kTabItemCount> kDefaultTabItems = {{
    {EnhParams, true, false, true, 0, false},
    {ImageNavigator, true, true, false, 0, false},
    {ResizeCropping, true, true, false, 0, false},
    {OriginalImageInfo, true, true, false, 0, false},
    {EnhancementResults, true, true, false, 0, false},
    {ProcessInfo, true, true, false, 0, false},
    {DisplayMode, true, true, false, 0, false},
    {ManualCorrections, true, true, false, 0, false},
}};

}  // namespace

CTabItem DefaultTabItem(int32_t id) {
    // Row id - 1 holds that id: id 3 gives the ResizeCropping row at index 2, while 0 or 9 gives a
    // default item with id 0.
    if (id < 1 || id > kTabItemCount) return CTabItem();
    return kDefaultTabItems[std::size_t(id - 1)];
}
