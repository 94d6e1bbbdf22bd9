// Merge of a fetched filter tree into the kept one.
#include "filter_tree_merge.h"

#include <string>

#include "zcom_container.h"

// Walks the fetched tree three container levels deep (class, instance, category) and skips any
// non-container entry at each level. Each category node is removed from the kept tree by its path
// and replaced with a clone, so the fetched version wins even when the kept node had other
// children. The clone is deleted here when AddEntry returns false.
void MergeFilterTree(const ZcomContainer& fetched, ZcomContainer& kept) {
    for (const ZcomContainerEntry* c = fetched.GetFirstChild(); c != nullptr; c = c->GetNext()) {
        if (c->GetType() != ZCOM_TYPE_CONTAINER) continue;
        const auto& class_node = static_cast<const ZcomContainer&>(*c);
        for (const ZcomContainerEntry* i = class_node.GetFirstChild(); i != nullptr; i = i->GetNext()) {
            if (i->GetType() != ZCOM_TYPE_CONTAINER) continue;
            const auto& instance = static_cast<const ZcomContainer&>(*i);
            for (const ZcomContainerEntry* n = instance.GetFirstChild(); n != nullptr; n = n->GetNext()) {
                if (n->GetType() != ZCOM_TYPE_CONTAINER) continue;
                const std::string path =
                    std::string("/") + class_node.GetName() + "/" + instance.GetName() + "/" + n->GetName();
                kept.Remove(path.c_str());
                ZcomContainerEntry* copy = n->Clone();
                if (!kept.AddEntry(path.c_str(), copy)) delete copy;
            }
        }
    }
}
