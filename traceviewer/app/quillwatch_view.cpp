// Timer, filter state and settings commands of the view.
#include "quillwatch_view.h"

#include <chrono>
#include <string>

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimerEvent>

#include "connection_settings_dlg.h"
#include "filter/filter_tree_merge.h"
#include "filter/filter_tree_state.h"
#include "filter_settings_dlg.h"
#include "filter_source_dlg.h"
#include "general_settings_dlg.h"
#include "main_frame.h"
#include "output_wnd.h"
#include "quillwatch_doc.h"

// Each Assign reverses the children, so going through a temporary restores the order. For example,
// a,b,c becomes c,b,a in the temporary and a,b,c again in `to`.
void CopyContainer(const ZcomContainer& from, ZcomContainer& to) {
    ZcomContainer reversed;
    reversed.Assign(from);
    to.Assign(reversed);
}

// The receiver takes the toggles and the colour map, and the output window is created to fill the
// view. Because filter_pending_ starts at 1, the first timer tick already sends the chosen filter.
CQuillwatchView::CQuillwatchView(CQuillwatchDoc& document, COutputToggles& toggles, QWidget* parent)
    : QWidget(parent),
      document_(document),
      toggles_(toggles),
      chosen_filter_(std::make_unique<ZcomContainer>()),
      filter_tree_(std::make_unique<ZcomContainer>()) {
    CTraceReceiver& receiver = document_.Receiver();
    receiver.EnableWindowOutput(toggles_.window_output != 0);
    receiver.EnableFileOutput(toggles_.file_output != 0);
    receiver.SetColorMap(&document_.Colors());
    document_.WindowOutput().CreateWindow(this)->setGeometry(rect());
    document_.AttachView(this);
    timer_ = startTimer(kPollPeriodMs);
}

// The receiver stops using the document's colour map before the view goes.
CQuillwatchView::~CQuillwatchView() {
    CTraceReceiver& receiver = document_.Receiver();
    receiver.SetColorMap(nullptr);
    // The producer is told to drop the filter and asked for its last
    // records, each only while its last reply came whole (one cut off at
    // the reply wait or over the reply cap is not waited for again), and
    // both within kClosingCallsMs, so that the program ends promptly.
    {
        const CTraceReceiver::CallRound round(receiver, std::chrono::milliseconds(kClosingCallsMs));
        if (receiver.LastCallWorked()) receiver.SendFilter(ZcomContainer());
        if (receiver.LastCallWorked()) receiver.Poll();
    }
    // After this point the document no longer reaches the destroyed view, and no tick arrives.
    killTimer(timer_);
    document_.AttachView(nullptr);
}

COutputWnd* CQuillwatchView::OutputWindow() const { return document_.WindowOutput().Window(); }

// The copy is swapped in whole, and the version goes up. A filter already under way, sent at the
// older version, will then no longer clear the pending flag when the producer takes it.
void CQuillwatchView::SetChosenFilter(const ZcomContainer& filter) {
    auto copy = std::make_unique<ZcomContainer>();
    CopyContainer(filter, *copy);
    chosen_filter_ = std::move(copy);
    MarkFilterPending();
}

void CQuillwatchView::SetFilterTree(const ZcomContainer& tree) {
    auto copy = std::make_unique<ZcomContainer>();
    CopyContainer(tree, *copy);
    filter_tree_ = std::move(copy);
}

// Clearing the filters does not mark them pending. It also turns off following every category.
void CQuillwatchView::ClearFilters() {
    chosen_filter_ = std::make_unique<ZcomContainer>();
    filter_tree_ = std::make_unique<ZcomContainer>();
    every_category_ = false;
}

void CQuillwatchView::SetEveryCategory(bool on) {
    every_category_ = on;
    MarkFilterPending();
}

void CQuillwatchView::MarkFilterPending() {
    filter_pending_ = 1;
    ++filter_version_;
}

// Example: version 3 is under way (sent_version_ 3), and the user chooses again, giving version 4.
// When the producer takes 3, the flag stays set because 3 differs from 4, and version 4 goes out
// below. dialog_version_ is reset after its message, so each dialog choice is reported once.
void CQuillwatchView::SendPendingFilter() {
    CTraceReceiver& receiver = document_.Receiver();
    const bool taken = receiver.TakeFilterOutcome() == CTraceReceiver::FilterOutcome::kTaken;
    if (taken && sent_version_ == filter_version_) filter_pending_ = 0;
    if (taken && sent_version_ == dialog_version_) {
        dialog_version_ = 0;
        receiver.SayLocal(dialog_categories_ == 0
                              ? std::string("TraceProducer took the filter: no category is chosen, so no "
                                            "record is shown")
                              : "TraceProducer took the filter of " + std::to_string(dialog_categories_) +
                                    (dialog_categories_ == 1 ? " category" : " categories"));
    }
    // sent_version_ moves only when BeginFilter accepts the filter. A refused start leaves the
    // filter pending for the next tick.
    if (filter_pending_ != 0 && receiver.BeginFilter(*chosen_filter_)) sent_version_ = filter_version_;
}

// Leaves everything unchanged when the producer's tree cannot be fetched. The chosen categories
// are compared as a whole, so a tree that names the same categories sends nothing new.
void CQuillwatchView::FollowEveryCategory() {
    ZcomContainer fetched;
    if (!document_.Receiver().RequestFilterInfo(fetched)) return;
    MergeFilterTree(fetched, *filter_tree_);
    auto every = std::make_unique<ZcomContainer>();
    ChooseEveryCategory(*filter_tree_, *every);
    if (ChosenCategories(*every) == ChosenCategories(*chosen_filter_)) return;
    chosen_filter_ = std::move(every);
    MarkFilterPending();
}

