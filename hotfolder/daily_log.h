// The program's daily log file: one UTF-16 little-endian text file per log
// day in the data folder's "Logs" folder, named "Sorvane_yyMMdd.log". A log
// day runs from 12:00 to 12:00 local time, so a night's batches share a file.
#pragma once

#include <ctime>
#include <string>

// The text of a log line as the log list and the daily log file show it:
// control characters, which would end the line early or let a file name
// forge a line of its own, are written as visible escapes: "\n", "\r",
// "\t", and "\xNN" (two lower-case hexadecimal digits of the code) for the
// other C0 and C1 controls and DEL; the line and paragraph separators
// U+2028 and U+2029 as "\u2028" and "\u2029"; a byte that is not part of
// valid UTF-8, which arrives as the unit U+DC00 + byte (Utf8ToWideEscaped),
// as "\xNN" of that byte. Every other character, the backslash included,
// stays, so escaping an escaped text changes nothing.
std::u16string EscapeLogText(const std::u16string& text);

// A log text made of bytes (file names in it may be any bytes) for the log:
// see EscapeLogText.
std::u16string LogTextFromBytes(const std::string& bytes);

// The bytes of a trace record escaped as a log text, in UTF-8: a record that
// carries a name stays one line of the trace.
std::string EscapeTraceText(const std::string& bytes);

// "Logs/Sorvane_yyMMdd.log" below dataFolder for the local time `now`;
// before 12:00 the previous calendar day's date is used.
std::string DailyLogPath(const std::string& dataFolder, const std::tm& now);

// Appends the UTF-8 line (escaped as above, so that it stays one line) and a
// line feed as UTF-16 little-endian units; a new file starts with a
// byte-order mark. "Logs" is created when missing. False
// when the file cannot be opened or written (the caller still shows the
// line).
bool AppendDailyLogLine(const std::string& dataFolder, const std::string& line, const std::tm& now);
