// One side panel's place in the main window's panel columns: which panel,
// where it may stand, whether it must stay, its position and whether it is
// expanded. The ids are stored in the settings and never change.
#pragma once

#include <cstdint>

enum CTabItemId : int32_t {
    EnhParams = 1,
    ImageNavigator = 2,
    ResizeCropping = 3,
    OriginalImageInfo = 4,
    EnhancementResults = 5,
    ProcessInfo = 6,
    DisplayMode = 7,
    ManualCorrections = 8,
};

// Number of panels; ids run from 1 to this.
constexpr int32_t kTabItemCount = 8;

class CTabItem {
  public:
    CTabItem() = default;
    CTabItem(int32_t id, bool allowLeft, bool allowRight, bool required, int32_t tabIndex, bool open)
        : m_id(id),
          m_allowLeft(allowLeft),
          m_allowRight(allowRight),
          m_required(required),
          m_tabIndex(tabIndex),
          m_open(open) {}

    int32_t id() const { return m_id; }
    bool allowLeft() const { return m_allowLeft; }
    bool allowRight() const { return m_allowRight; }
    bool isRequired() const { return m_required; }
    int32_t tabIndex() const { return m_tabIndex; }
    bool isOpen() const { return m_open; }
    void setTabIndex(int32_t index) { m_tabIndex = index; }
    void setOpen(bool open) { m_open = open; }

  private:
    int32_t m_id = 0;
    bool m_allowLeft = false;
    bool m_allowRight = false;
    bool m_required = false;
    int32_t m_tabIndex = -1;
    bool m_open = false;
};

// The program-wide default item of a panel (id 1 to 8): the enhancement
// parameters may stand only on the left and never leave it; every other
// panel may stand on either side or nowhere. Tab index 0, closed. An id
// outside 1 to 8 gives a default-constructed item.
CTabItem DefaultTabItem(int32_t id);