void CQuillwatchView::OnTimer() {
    CTraceReceiver& receiver = document_.Receiver();
    const auto began = std::chrono::steady_clock::now();
    {
        // The producer's tree and the poll together get one reply wait; the
        // filter does not hold the window.
        const CTraceReceiver::CallRound round(receiver, receiver.ReplyWait());
        // The producer's tree is asked for only while connected and while every category is
        // followed.
        if (every_category_ && receiver.IsConnected()) FollowEveryCategory();
        SendPendingFilter();
        // A producer that is reached again may have lost the filter.
        if (!receiver.Poll()) MarkFilterPending();
    }
    // A tick that outlasted the period (a producer answering slowly, or
    // cut off at the reply wait) restarts the timer: the window then has a
    // whole period for its other events, a quit request among them, before
    // the next tick, instead of an overdue one at once.
    if (std::chrono::steady_clock::now() - began >= std::chrono::milliseconds(kPollPeriodMs)) {
        killTimer(timer_);
        timer_ = startTimer(kPollPeriodMs);
    }
}

// Any other timer id is ignored.
void CQuillwatchView::timerEvent(QTimerEvent* event) {
    if (event->timerId() == timer_) OnTimer();
}

// Keeps the output window covering the whole view.
void CQuillwatchView::resizeEvent(QResizeEvent*) {
    if (COutputWnd* window = OutputWindow()) window->setGeometry(rect());
}

// Keys the output window does not handle, or all keys when there is no window, go to QWidget.
void CQuillwatchView::keyPressEvent(QKeyEvent* event) {
    COutputWnd* window = OutputWindow();
    if (window == nullptr || !window->HandleKey(event->key())) QWidget::keyPressEvent(event);
}

// The shared toggle flips between 0 and 1 and goes straight to the receiver.
void CQuillwatchView::ToggleWindowOutput() {
    toggles_.window_output = toggles_.window_output ? 0 : 1;
    document_.Receiver().EnableWindowOutput(toggles_.window_output != 0);
}

void CQuillwatchView::ToggleFileOutput() {
    toggles_.file_output = toggles_.file_output ? 0 : 1;
    document_.Receiver().EnableFileOutput(toggles_.file_output != 0);
}

// A merged source adds the producer's tree to the local one, and a remote source replaces it. Any
// other choice keeps the local tree. A failed fetch returns before the filter dialog, so the
// filters stay as they were.
void CQuillwatchView::OnFilterSettings() {
    CFilterSourceDlg source(this);
    if (source.exec() != QDialog::Accepted) return;
    CTraceReceiver& receiver = document_.Receiver();
    const int choice = source.Choice();
    if (choice == CFilterSourceDlg::kMerged) {
        ZcomContainer fetched;
        if (!receiver.RequestFilterInfo(fetched)) {
            QMessageBox::information(this, QStringLiteral("Quillwatch"),
                                     QStringLiteral("Could not get filter informations from TraceProducer"));
            return;
        }
        MergeFilterTree(fetched, *filter_tree_);
    } else if (choice == CFilterSourceDlg::kRemote) {
        auto fetched = std::make_unique<ZcomContainer>();
        if (!receiver.RequestFilterInfo(*fetched)) {
            QMessageBox::information(this, QStringLiteral("Quillwatch"),
                                     QStringLiteral("Could not get filter informations from TraceProducer"));
            return;
        }
        filter_tree_ = std::move(fetched);
    }
    CFilterSettingsDlg dialog(*filter_tree_, *chosen_filter_, every_category_, this);
    if (dialog.exec() != QDialog::Accepted) return;
    every_category_ = dialog.EveryCategory();
    chosen_filter_ = dialog.TakeChosenFilter();
    MarkFilterPending();
    // Remembering this version lets SendPendingFilter report when exactly this choice is taken.
    // The count chooses the wording, e.g. 1 gives "1 category" and 3 gives "3 categories".
    dialog_version_ = filter_version_;
    dialog_categories_ = ChosenCategories(*chosen_filter_).size();
    // The new choice goes at once, in place of one still under way.
    receiver.AbandonFilter();
    SendPendingFilter();
}

void CQuillwatchView::OnGeneralSettings() {
    CGeneralSettingsDlg dialog(document_, *filter_tree_, this);
    dialog.exec();
}

// The old receiver is stopped before the new address is stored. The filter is marked pending
// because the new producer has not been sent it.
void CQuillwatchView::OnConnectionSettings() {
    CConnectionSettingsDlg dialog(QString::fromStdString(document_.Address()),
                                  QString::fromStdString(document_.Port()), this);
    if (dialog.exec() != QDialog::Accepted) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CTraceReceiver& receiver = document_.Receiver();
    receiver.Stop();
    MarkFilterPending();
    document_.SetConnection(dialog.Address().toStdString(), dialog.Port().toStdString());
    // The address line and state are shown only when the top-level window is a CMainFrame.
    if (auto* frame = qobject_cast<CMainFrame*>(window())) {
        frame->SetAddressText(document_.Address(), document_.Port());
        frame->SetConnectionState(1);
    }
    receiver.Start(document_.Address(), document_.Port());
    QApplication::restoreOverrideCursor();
}
