// CQuillwatchCommandLineInfo: the program's command line. "-minimize" (any
// case) hides the frame into the tray; "-i=<address>" and "-p=<port>"
// (exact case) name the producer and act on the first document created or
// opened; a plain argument is the settings file to open. Switches begin
// with '-'.
#pragma once

#include <string>
#include <vector>

struct CQuillwatchCommandLineInfo {
    int minimize = 0;
    std::string address, port;
    std::string file_name;  // empty: a new document

    void ParseParam(const std::string& text, bool is_switch, bool is_last);
    static CQuillwatchCommandLineInfo Parse(const std::vector<std::string>& arguments);
};
