// The tick logic of the filter dialog's tree.
#include "filter_tree_state.h"

#include <cstdlib>
#include <string>

#include "zcom_container.h"

// Names of the first seven selection boxes, by box index; from box 7 on, CategorySelect uses
// custom_names instead (box 7 takes custom_names[0]).
const std::array<const char*, 7> CFilterTreeState::kStandardNames = {
    "Error", "Warning", "State", "Interface", "Metadata", "Verbose", "Timing"};

namespace {

// The containers among a container's children, in list order.
std::vector<const ZcomContainer*> SubContainers(const ZcomContainer& parent) {
    std::vector<const ZcomContainer*> out;
    for (const ZcomContainerEntry* child = parent.GetFirstChild(); child != nullptr; child = child->GetNext())
        if (child->GetType() == ZCOM_TYPE_CONTAINER) out.push_back(static_cast<const ZcomContainer*>(child));
    return out;
}

// True only when path names a container in chosen that has at least one entry; a missing path or
// an empty container gives false.
bool HasNonEmptyContainer(const ZcomContainer& chosen, const std::string& path) {
    ZcomContainer* found = nullptr;
    return chosen.GetContainerEntry(path.c_str(), found) && found != nullptr && found->GetCount() > 0;
}

// Example: class "Net", instance "a" and number 3 give "/Net/a/3/Desc".
std::string CategoryPath(const std::string& class_name, const std::string& instance, int number) {
    return "/" + class_name + "/" + instance + "/" + std::to_string(number) + "/Desc";
}

}  // namespace

// Items live in one flat vector and refer to each other by index. The root is added first, at
// index 0, with parent -1. Indices stay valid because items are only appended until the next Build
// clears them.
int CFilterTreeState::Add(int parent, Kind kind, const std::string& text, int state) {
    Item item;
    item.text = text;
    item.kind = kind;
    item.state = state;
    item.parent = parent;
    items_.push_back(item);
    const int index = int(items_.size()) - 1;
    if (parent >= 0) items_[size_t(parent)].children.push_back(index);
    return index;
}

// Adds root, class, instance and category items in tree order. An ancestor starts partly when
// chosen holds anything under its path, otherwise off; a category is on only when chosen has a
// string at its Desc path. The number comes from atoi of the node name, so a non-numeric name
// gives 0.
void CFilterTreeState::Build(const ZcomContainer& tree, const ZcomContainer& chosen) {
    items_.clear();
    const int root = Add(-1, kRoot, "root", chosen.GetCount() > 0 ? kPartly : kOff);
    for (const ZcomContainer* class_node : SubContainers(tree)) {
        const std::string class_name = class_node->GetName();
        const int class_item =
            Add(root, kClass, class_name, HasNonEmptyContainer(chosen, "/" + class_name) ? kPartly : kOff);
        for (const ZcomContainer* instance_node : SubContainers(*class_node)) {
            const std::string instance = instance_node->GetName();
            const int instance_item =
                Add(class_item, kInstance, instance,
                    HasNonEmptyContainer(chosen, "/" + class_name + "/" + instance) ? kPartly : kOff);
            for (const ZcomContainer* category_node : SubContainers(*instance_node)) {
                const int number = std::atoi(category_node->GetName());
                const char* desc = category_node->GetString("Desc");
                const std::string text = desc != nullptr ? desc : "";
                // Chosen by its path, whatever description the chosen filter
                // keeps for it (a settings file may carry other texts than
                // the producer names now).
                const bool chosen_here =
                    chosen.GetString(CategoryPath(class_name, instance, number).c_str()) != nullptr;
                const int state = chosen_here ? kOn : kOff;
                const int item = Add(instance_item, kCategory, text, state);
                items_[size_t(item)].number = number;
            }
        }
    }
}

// An off item is turned on together with its whole subtree; a partly or on item is turned off.
void CFilterTreeState::Toggle(int item) {
    if (items_[size_t(item)].state == kOff)
        SetOn(item);
    else
        SetOff(item);
}

// Recursion depth is at most four: root, class, instance, category.
void CFilterTreeState::SetSubtree(int item, int state) {
    items_[size_t(item)].state = state;
    for (int child : items_[size_t(item)].children) SetSubtree(child, state);
}

// With by_name, an item already on is left as it is. Otherwise the subtree goes on and every off
// ancestor becomes partly. Ancestors already partly or on keep their state, so a parent whose
// children are now all on stays partly.
void CFilterTreeState::SetOn(int item, bool by_name) {
    if (by_name && items_[size_t(item)].state == kOn) return;
    SetSubtree(item, kOn);
    for (int up = items_[size_t(item)].parent; up >= 0; up = items_[size_t(up)].parent)
        if (items_[size_t(up)].state == kOff) items_[size_t(up)].state = kPartly;
}

void CFilterTreeState::SetOff(int item, bool by_name) {
    if (by_name && items_[size_t(item)].state == kOff) return;
    SetSubtree(item, kOff);
    FixAncestors(item);
}

