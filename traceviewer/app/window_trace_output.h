// CWindowTraceOutput: the output that shows entries in the output window.
// Each entry becomes one line: the time prefix, and the text followed by
// the chosen names. Lines arriving before the window exists are kept and
// shown once it does.
#pragma once

#include <QPointer>

#include "output_wnd.h"
#include "receiver/trace_output.h"
#include "window/output_buffer.h"

class CWindowTraceOutput : public CTraceOutput {
  public:
    void AddEntry(const CTraceEntry& entry) override;
    void SetBinaryDisplay(int hex, int ascii) override;

    void SetBufferSize(uint32_t bytes) { buffer_.SetBufferSize(bytes); }
    uint32_t GetBufferSize() const { return buffer_.GetBufferSize(); }
    void Clear();
    // Creates the window once, as a child of parent.
    COutputWnd* CreateWindow(QWidget* parent);
    COutputWnd* Window() const { return window_; }
    COutputBuffer& Buffer() { return buffer_; }

  private:
    COutputBuffer buffer_;
    QPointer<COutputWnd> window_;
};
