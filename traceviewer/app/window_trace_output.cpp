// Entries to output window lines.
#include "window_trace_output.h"

// The line goes into the buffer whether or not the window exists. CreateWindow later builds the
// window over this same buffer, so earlier lines appear in it.
void CWindowTraceOutput::AddEntry(const CTraceEntry& entry) {
    const std::string text = LineText(entry);
    buffer_.AddLine(FormatTime(entry), text, entry.raw_data, entry.color);
    if (window_ != nullptr) window_->Refresh();
}

void CWindowTraceOutput::SetBinaryDisplay(int hex, int ascii) {
    CTraceOutput::SetBinaryDisplay(hex, ascii);
    // The window repaints only when the buffer reports that its binary display changed.
    if (buffer_.SetBinaryDisplay(hex, ascii) && window_ != nullptr) window_->Refresh();
}

void CWindowTraceOutput::Clear() {
    buffer_.Clear();
    if (window_ != nullptr) window_->Refresh();
}

// Later calls return the existing window and ignore parent.
COutputWnd* CWindowTraceOutput::CreateWindow(QWidget* parent) {
    if (window_ == nullptr) window_ = new COutputWnd(buffer_, parent);
    return window_;
}
