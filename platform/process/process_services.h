// Process facts the Zcom log needs: the command line, the switch that turns
// the log on, and the local date and time text.
#pragma once

#include <string>

namespace platform {

// The program's first command-line argument as the system recorded it
// (/proc/self/cmdline); empty when it cannot be read.
std::string ProgramPath();

// The value of the environment variable, or null when it is not set.
const char* EnvironmentValue(const char* name);

// Local date and time as "MM/DD/YY HH:MM:SS".
std::string LocalDateTimeText();

}  // namespace platform
