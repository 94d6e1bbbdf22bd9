// CQuillwatchApp: start-up and shut-down of the trace viewer. It parses the
// command line, creates the one document and the main frame, opens the
// named settings file (or a new document), shows the frame or moves it to
// the tray, and starts the Zcom kernel on a free port.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "quillwatch_doc.h"
#include "quillwatch_view.h"

class CMainFrame;

class CQuillwatchApp {
  public:
    CQuillwatchApp();
    ~CQuillwatchApp();

    // False when the program must end (a settings file that cannot be
    // opened, a kernel that cannot start). Needs a QApplication.
    bool InitInstance(const std::vector<std::string>& arguments);
    void ExitInstance();

    CQuillwatchDoc& Document() { return *document_; }
    CMainFrame* Frame() { return frame_.get(); }

  private:
    CPendingConnection pending_;
    COutputToggles toggles_;
    std::unique_ptr<CQuillwatchDoc> document_;
    std::unique_ptr<CMainFrame> frame_;
    bool kernel_started_ = false;
};
