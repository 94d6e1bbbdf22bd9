// CHtmlTraceOutput: the file output. Every delivered entry becomes one
// coloured, pre-formatted block of an HTML file (UTF-8), wrapped to a fixed
// number of characters per line. Files are named after the settings
// document with a time stamp ("<base>_DDMM_HHMM.html", with seconds when
// that name is taken); past the size limit, or on request, a file is closed
// with a link to its successor, which links back. Opening a file first
// deletes this document's HTML and ZIP files older than the history days
// and, when enabled, packs its older HTML files into ZIP archives; then,
// oldest first, it deletes this document's trace files until they and the
// new file's size limit fit in the folder limit.
//
// A file that cannot be created or written is closed; the problem handler
// is told once, with the cause in words ("No space left on device"), and
// entries are dropped until, at most every kRetryMs, a new file can be
// opened again, which the handler is told once too.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>

#include "receiver/trace_output.h"

class CHtmlTraceOutput : public CTraceOutput {
  public:
    static constexpr uint32_t kLocalColor = 0x808080;  // grey
    // Bytes this document's trace files may take in their folder at most.
    static constexpr uint64_t kDefaultFolderLimit = 2048ull << 20;
    // The folder limit a setting may choose, in megabytes.
    static constexpr uint64_t kLeastFolderLimitMB = 1;
    static constexpr uint64_t kLargestFolderLimitMB = 1048576;
    // Least pause between two attempts to write again after a failure.
    static constexpr int64_t kRetryMs = 10000;

    // Told `failed` with the problem, its cause before the file's name
    // ("Trace file not written: <cause>: <name>"), then not again until
    // writing goes on, which it is told with failed false ("Trace file
    // written again: <name>").
    using ProblemHandler = std::function<void(const std::string& text, bool failed)>;
    // Opens a trace file for writing; null (errno set) when it cannot.
    using FileOpener = std::function<std::FILE*(const std::string& path)>;

    CHtmlTraceOutput();
    ~CHtmlTraceOutput() override;
    CHtmlTraceOutput(const CHtmlTraceOutput&) = delete;
    CHtmlTraceOutput& operator=(const CHtmlTraceOutput&) = delete;

    // Writes the entry when a file is open; past the size limit the output
    // then switches to the next file.
    void AddEntry(const CTraceEntry& entry) override;
    // True when a file is open afterwards.
    bool Open();
    void Close();
    bool IsOpen() const { return file_ != nullptr; }
    // Closes the current file with a link to the next one and opens that.
    bool Switch();
    // The base name becomes the path up to its last '.' ("Unknown" without
    // one, or with it first); a changed base name switches an open file.
    void SetDocumentPath(const std::string& path);

    void SetMaxFileSize(int bytes) { max_file_size_ = bytes; }
    int GetMaxFileSize() const { return max_file_size_; }
    void SetCharsPerLine(int n) { chars_per_line_ = n; }
    int GetCharsPerLine() const { return chars_per_line_; }
    void SetHistoryDays(int days) { history_days_ = days; }
    int GetHistoryDays() const { return history_days_; }
    void SetCompressAfterDays(int days) { compress_after_days_ = days; }
    int GetCompressAfterDays() const { return compress_after_days_; }
    void SetCompressHistory(int on) { compress_history_ = on; }
    int GetCompressHistory() const { return compress_history_; }
    void SetFolderLimit(uint64_t bytes) { folder_limit_ = bytes; }
    uint64_t GetFolderLimit() const { return folder_limit_; }

    void SetProblemHandler(ProblemHandler handler) { problem_handler_ = std::move(handler); }
    // True from a failed write until a file is written again.
    bool Failing() const { return failing_; }

    const std::string& GetBaseName() const { return base_name_; }
    const std::string& GetCurrentName() const { return current_name_; }
    // The wall clock used for file names and history ages (tests set one).
    void SetClock(std::function<std::time_t()> clock) { clock_ = std::move(clock); }
    // The monotonic millisecond clock of the pauses after a failure, and
    // the opener of files (tests set their own).
    void SetMonotonicClock(std::function<int64_t()> clock) { monotonic_ms_ = std::move(clock); }
    void SetFileOpener(FileOpener opener) { opener_ = std::move(opener); }

    // The folder limit in bytes a setting's text (whole megabytes) asks
    // for: kDefaultFolderLimit when it is empty, not a whole number or 0;
    // a number above kLargestFolderLimitMB, and any negative number (there
    // is no unlimited folder), gives the largest limit.
    static uint64_t FolderLimitFromSetting(const std::string& text);

    // The block one entry becomes, from "<FONT" to "</FONT>\r\n".
    std::string FormatEntry(const CTraceEntry& entry) const;

  private:
    std::string MakeName(bool with_seconds) const;
    // A name for a new file that no existing file has.
    std::string FreshName() const;
    void Write(const std::string& text);
    void WriteLocal(const std::string& text);
    void DeleteHistory() const;
    void CompressHistory() const;
    // Oldest first, deletes this document's trace files until they and one
    // more file of the size limit fit in the folder limit.
    void KeepWithinFolderLimit() const;
    // Closes the file after a failed open or write with the system error.
    void Fail(int error);

    std::FILE* file_ = nullptr;
    std::string base_name_ = "Default";
    std::string current_name_ = "Trace.html";
    std::string previous_name_, successor_name_;
    int max_file_size_ = 1000000;
    int chars_per_line_ = 80;
    int history_days_ = 10;
    int compress_after_days_ = 1;
    int compress_history_ = 0;
    uint64_t folder_limit_ = kDefaultFolderLimit;
    bool failing_ = false;
    int64_t retry_at_ms_ = 0;
    ProblemHandler problem_handler_;
    FileOpener opener_;
    std::function<std::time_t()> clock_;
    std::function<int64_t()> monotonic_ms_;
};
