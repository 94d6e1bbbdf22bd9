// CQuillwatchDoc: the settings document. It owns the trace receiver and both
// outputs, keeps the category colours, the producer's address and port and
// the last search, reads and writes the ".set" file, and carries the
// commands that act on the outputs (clear, find, switch HTML file). It is
// never "modified": settings reach the file only by Save and Save As. A new
// document, and a file saved before any filter was chosen, show every
// category of the producer.
#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <string>

#include "document/trace_settings.h"
#include "html/html_trace_output.h"
#include "receiver/trace_receiver.h"
#include "window_trace_output.h"

class CQuillwatchView;
class CMainFrame;

// Address and port from the command line, taken over by the first document
// created or opened.
struct CPendingConnection {
    std::string address, port;
};

class CQuillwatchDoc {
  public:
    explicit CQuillwatchDoc(CPendingConnection& pending);
    ~CQuillwatchDoc();
    CQuillwatchDoc(const CQuillwatchDoc&) = delete;
    CQuillwatchDoc& operator=(const CQuillwatchDoc&) = delete;

    void AttachView(CQuillwatchView* view) { view_ = view; }
    void AttachFrame(CMainFrame* frame);

    bool OnNewDocument();
    // False when the file cannot be read; the document is then empty.
    bool OnOpenDocument(const std::string& path);
    // False when the file cannot be written.
    bool OnSaveDocument(const std::string& path);
    void DeleteContents();

    // The settings as the outputs and the view hold them now.
    CTraceSettings CollectSettings() const;

    // The document's title: the file name, "Untitled" for a new document.
    QString Title() const;
    const std::string& Path() const { return path_; }

    CTraceReceiver& Receiver() { return receiver_; }
    CHtmlTraceOutput& FileOutput() { return file_output_; }
    CWindowTraceOutput& WindowOutput() { return window_output_; }
    std::map<std::string, uint32_t>& Colors() { return colors_; }
    const std::string& Address() const { return address_; }
    const std::string& Port() const { return port_; }
    void SetConnection(const std::string& address, const std::string& port) {
        address_ = address;
        port_ = port;
    }

    QString find_text;
    bool find_case_sensitive = false;

  private:
    void Apply(const CTraceSettings& settings);
    void TakePendingConnection();
    void ShowDisconnected();

    CPendingConnection& pending_;
    CQuillwatchView* view_ = nullptr;
    CMainFrame* frame_ = nullptr;
    std::string address_, port_;
    std::string path_;
    std::map<std::string, uint32_t> colors_;
    CHtmlTraceOutput file_output_;
    CWindowTraceOutput window_output_;
    // Declared last: destroyed first, so its thread ends before the outputs go.
    CTraceReceiver receiver_;
};
