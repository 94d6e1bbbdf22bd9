// ZiridaCommandline: the image enhancer the hot folder starts for a batch.
// See command_line.h for the arguments and enhancer_run.h for the run.
#include <iostream>
#include <string>
#include <vector>

#include "command_line.h"
#include "enhancer_run.h"
#include "zarada_64.h"

int main(int argc, char** argv) {
    const CommandLine line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!line.error.empty()) {
        std::cerr << "ZiridaCommandline: " << line.error << "\n" << UsageText();
        return kExitUsage;
    }
    if (line.version) {
        std::cout << donaldtracktick() << std::endl;
        return kExitCompleted;
    }
    return RunEnhancer(line.run, std::cout, std::cerr);
}
