// The filter dialog's tick tree: how ticking greys the ancestors, what a
// category selection by name ticks, and the chosen filter it gives back.
#include <gtest/gtest.h>

#include "filter/filter_tree_merge.h"
#include "filter/filter_tree_state.h"
#include "zcom_container.h"

namespace {

// Each test builds state_ from tree_, the producer's filter info, and from chosen_, the filter
// picked earlier; both start empty, and SetUp fills only tree_.
class FilterTreeState : public testing::Test {
  protected:
    void SetUp() override {
        // Two CJob instances and one CWatch instance. The tick tree shows each category by its
        // Desc text, so paths below name categories "Error" or "State" rather than 1 or 3.
        tree_.SetString("/CJob/1/1/Desc", "Error");
        tree_.SetString("/CJob/1/3/Desc", "State");
        tree_.SetString("/CJob/2/1/Desc", "Error");
        tree_.SetString("/CWatch/demo/1/Desc", "Error");
    }
    // Finds an item by its path of shown texts, where {} is the root. A missing path records a
    // test failure, but the index is still returned.
    int Item(std::vector<std::string> path) {
        const int item = state_.FindPath(path);
        EXPECT_GE(item, 0);
        return item;
    }
    int StateOf(std::vector<std::string> path) { return state_.At(Item(path)).state; }

