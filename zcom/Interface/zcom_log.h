// The library's diagnostic log of kernel, connection and socket events. It
// is on when the environment variable ZCOM_TRACE holds a decimal number
// other than 0 at start-up; lines go to the program's path without its
// extension followed by "_ZCOM.log", each "MM/DD/YY HH:MM:SS text".
#pragma once

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

// One log file with its lock. ZcomLog is the process-wide one.
class ZcomLogFile {
  public:
    // Longest text before "_ZCOM.log" and longest formatted line; a longer
    // line is cut.
    static constexpr size_t kMaxNameLength = 1023;
    static constexpr size_t kLineRoom = 4096;

    ZcomLogFile() = default;
    ~ZcomLogFile() { Close(); }
    ZcomLogFile(const ZcomLogFile&) = delete;
    ZcomLogFile& operator=(const ZcomLogFile&) = delete;

    // Opens the file for appending (created when absent); false leaves the
    // log off.
    bool Open(const std::string& path);
    bool IsOn() const;
    void Write(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void WriteV(const char* format, va_list args);
    void Close();

  private:
    mutable std::mutex mutex_;
    std::FILE* file_ = nullptr;
};

// The log file name for a program path: the path up to its extension (the
// last '.' after the last '/'; none: the whole path) followed by
// "_ZCOM.log"; empty when that part is longer than kMaxNameLength.
std::string ZcomLogFileName(const std::string& program_path);

// True when a value of the switch turns the log on: a decimal number other
// than 0. A missing value or any other text leaves it off.
bool ZcomLogSwitchOn(const char* value);

class ZcomLog {
  public:
    // Reads the switch and, when on, opens the file (done once at start-up).
    static void Open();
    // Opens `log` when the switch is on; false leaves it as it was.
    static bool OpenFromSwitch(ZcomLogFile& log);
    static bool IsOn();
    static void Write(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void Close();
};
