// CFilterTreeState: the three-state tick tree of the filter dialog without
// any widget. Items are the root, the producer's classes, their instances
// and each instance's categories; states 1 off, 2 partly on, 3 on. Built
// from the filter tree and the chosen filter (a category is on when the
// chosen filter holds its "/class/instance/number/Desc", whatever
// description it keeps there), it gives the new chosen filter back: that
// path for every category ticked, with the filter tree's description.
#pragma once

#include <array>
#include <set>
#include <string>
#include <vector>

class ZcomContainer;

class CFilterTreeState {
  public:
    enum State { kNone = 0, kOff = 1, kPartly = 2, kOn = 3 };
    enum Kind { kRoot, kClass, kInstance, kCategory };

    struct Item {
        std::string text;
        int number = 0;  // category items: the category's number
        int state = kOff;
        Kind kind = kRoot;
        int parent = -1;
        std::vector<int> children;
    };

    // Outcome of a category selection.
    enum class SelectResult { kDone, kCategoryItem, kNothingToSelect };
    // Boxes of the category select dialog: 0 switch off, 1 switch on, 2 leave.
    static constexpr int kBoxCount = 11;
    static const std::array<const char*, 7> kStandardNames;

    void Build(const ZcomContainer& filter_tree, const ZcomContainer& chosen_filter);
    // A click or the space bar: off becomes on, partly or on becomes off.
    void Toggle(int item);
    // Switches the item and all below it on or off and fixes the ancestors.
    // by_name: an item already in that state is left alone.
    void SetOn(int item, bool by_name = false);
    void SetOff(int item, bool by_name = false);
    // Switches the categories below the scope whose text equals a box's
    // name (the custom names for boxes 7 to 10) on or off.
    SelectResult CategorySelect(int scope, const std::array<int, kBoxCount>& boxes,
                                const std::array<std::string, 4>& custom_names);
    // The chosen filter of the ticked categories, their descriptions taken
    // from the filter tree.
    void MakeChosenFilter(const ZcomContainer& filter_tree, ZcomContainer& chosen) const;

    const std::vector<Item>& Items() const { return items_; }
    const Item& At(int index) const { return items_[size_t(index)]; }
    // The item with this text path below the root ("Class/Instance/Desc"),
    // or -1.
    int FindPath(const std::vector<std::string>& texts) const;

  private:
    int Add(int parent, Kind kind, const std::string& text, int state);
    void SetSubtree(int item, int state);
    void FixAncestors(int item);

    std::vector<Item> items_;
};

// The chosen filter of every category of the filter tree (the root ticked).
void ChooseEveryCategory(const ZcomContainer& filter_tree, ZcomContainer& chosen);
// The categories a chosen filter enables, as "/class/instance/number/Desc"
// followed by "=" and the description, whatever their order.
std::set<std::string> ChosenCategories(const ZcomContainer& chosen);
