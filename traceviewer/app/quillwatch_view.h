// CQuillwatchView: the one view of the settings document. It hosts the
// output window, polls the receiver every 2000 ms, sends the chosen filter
// whenever it is pending (after creation, a change or a lost connection),
// and carries the output toggles and the filter, general and connection
// settings commands. A filter goes on its own way while the polls go on
// with the filter the producer has; it stays pending until the producer has
// taken it, and one the producer did not take goes again on the next tick.
// What becomes of a filter chosen in the filter dialog is said in the
// output: taken, busy, refused or the producer down.
#pragma once

#include <QWidget>
#include <memory>

#include "zcom_container.h"

class CQuillwatchDoc;
class COutputWnd;

// Process-wide output toggles; not stored in the settings file.
struct COutputToggles {
    int window_output = 1;
    int file_output = 1;
};

class CQuillwatchView : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kPollPeriodMs = 2000;
    // The closing filter and last poll together wait at most this long: a
    // sound producer answers both in milliseconds.
    static constexpr int kClosingCallsMs = 1000;

    CQuillwatchView(CQuillwatchDoc& document, COutputToggles& toggles, QWidget* parent);
    ~CQuillwatchView() override;

    // A copy of the container; the chosen filter then is pending.
    void SetChosenFilter(const ZcomContainer& filter);
    void SetFilterTree(const ZcomContainer& tree);
    const ZcomContainer& GetChosenFilter() const { return *chosen_filter_; }
    const ZcomContainer& GetFilterTree() const { return *filter_tree_; }
    void ClearFilters();
    bool IsFilterPending() const { return filter_pending_ != 0; }
    // Every category the producer names is chosen, also those it names
    // later (the root ticked in the filter dialog): so a new document shows
    // the whole trace. The chosen filter then follows the producer's tree.
    void SetEveryCategory(bool on);
    bool EveryCategory() const { return every_category_; }

    // One timer step: begin sending a pending filter, then poll.
    void OnTimer();

    void ToggleWindowOutput();
    void ToggleFileOutput();
    void OnFilterSettings();
    void OnGeneralSettings();
    void OnConnectionSettings();
    COutputWnd* OutputWindow() const;

  protected:
    void timerEvent(QTimerEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // With every category chosen: merges the producer's tree into the
    // filter tree and, when it names other categories than the chosen
    // filter, chooses them all anew (pending).
    void FollowEveryCategory();
    // The chosen filter has to reach the producer (again).
    void MarkFilterPending();
    // A filter the producer took since is no longer pending, unless another
    // was chosen meanwhile; a pending one is sent unless one is under way.
    void SendPendingFilter();

    CQuillwatchDoc& document_;
    COutputToggles& toggles_;
    int filter_pending_ = 1;
    // Counts the times the filter became pending; the count when the filter
    // under way was sent.
    uint64_t filter_version_ = 0;
    uint64_t sent_version_ = 0;
    // The version chosen in the filter dialog, whose taking is said (0:
    // none), and how many categories it has.
    uint64_t dialog_version_ = 0;
    size_t dialog_categories_ = 0;
    bool every_category_ = false;
    std::unique_ptr<ZcomContainer> chosen_filter_;
    std::unique_ptr<ZcomContainer> filter_tree_;
    int timer_ = 0;
};

// Copies a container keeping the order of its children.
void CopyContainer(const ZcomContainer& from, ZcomContainer& to);
