/*
 * Implements the ordered item list behind a panel column: a cursor walk, lookups by index and id,
 * one-place moves, removal, sorting by tab index and opening or closing an item. first() and
 * next() share the cursor, so a walk must start with first(), and any later first() call restarts
 * it.
 */
#include "viewer/config/tab_item_list.h"

// Returns true when there is no item, the reverse of at(), so a walk runs while the call returns
// false.
bool CTabItemList::first(CTabItem& item) {
    m_cursor = 0;
    if (m_items.isEmpty()) return true;
    item = m_items.at(0);
    return false;
}

bool CTabItemList::next(CTabItem& item) {
    ++m_cursor;
    // Past the end the cursor stays beyond the size, so every further next() call returns true
    // until first() resets it.
    if (m_cursor >= m_items.size()) return true;
    item = m_items.at(m_cursor);
    return false;
}

bool CTabItemList::at(int index, CTabItem& item) const {
    if (index < 0 || index >= m_items.size()) return false;
    item = m_items.at(index);
    return true;
}

bool CTabItemList::findById(int32_t id, CTabItem& item) const {
    for (const CTabItem& candidate : m_items) {
        item = candidate;
        if (candidate.id() == id) return true;
    }
    return false;
}

bool CTabItemList::moveUp(int index) {
    if (index <= 0 || index >= m_items.size()) return false;
    m_items.swapItemsAt(index, index - 1);
    return true;
}

bool CTabItemList::moveDown(int index) {
    // With 3 items, index 2 is the last one and is refused, as is any index on an empty list.
    if (index < 0 || index >= m_items.size() - 1) return false;
    m_items.swapItemsAt(index, index + 1);
    return true;
}

bool CTabItemList::removeAt(int index) {
    // An out-of-range index leaves the list unchanged.
    if (index >= 0 && index < m_items.size()) m_items.removeAt(index);
    return true;
}

void CTabItemList::sortByTabIndex() {
    // A selection sort that moves the chosen item forward rather than
    // swapping, so equal indices keep their order. A negative index always
    // wins the choice: items without a position come first.
    for (int i = 0; i < m_items.size(); ++i) {
        int chosen = i;
        for (int j = i + 1; j < m_items.size(); ++j) {
            const int32_t candidate = m_items.at(j).tabIndex();
            const int32_t current = m_items.at(chosen).tabIndex();
            // Tab indices 2, -1, 0: the -1 moves to the front, giving -1, 2, 0; then 0 is chosen
            // over 2, giving -1, 0, 2.
            if (candidate < 0 || (current >= 0 && candidate < current)) chosen = j;
        }
        if (chosen != i) m_items.move(chosen, i);
    }
}

bool CTabItemList::setItemOpen(int32_t id, bool open) {
    for (CTabItem& item : m_items) {
        // Only the first item with this id is changed; the result is false when no item has it.
        if (item.id() == id) {
            item.setOpen(open);
            return true;
        }
    }
    return false;
}
