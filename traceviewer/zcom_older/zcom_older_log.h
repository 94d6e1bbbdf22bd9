// The older level's log file: on when the environment switch ZCOM_TRACE
// holds a decimal number other than 0 (as for the library's log); the file
// is named after the program's command line, less a leading double quote,
// cut at its first '.' or first space, followed by "_ZCOM.log". Lines are
// those of the library's log ("MM/DD/YY HH:MM:SS text").
#pragma once

#include <string>

class ZcomLogFile;

namespace zcom_older {

// Empty when the name would be longer than 1023 characters.
std::string ZcomLogFileName(const std::string& command_line);
// Opens the log of the command line when the switch value turns it on.
bool ZcomOpenLog(ZcomLogFile& log, const std::string& command_line, const char* switch_value);

}  // namespace zcom_older
