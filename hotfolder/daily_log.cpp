/*
 * Escapes text so every record stays one visible line, names the daily log file and appends UTF-16
 * lines to it. EscapeLogText is the shared step: LogTextFromBytes and EscapeTraceText feed it
 * bytes decoded with escapes, and AppendDailyLogLine writes its output to the file DailyLogPath
 * picks.
 */
#include "hotfolder/daily_log.h"

#include <cstdio>

#include "inifile/ini_file.h"
#include "platform/files/append_file.h"

std::u16string EscapeLogText(const std::u16string& text) {
    static const char16_t kDigits[] = u"0123456789abcdef";
    std::u16string out;
    out.reserve(text.size());
    for (const char16_t c : text) {
        if (c == u'\n') {
            out += u"\\n";
        } else if (c == u'\r') {
            out += u"\\r";
        } else if (c == u'\t') {
            out += u"\\t";
        } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0xDC80 && c <= 0xDCFF)) {
            // A byte of a name that is not UTF-8 arrives as U+DC00 + byte.
            const unsigned byte = c & 0xFF;
            // The low byte is written for all three ranges: U+DC9C gives \x9c and U+0001 gives
            // \x01.
            out += u"\\x";
            out += kDigits[byte >> 4];
            out += kDigits[byte & 0xF];
        } else if (c == 0x2028 || c == 0x2029) {
            out += c == 0x2028 ? u"\\u2028" : u"\\u2029";
        } else {
            out += c;
        }
    }
    return out;
}

std::u16string LogTextFromBytes(const std::string& bytes) { return Utf8ToWideEscaped(bytes); }

std::string EscapeTraceText(const std::string& bytes) {
    return WideToUtf8(EscapeLogText(LogTextFromBytes(bytes)));
}

std::string DailyLogPath(const std::string& dataFolder, const std::tm& now) {
    std::tm day = now;
    day.tm_isdst = -1;
    // Before noon the day moves back one: 1 March 09:00 gives tm_mday 0, which mktime normalises
    // to the last day of February.
    if (day.tm_hour < 12) {
        day.tm_mday -= 1;
        day.tm_hour = 12;
        std::mktime(&day);  // normalises month and year
    }
    // Each field is reduced to its last two digits, so the date is always
    // six digits, whatever the calendar fields hold.
    const unsigned year = unsigned(day.tm_year % 100 + 100) % 100;
    const unsigned month = unsigned(day.tm_mon + 1) % 100;
    const unsigned mday = unsigned(day.tm_mday) % 100;
    char date[8];
    std::snprintf(date, sizeof date, "%02u%02u%02u", year, month, mday);
    std::string folder = dataFolder;
    // A separator is added only when missing, so "data" and "data/" give the same path; an empty
    // folder gives a relative "Logs/..." path.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + "Logs/Sorvane_" + date + ".log";
}

bool AppendDailyLogLine(const std::string& dataFolder, const std::string& line, const std::tm& now) {
    const std::string path = DailyLogPath(dataFolder, now);
    platform::EnsureFolder(path.substr(0, path.rfind('/')));
    platform::AppendFile file;
    if (!file.Open(path) || !file.SeekToEnd()) return false;
    // The byte-order mark goes only into an empty file, so it stays the first unit however many
    // lines follow.
    std::u16string text = file.Size() == 0 ? std::u16string(1, u'\xFEFF') : std::u16string();
    text += EscapeLogText(Utf8ToWideEscaped(line)) + u"\n";
    const std::string bytes = WideToUtf16LeBytes(text);
    return file.Append(bytes.data(), bytes.size());
}