    ZcomContainer tree_, chosen_;
    CFilterTreeState state_;
};

// Building from two empty containers still yields the root item, which is index 0 in every build.
TEST_F(FilterTreeState, EmptyTreeShowsOnlyAnUntickedRoot) {
    ZcomContainer empty;
    state_.Build(empty, empty);
    ASSERT_EQ(state_.Items().size(), 1u);
    EXPECT_EQ(state_.At(0).text, "root");
    EXPECT_EQ(state_.At(0).state, CFilterTreeState::kOff);
}

TEST_F(FilterTreeState, TickingOneCategoryGreysItsAncestors) {
    state_.Build(tree_, chosen_);
    // A ticked leaf whose siblings stay off makes each ancestor up to the root kPartly. Ticking it
    // again returns them all to kOff.
    state_.Toggle(Item({"CJob", "1", "State"}));
    EXPECT_EQ(StateOf({"CJob", "1", "State"}), CFilterTreeState::kOn);
    EXPECT_EQ(StateOf({"CJob", "1"}), CFilterTreeState::kPartly);
    EXPECT_EQ(StateOf({"CJob"}), CFilterTreeState::kPartly);
    EXPECT_EQ(StateOf({}), CFilterTreeState::kPartly);
    EXPECT_EQ(StateOf({"CJob", "2"}), CFilterTreeState::kOff);
    EXPECT_EQ(StateOf({"CWatch"}), CFilterTreeState::kOff);
    state_.Toggle(Item({"CJob", "1", "State"}));
    for (auto path : std::vector<std::vector<std::string>>{{"CJob", "1"}, {"CJob"}, {}})
        EXPECT_EQ(StateOf(path), CFilterTreeState::kOff);
}

// Ticking an instance ticks all its categories. Ticking every category one by one leaves the
// instance kPartly, so parents are not promoted from their children.
TEST_F(FilterTreeState, TickingAnInstanceTicksItsCategoriesButNotTheReverse) {
    state_.Build(tree_, chosen_);
    state_.Toggle(Item({"CJob", "1"}));
    EXPECT_EQ(StateOf({"CJob", "1", "Error"}), CFilterTreeState::kOn);
    EXPECT_EQ(StateOf({"CJob", "1", "State"}), CFilterTreeState::kOn);
    state_.Toggle(Item({"CJob", "1"}));
    state_.Toggle(Item({"CJob", "1", "Error"}));
    state_.Toggle(Item({"CJob", "1", "State"}));
    EXPECT_EQ(StateOf({"CJob", "1"}), CFilterTreeState::kPartly);
}

TEST_F(FilterTreeState, CategorySelectOnTheRootTicksEveryErrorOnly) {
    state_.Build(tree_, chosen_);
    // Box 0 is set to 1 and every other box to 2. With these boxes, selecting from the root ticks
    // each Error category and nothing else. Selecting from a category item is refused with
    // kCategoryItem and ticks nothing.
    std::array<int, CFilterTreeState::kBoxCount> boxes;
    boxes.fill(2);
    boxes[0] = 1;
    EXPECT_EQ(state_.CategorySelect(0, boxes, {}), CFilterTreeState::SelectResult::kDone);
    EXPECT_EQ(StateOf({"CJob", "1", "Error"}), CFilterTreeState::kOn);
    EXPECT_EQ(StateOf({"CJob", "2", "Error"}), CFilterTreeState::kOn);
    EXPECT_EQ(StateOf({"CWatch", "demo", "Error"}), CFilterTreeState::kOn);
    EXPECT_EQ(StateOf({"CJob", "1", "State"}), CFilterTreeState::kOff);
    EXPECT_EQ(state_.CategorySelect(Item({"CJob", "1", "Error"}), boxes, {}),
              CFilterTreeState::SelectResult::kCategoryItem);
    // Only ticked categories reach the chosen filter, under their tree paths.
    ZcomContainer chosen;
    state_.MakeChosenFilter(tree_, chosen);
    EXPECT_STREQ(chosen.GetString("/CJob/2/1/Desc"), "Error");
    EXPECT_EQ(chosen.GetString("/CJob/1/3/Desc"), nullptr);
}

// A settings file may keep other descriptions than the producer gives now:
// its categories are ticked by their paths, and the filter given back
// carries the tree's descriptions.
TEST_F(FilterTreeState, ChosenCategoryIsTickedByItsPathWhateverItsDescription) {
    // The tree has "Error" at /CJob/1/1 but the settings say "error"; it is still ticked by its
    // path. /CGone is not in the tree, so it is dropped from what MakeChosenFilter gives back.
    chosen_.SetString("/CJob/1/1/Desc", "error");
    chosen_.SetString("/CJob/1/3/Desc", "State");
    chosen_.SetString("/CGone/x/1/Desc", "Error");
    state_.Build(tree_, chosen_);
    EXPECT_EQ(StateOf({"CJob", "1", "Error"}), CFilterTreeState::kOn);
    EXPECT_EQ(StateOf({"CJob", "1", "State"}), CFilterTreeState::kOn);
    EXPECT_EQ(StateOf({"CJob", "1"}), CFilterTreeState::kPartly);
    EXPECT_EQ(StateOf({"CJob", "2", "Error"}), CFilterTreeState::kOff);
    EXPECT_EQ(StateOf({"CWatch"}), CFilterTreeState::kOff);
    ZcomContainer chosen;
    state_.MakeChosenFilter(tree_, chosen);
    EXPECT_EQ(ChosenCategories(chosen),
              (std::set<std::string>{"/CJob/1/1/Desc=Error", "/CJob/1/3/Desc=State"}));
}

// Fetched nodes overwrite kept ones at the same path, paths only kept survive, and new fetched
// paths are added.
TEST(FilterTreeMerge, FetchedNodesReplaceKeptOnesAndLocalOnesStay) {
    ZcomContainer kept, fetched;
    kept.SetString("/CJob/1/3/Desc", "Old");
    kept.SetString("/CJob/1/9/Desc", "LocalOnly");
    fetched.SetString("/CJob/1/3/Desc", "State");
    fetched.SetString("/CNew/x/1/Desc", "Error");
    MergeFilterTree(fetched, kept);
    EXPECT_STREQ(kept.GetString("/CJob/1/3/Desc"), "State");
    EXPECT_STREQ(kept.GetString("/CJob/1/9/Desc"), "LocalOnly");
    EXPECT_STREQ(kept.GetString("/CNew/x/1/Desc"), "Error");
}

}  // namespace
