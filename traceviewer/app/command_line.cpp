// Parsing of the program's arguments.
#include "command_line.h"

#include <strings.h>

void CQuillwatchCommandLineInfo::ParseParam(const std::string& text, bool is_switch, bool is_last) {
    if (is_switch) {
        if (::strcasecmp(text.c_str(), "minimize") == 0) {
            minimize = 1;
            return;
        }
        if (text.compare(0, 2, "i=") == 0) address = text.substr(2);
        if (text.compare(0, 2, "p=") == 0) port = text.substr(2);
        // Other switches mean nothing to this program.
        return;
    }
    if (file_name.empty()) file_name = text;
}

CQuillwatchCommandLineInfo CQuillwatchCommandLineInfo::Parse(const std::vector<std::string>& arguments) {
    CQuillwatchCommandLineInfo info;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        // Paths begin with '/', so only '-' introduces a switch.
        const bool is_switch = arg.size() > 1 && arg[0] == '-';
        info.ParseParam(is_switch ? arg.substr(1) : arg, is_switch, i + 1 == arguments.size());
    }
    return info;
}
