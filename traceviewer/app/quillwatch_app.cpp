// Start-up order of the trace viewer.
#include "quillwatch_app.h"

#include <QMessageBox>

#include "command_line.h"
#include "main_frame.h"
#include "zcom_older/zcom_older_kernel.h"

CQuillwatchApp::CQuillwatchApp() : document_(std::make_unique<CQuillwatchDoc>(pending_)) {}

CQuillwatchApp::~CQuillwatchApp() { ExitInstance(); }

bool CQuillwatchApp::InitInstance(const std::vector<std::string>& arguments) {
    const CQuillwatchCommandLineInfo info = CQuillwatchCommandLineInfo::Parse(arguments);
    pending_.address = info.address;
    pending_.port = info.port;
    frame_ = std::make_unique<CMainFrame>(*document_, toggles_);
    if (!info.file_name.empty()) {
        if (!frame_->OpenDocument(QString::fromStdString(info.file_name))) return false;
    } else {
        frame_->OnFileNew();
    }
    if (info.minimize != 0)
        frame_->MinimiseToTray();
    else
        frame_->show();
    // The document may already run its reconnect thread: its attempts fail
    // until the kernel is up, and it tries again every 200 ms.
    if (!zcom_older::ZcomInitialize(0)) {
        QMessageBox::critical(frame_.get(), QStringLiteral("Quillwatch"),
                              QStringLiteral("Init of ZCOM failed"));
        return false;
    }
    kernel_started_ = true;
    return true;
}

void CQuillwatchApp::ExitInstance() {
    // The frame and its view go first; they still use the document.
    frame_.reset();
    if (document_) {
        document_->DeleteContents();
        document_.reset();
    }
    if (kernel_started_) zcom_older::ZcomUninitialize();
    kernel_started_ = false;
}
