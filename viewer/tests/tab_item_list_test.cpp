// Panel tab lists: cursor iteration, moves at the edges, removal outside the
// list, the stable sort by tab index and the open flag by id.
#include <gtest/gtest.h>

#include <vector>

#include "viewer/config/tab_item_list.h"

namespace {

// Items are appended in the given order; each starts as the default item of its id, and only its
// tab index is set, so a test controls positions alone.
CTabItemList ListOf(const std::vector<std::pair<int32_t, int32_t>>& idAndIndex) {
    CTabItemList list;
    for (const auto& [id, index] : idAndIndex) {
        CTabItem item = DefaultTabItem(id);
        item.setTabIndex(index);
        list.append(item);
    }
    return list;
}

// first and next return true once the end is reached, not when they hand out an item, so the loop
// runs while they return false.
std::vector<int32_t> Ids(CTabItemList& list) {
    std::vector<int32_t> ids;
    CTabItem item;
    for (bool end = list.first(item); !end; end = list.next(item)) ids.push_back(item.id());
    return ids;
}

// EnhParams may only sit on the left and cannot be removed; every id from ImageNavigator to
// ManualCorrections may go either side, starts closed at index 0, and a default-made item has id 0
// and index -1.
TEST(TabItem, DefaultItemsKeepTheEnhancementParametersOnTheLeft) {
    const CTabItem parameters = DefaultTabItem(EnhParams);
    EXPECT_TRUE(parameters.allowLeft());
    EXPECT_FALSE(parameters.allowRight());
    EXPECT_TRUE(parameters.isRequired());
    for (int32_t id = ImageNavigator; id <= ManualCorrections; ++id) {
        const CTabItem item = DefaultTabItem(id);
        EXPECT_EQ(item.id(), id);
        EXPECT_TRUE(item.allowLeft() && item.allowRight()) << id;
        EXPECT_FALSE(item.isRequired()) << id;
        EXPECT_EQ(item.tabIndex(), 0) << id;
        EXPECT_FALSE(item.isOpen()) << id;
    }
    const CTabItem none;
    EXPECT_EQ(none.id(), 0);
    EXPECT_EQ(none.tabIndex(), -1);
}

// With nothing to hand out, first reports the end at once and leaves the item as it was: the id 5
// given to the constructor is still there.
TEST(TabItemList, FirstOnAnEmptyListEndsAtOnceAndLeavesTheItem) {
    CTabItemList list;
    CTabItem item(5, true, true, false, 3, true);
    EXPECT_TRUE(list.first(item));
    EXPECT_EQ(item.id(), 5);
}

TEST(TabItemList, OneItemIsHandedOutOnceThenTheEnd) {
    CTabItemList list = ListOf({{ProcessInfo, 0}});
    CTabItem item;
    EXPECT_FALSE(list.first(item));
    EXPECT_EQ(item.id(), ProcessInfo);
    EXPECT_TRUE(list.next(item));
}

// moveUp(0) fails at the top, moveDown(2) at the bottom and moveUp(3) past the end. Then moveUp(2)
// turns {2,3,4} into {2,4,3}, and moveDown(0) swaps the first two, giving {4,2,3}.
TEST(TabItemList, MovesAtTheEdgesAreRefused) {
    CTabItemList list = ListOf({{2, 0}, {3, 1}, {4, 2}});
    EXPECT_FALSE(list.moveUp(0));
    EXPECT_FALSE(list.moveDown(2));
    EXPECT_FALSE(list.moveUp(3));
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{2, 3, 4}));
    EXPECT_TRUE(list.moveUp(2));
    EXPECT_TRUE(list.moveDown(0));
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{4, 2, 3}));
}

// removeAt returns true for -1 and 2 as well, where nothing is removed, so its result does not
// tell whether the list changed.
TEST(TabItemList, RemoveOutsideTheListChangesNothing) {
    CTabItemList list = ListOf({{2, 0}, {3, 1}});
    EXPECT_TRUE(list.removeAt(-1));
    EXPECT_TRUE(list.removeAt(2));
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{2, 3}));
    EXPECT_TRUE(list.removeAt(0));
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{3}));
}

// items holds (id, tab index) pairs in list order; sortedIds is the expected id order; name
// becomes the test name's suffix.
struct SortCase {
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> items;
    std::vector<int32_t> sortedIds;
};

class TabItemListSort : public ::testing::TestWithParam<SortCase> {};

TEST_P(TabItemListSort, OrdersByTabIndex) {
    CTabItemList list = ListOf(GetParam().items);
    list.sortByTabIndex();
    EXPECT_EQ(Ids(list), GetParam().sortedIds);
}

// Ascending: indices 2,0,1 give ids 3,4,2; in the second case ids 5 and 6 share index 1 and stay
// in that order behind 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, TabItemListSort,
    ::testing::Values(SortCase{"Ascending", {{2, 2}, {3, 0}, {4, 1}}, {3, 4, 2}},
                      SortCase{"EqualIndicesKeepTheirOrder", {{5, 1}, {2, 0}, {6, 1}}, {2, 5, 6}},
                      // Items without a position go first; of several, the last
                      // one found is moved forward first.
                      SortCase{"NegativeIndicesFirst", {{2, 0}, {3, -1}, {4, 1}, {5, -1}}, {5, 3, 2, 4}},
                      SortCase{"Empty", {}, {}}),
    [](const ::testing::TestParamInfo<SortCase>& info) { return std::string(info.param.name); });

// findById fills the item only on a match; setItemOpen changes only the item with that id and
// fails for an unknown one; at() fails at index 2, the list's size.
TEST(TabItemList, FindByIdAndSetItemOpen) {
    CTabItemList list = ListOf({{2, 0}, {7, 1}});
    CTabItem item;
    EXPECT_TRUE(list.findById(7, item));
    EXPECT_EQ(item.id(), 7);
    EXPECT_FALSE(list.findById(8, item));
    EXPECT_FALSE(list.setItemOpen(8, true));
    EXPECT_TRUE(list.setItemOpen(7, true));
    ASSERT_TRUE(list.at(1, item));
    EXPECT_TRUE(item.isOpen());
    ASSERT_TRUE(list.at(0, item));
    EXPECT_FALSE(item.isOpen());
    EXPECT_FALSE(list.at(2, item));
}

// After first and next the cursor stands at index 1; assignment replaces the items but keeps the
// cursor, so next hands out index 2 (id 7) and has not yet reached the end.
TEST(TabItemList, AssignmentTakesTheItemsAndKeepsTheCursor) {
    CTabItemList target = ListOf({{2, 0}, {3, 1}, {4, 2}});
    CTabItem item;
    target.first(item);
    target.next(item);
    target = ListOf({{5, 0}, {6, 1}, {7, 2}});
    EXPECT_FALSE(target.next(item));
    EXPECT_EQ(item.id(), 7);
}

}  // namespace
