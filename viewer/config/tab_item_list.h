// An ordered list of panel items (a left or right panel column, or the
// master list of all panels) with the cursor iteration its users share:
// first(), then next() until it returns true. Every accessor hands out a
// copy of the item.
#pragma once

#include <QList>

#include "viewer/config/tab_item.h"

class CTabItemList {
  public:
    CTabItemList() = default;
    CTabItemList(const CTabItemList& other) : m_items(other.m_items) {}
    // Takes the other list's items; the cursor stays.
    CTabItemList& operator=(const CTabItemList& other) {
        m_items = other.m_items;
        return *this;
    }

    void append(const CTabItem& item) { m_items.append(item); }
    // Cursor to 0. True (item untouched) when the list is empty; otherwise
    // the first item is copied out and the result is false.
    bool first(CTabItem& item);
    // Advances the cursor; true when it passed the last item, otherwise the
    // item at the cursor is copied out and the result is false.
    bool next(CTabItem& item);
    // False when index is outside the list.
    bool at(int index, CTabItem& item) const;
    // Copies each item looked at into item; true at the first with this id.
    bool findById(int32_t id, CTabItem& item) const;
    bool isEmpty() const { return m_items.isEmpty(); }
    int size() const { return m_items.size(); }
    // Swap with the neighbour before / after; false at the list's edge.
    bool moveUp(int index);
    bool moveDown(int index);
    // An index outside the list is ignored; always true.
    bool removeAt(int index);
    void clear() { m_items.clear(); }
    // Stable ascending order of the tab index; negative indices go first.
    void sortByTabIndex();
    // Sets the open flag of the first item with this id; false when none.
    bool setItemOpen(int32_t id, bool open);

  private:
    QList<CTabItem> m_items;
    int m_cursor = 0;
};
