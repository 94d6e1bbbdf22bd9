// File name rule and opening of the older level's log.
#include "zcom_older_log.h"

#include "zcom_log.h"

namespace zcom_older {

// Drops a leading quote and cuts at the first '.' or space, e.g. "\"viewer.exe\" -x" gives
// "viewer_ZCOM.log"; with neither, the whole line is kept.
std::string ZcomLogFileName(const std::string& command_line) {
    std::string name = command_line;
    if (!name.empty() && name[0] == '"') name.erase(0, 1);
    name = name.substr(0, name.find_first_of(". "));
    name += "_ZCOM.log";
    return name.size() <= ZcomLogFile::kMaxNameLength ? name : std::string();
}

// An empty name, i.e. one over the length limit, opens no log.
bool ZcomOpenLog(ZcomLogFile& log, const std::string& command_line, const char* switch_value) {
    if (!ZcomLogSwitchOn(switch_value)) return false;
    std::string name = ZcomLogFileName(command_line);
    return !name.empty() && log.Open(name);
}

}  // namespace zcom_older
