// New, open, save and clearing of the settings document.
#include "quillwatch_doc.h"

#include <QFileInfo>
#include <fstream>
#include <iterator>

#include "main_frame.h"
#include "quillwatch_view.h"
#include "untitled_folder.h"

// The receiver gets pointers to both outputs here. It is declared after them in the class, so both
// outputs are already built when it receives the pointers.
CQuillwatchDoc::CQuillwatchDoc(CPendingConnection& pending) : pending_(pending) {
    receiver_.SetFileOutput(&file_output_);
    receiver_.SetWindowOutput(&window_output_);
}

// The receiver is stopped and loses its frame pointer in the destructor body, before any member is
// destroyed.
CQuillwatchDoc::~CQuillwatchDoc() {
    receiver_.Stop();
    receiver_.SetMainWindow(nullptr);
}

void CQuillwatchDoc::AttachFrame(CMainFrame* frame) {
    frame_ = frame;
    receiver_.SetMainWindow(frame);
}

// Pushes one settings record into the window output, the file output, the colours and the
// connection fields. The filter tree and chosen filter reach the view only while one is attached,
// and the view's SetChosenFilter marks that filter pending.
void CQuillwatchDoc::Apply(const CTraceSettings& s) {
    s.window.ApplyTo(window_output_);
    window_output_.SetBufferSize(uint32_t(s.buffer_size));
    s.file.ApplyTo(file_output_);
    file_output_.SetMaxFileSize(s.max_file_size);
    file_output_.SetCharsPerLine(s.chars_per_line);
    file_output_.SetHistoryDays(s.history_days);
    file_output_.SetCompressHistory(s.compress_history);
    file_output_.SetCompressAfterDays(s.compress_after_days);
    colors_ = s.colors;
    address_ = s.address;
    port_ = s.port;
    if (view_ != nullptr) {
        view_->SetFilterTree(s.filter_tree);
        view_->SetChosenFilter(s.chosen_filter);
    }
}

// Reads the settings back from the places Apply writes them to. The filter parts are taken only
// while a view is attached, so without one they stay empty.
CTraceSettings CQuillwatchDoc::CollectSettings() const {
    CTraceSettings s;
    s.window.TakeFrom(window_output_);
    s.buffer_size = int(window_output_.GetBufferSize());
    s.file.TakeFrom(file_output_);
    s.max_file_size = file_output_.GetMaxFileSize();
    s.chars_per_line = file_output_.GetCharsPerLine();
    s.history_days = file_output_.GetHistoryDays();
    s.compress_history = file_output_.GetCompressHistory();
    s.compress_after_days = file_output_.GetCompressAfterDays();
    s.colors = colors_;
    if (view_ != nullptr) {
        s.filter_tree.Assign(view_->GetFilterTree());
        // Assign reverses the list; a second one restores the order.
        ZcomContainer copy;
        copy.Assign(s.filter_tree);
        s.filter_tree.Assign(copy);
        // The chosen filter takes the same two Assign steps through the copy, so it keeps its
        // order as well.
        copy.Assign(view_->GetChosenFilter());
        s.chosen_filter.Assign(copy);
    }
    s.address = address_;
    s.port = port_;
    return s;
}

// Each command-line value replaces the document's value only when it was given. It is then
// cleared, so only the first document created or opened takes it.
void CQuillwatchDoc::TakePendingConnection() {
    if (!pending_.address.empty()) {
        address_ = pending_.address;
        pending_.address.clear();
    }
    if (!pending_.port.empty()) {
        port_ = pending_.port;
        pending_.port.clear();
    }
}

// Does nothing before a frame is attached.
void CQuillwatchDoc::ShowDisconnected() {
    if (frame_ == nullptr) return;
    frame_->SetAddressText(address_, port_);
    frame_->SetConnectionState(1);
}

// The receiver is stopped before the colours, the filters and the file output are cleared.
void CQuillwatchDoc::DeleteContents() {
    receiver_.Stop();
    colors_.clear();
    if (view_ != nullptr) view_->ClearFilters();
    if (file_output_.IsOpen()) file_output_.Close();
}

bool CQuillwatchDoc::OnNewDocument() {
    DeleteContents();
    path_.clear();
    CTraceSettings defaults;
    // The defaults carry no connection, so Apply leaves address and port empty until the command
    // line fills them.
    defaults.address.clear();
    defaults.port.clear();
    Apply(defaults);
    // No filter chosen yet: the whole trace shows.
    if (view_ != nullptr) view_->SetEveryCategory(true);
    address_.clear();
    port_.clear();
    TakePendingConnection();
    ShowDisconnected();
    // Without a document file the trace files go to the program's data
    // folder (the current folder only when there is none).
    file_output_.SetDocumentPath(UntitledDocumentFolder() + "Untitled.set");
    receiver_.SetSettingsPath("");
    if (!file_output_.IsOpen()) file_output_.Open();
    if (!address_.empty() && !port_.empty()) receiver_.Start(address_, port_);
    return true;
}

bool CQuillwatchDoc::OnOpenDocument(const std::string& path) {
    // The file output gets the new path before DeleteContents closes its old file. It is reopened
    // under that path after a successful load.
    file_output_.SetDocumentPath(path);
    DeleteContents();
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes;
    if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    CTraceSettings settings;
    if (!in || !settings.Load(bytes)) {
        // An unreadable file leaves the document empty.
        address_.clear();
        port_.clear();
        return false;
    }
    Apply(settings);
    // A file that holds no filter tree and no chosen filter was saved before
    // any filter was chosen: it shows the whole trace as a new document does.
    if (view_ != nullptr)
        view_->SetEveryCategory(settings.chosen_filter.GetCount() == 0 &&
                                settings.filter_tree.GetCount() == 0);
    // The path is only taken once the load has succeeded.
    path_ = path;
    receiver_.SetSettingsPath(path);
    if (!file_output_.IsOpen()) file_output_.Open();
    TakePendingConnection();
    ShowDisconnected();
    // Unlike a new document, an opened file starts the receiver even when the address or port is
    // empty.
    receiver_.Start(address_, port_);
    return true;
}

bool CQuillwatchDoc::OnSaveDocument(const std::string& path) {
    const std::vector<uint8_t> bytes = CollectSettings().Store();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    // The stream is checked after close, so a failed write or flush also returns false and leaves
    // the old path in place.
    if (!out) return false;
    path_ = path;
    receiver_.SetSettingsPath(path);
    if (!file_output_.IsOpen()) file_output_.Open();
    return true;
}

QString CQuillwatchDoc::Title() const {
    // For example, "/data/Sorvane.set" gives "Sorvane.set".
    return path_.empty() ? QStringLiteral("Untitled") : QFileInfo(QString::fromStdString(path_)).fileName();
}
