// The Zcom log: file name rule, switch, and atomic timestamped lines. Date,
// time and text are prepared before the lock is taken; the lock makes each
// line whole and orders lines by their arrival at it.
#include "zcom_log.h"

#include <cerrno>
#include <cstdlib>

#include "platform/process/process_services.h"
#include "zcom_runtime.h"

bool ZcomLogFile::Open(const std::string& path) {
    std::lock_guard<std::mutex> hold(mutex_);
    // Opening twice is refused. An empty path, which ZcomLogFileName returns for an overlong name,
    // leaves tracing off.
    if (file_ != nullptr || path.empty()) return false;
    // "a" appends to an existing log; glibc reads the "e" flag as close-on-exec.
    file_ = std::fopen(path.c_str(), "ae");
    return file_ != nullptr;
}

bool ZcomLogFile::IsOn() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return file_ != nullptr;
}

void ZcomLogFile::Write(const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteV(format, args);
    va_end(args);
}

void ZcomLogFile::WriteV(const char* format, va_list args) {
    // This first check, made without the lock, skips the formatting when tracing is off.
    if (!IsOn()) return;
    char text[kLineRoom];
    // Text longer than kLineRoom - 1 characters is cut short, not rejected.
    std::vsnprintf(text, sizeof text, format, args);
    std::string stamp = platform::LocalDateTimeText();
    std::lock_guard<std::mutex> hold(mutex_);
    // Checked again under the lock, because Close may have run since IsOn.
    if (file_ == nullptr) return;
    std::fprintf(file_, "%s %s\n", stamp.c_str(), text);
    std::fflush(file_);
}

void ZcomLogFile::Close() {
    std::lock_guard<std::mutex> hold(mutex_);
    if (file_ == nullptr) return;
    std::fflush(file_);
    std::fclose(file_);
    file_ = nullptr;
}

std::string ZcomLogFileName(const std::string& program_path) {
    size_t slash = program_path.rfind('/');
    size_t dot = program_path.rfind('.');
    // Example: "/opt/app.bin" ends at the dot and gives "/opt/app_ZCOM.log". In "/a.b/prog" the
    // last dot comes before the last slash, so the whole path is kept and the result is
    // "/a.b/prog_ZCOM.log".
    size_t end =
        dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dot : program_path.size();
    if (end > ZcomLogFile::kMaxNameLength) return std::string();
    return program_path.substr(0, end) + "_ZCOM.log";
}

bool ZcomLogSwitchOn(const char* value) {
    if (value == nullptr || *value == '\0') return false;
    char* end = nullptr;
    errno = 0;
    long long number = std::strtoll(value, &end, 10);
    // Only a whole decimal number other than zero switches the log on. "1" and "-3" do; "0",
    // "yes", "1x" and out-of-range values (ERANGE) do not.
    return errno == 0 && *end == '\0' && number != 0;
}

bool ZcomLog::OpenFromSwitch(ZcomLogFile& log) {
    if (!ZcomLogSwitchOn(platform::EnvironmentValue("ZCOM_TRACE"))) return false;
    return log.Open(ZcomLogFileName(platform::ProgramPath()));
}

void ZcomLog::Open() {
    ZcomLogFile& log = ZcomRuntime::Instance().Log();
    // An open log is left as it is; a call made while tracing is already on does nothing.
    if (!log.IsOn()) OpenFromSwitch(log);
}

bool ZcomLog::IsOn() { return ZcomRuntime::Instance().Log().IsOn(); }

void ZcomLog::Write(const char* format, ...) {
    ZcomLogFile& log = ZcomRuntime::Instance().Log();
    if (!log.IsOn()) return;
    va_list args;
    va_start(args, format);
    log.WriteV(format, args);
    va_end(args);
}

void ZcomLog::Close() { ZcomRuntime::Instance().Log().Close(); }
