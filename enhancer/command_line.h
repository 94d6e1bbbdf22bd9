// The enhancer's command line:
//   ZiridaCommandline -l LIST [-s] [-i] [-k] [-b DESTINATION] [-p PARAMETERS]
//   ZiridaCommandline -v
// "-s" and "-i" are accepted as the hot folder passes them and change
// nothing here; "-k" keeps existing files (EnhancerRunOptions). Empty
// arguments are ignored.
#pragma once

#include <string>
#include <vector>

#include "enhancer_run.h"

struct CommandLine {
    bool version = false;  // "-v": print the version line and end
    EnhancerRunOptions run;
    std::string error;  // not empty: a usage error
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The usage text for a usage error.
const char* UsageText();
