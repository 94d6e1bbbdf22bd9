/*
 * Parses the enhancer's arguments in one pass into a CommandLine, stopping at the first unknown
 * option or option without a value, and otherwise requiring -l unless -v was given.
 */
#include "command_line.h"

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine result;
    bool haveList = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        if (arg.empty() || arg == "-s" || arg == "-i") continue;
        if (arg == "-v") {
            result.version = true;
            continue;
        }
        if (arg == "-k") {
            result.run.keepExisting = true;
            continue;
        }
        std::string* value = arg == "-l"   ? &result.run.listPath
                             : arg == "-b" ? &result.run.destination
                             : arg == "-p" ? &result.run.parFile
                                           : nullptr;
        if (value == nullptr) {
            result.error = "unknown argument \"" + arg + "\"";
            return result;
        }
        // A missing or empty next argument is a usage error, but a flag-like one such as "-k" is
        // taken as the value.
        if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
            result.error = arg + " needs a value";
            return result;
        }
        *value = arguments[++i];
        // A repeated option overwrites its earlier value, so the last one given wins.
        if (arg == "-l") haveList = true;
    }
    // With -v no list is required, so "-v" alone parses without error.
    if (!result.version && !haveList) result.error = "no image list (-l) given";
    return result;
}

const char* UsageText() {
    return "usage: ZiridaCommandline -l LIST [-s] [-i] [-k] [-b DESTINATION] [-p PARAMETERS]\n"
           "       ZiridaCommandline -v\n";
}