// Walks from the parent up to the root. An ancestor with no child partly or on becomes off; an on
// ancestor with such a child drops to partly. Example: with two on categories under an on
// instance, turning off one makes the instance partly, and turning off the other makes it off.
void CFilterTreeState::FixAncestors(int item) {
    for (int up = items_[size_t(item)].parent; up >= 0; up = items_[size_t(up)].parent) {
        Item& ancestor = items_[size_t(up)];
        bool any_on = false;
        for (int child : ancestor.children)
            if (items_[size_t(child)].state == kPartly || items_[size_t(child)].state == kOn) any_on = true;
        if (any_on) {
            if (ancestor.state == kOn) ancestor.state = kPartly;
        } else if (ancestor.state == kPartly || ancestor.state == kOn) {
            ancestor.state = kOff;
        }
    }
}

// The scope picks the instances: the item itself for an instance, its children for a class, and
// every instance of every class for the root. A box value of 2 leaves matching categories alone, 1
// turns them on, and any other value turns them off. A category matches when its description text
// is exactly equal to the box's name.
CFilterTreeState::SelectResult CFilterTreeState::CategorySelect(
    int scope, const std::array<int, kBoxCount>& boxes, const std::array<std::string, 4>& custom_names) {
    const Item& selected = items_[size_t(scope)];
    if (selected.kind == kCategory) return SelectResult::kCategoryItem;
    // A category item, or a root with no children, is refused before anything changes.
    if (selected.kind == kRoot && selected.children.empty()) return SelectResult::kNothingToSelect;
    std::vector<int> instances;
    if (selected.kind == kInstance) {
        instances.push_back(scope);
    } else if (selected.kind == kClass) {
        instances = selected.children;
    } else {
        for (int class_item : selected.children)
            for (int instance : items_[size_t(class_item)].children) instances.push_back(instance);
    }
    for (int instance : instances) {
        for (int category : items_[size_t(instance)].children) {
            for (int box = 0; box < kBoxCount; ++box) {
                if (boxes[size_t(box)] == 2) continue;
                const std::string name =
                    box < 7 ? kStandardNames[size_t(box)] : custom_names[size_t(box - 7)];
                if (items_[size_t(category)].text != name) continue;
                if (boxes[size_t(box)] == 1)
                    SetOn(category, true);
                else
                    SetOff(category, true);
            }
        }
    }
    return SelectResult::kDone;
}

// Writes only on categories whose Desc path still exists in tree, so a chosen category that has
// vanished from the tree is dropped. The description written comes from tree, not from the item's
// text.
void CFilterTreeState::MakeChosenFilter(const ZcomContainer& tree, ZcomContainer& chosen) const {
    chosen.Clear();
    for (const Item& item : items_) {
        if (item.kind != kCategory || item.state != kOn) continue;
        // Build adds each category under an instance under a class, so two parent steps reach the
        // class item.
        const Item& instance = items_[size_t(item.parent)];
        const Item& class_item = items_[size_t(instance.parent)];
        const std::string path = CategoryPath(class_item.text, instance.text, item.number);
        const char* desc = tree.GetString(path.c_str());
        if (desc != nullptr) chosen.SetString(path.c_str(), desc);
    }
}

// Follows texts from the root, taking at each level the first child whose text is equal. Returns
// the item index, 0 for an empty list, or -1 when a step finds no match or the tree is empty.
int CFilterTreeState::FindPath(const std::vector<std::string>& texts) const {
    if (items_.empty()) return -1;
    int at = 0;
    for (const std::string& text : texts) {
        int next = -1;
        for (int child : items_[size_t(at)].children)
            if (items_[size_t(child)].text == text) {
                next = child;
                break;
            }
        if (next < 0) return -1;
        at = next;
    }
    return at;
}

// Builds against an empty chosen filter so that everything starts off, then turns the root's whole
// subtree on. The result holds every category that has a Desc string in filter_tree.
void ChooseEveryCategory(const ZcomContainer& filter_tree, ZcomContainer& chosen) {
    CFilterTreeState state;
    state.Build(filter_tree, ZcomContainer());
    state.SetOn(0);
    state.MakeChosenFilter(filter_tree, chosen);
}

// Each entry has the form "/class/instance/number/Desc=description", for example
// "/Net/a/3/Desc=Error"; a category without Desc gives an empty text after "=". The set sorts the
// entries and drops duplicates, whatever the order in chosen.
std::set<std::string> ChosenCategories(const ZcomContainer& chosen) {
    std::set<std::string> out;
    for (const ZcomContainer* class_node : SubContainers(chosen))
        for (const ZcomContainer* instance_node : SubContainers(*class_node))
            for (const ZcomContainer* category_node : SubContainers(*instance_node)) {
                const char* desc = category_node->GetString("Desc");
                out.insert(std::string("/") + class_node->GetName() + "/" + instance_node->GetName() + "/" +
                           category_node->GetName() + "/Desc=" + (desc != nullptr ? desc : ""));
            }
    return out;
}
