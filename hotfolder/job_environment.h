// The process-wide folders and programs the enhancer and importer jobs work
// with, taken from the program's settings at start. The executor hands them
// to every job it is given; a job made without an executor uses its own.
// Paths are UTF-8 with '/' separators and no trailing '/'.
#pragma once

#include <cstdint>
#include <string>

struct CJobEnvironment {
    std::string ziridaFolder;  // folder of the image enhancer
    std::string ziridaExe = "ZiridaCommandline";
    std::string ziridaPdfFolder;   // folder of the PDF enhancer
    std::string ziridaDataFolder;  // image lists and result files
    std::string triggerFolder;     // trigger files kept while their job runs
    std::string importerFolder;    // job files of the directory importer
    // Time the enhancer may take per image before it is killed; the version
    // query gets the same time once.
    int64_t enhancerTimeoutMsPerImage = 300000;
    // The enhancer runs at idle priority, so that it never competes with the
    // program's own threads. Tests of the jobs' logic turn it off: on a
    // machine that is busy otherwise an idle child may not run for minutes.
    bool enhancerAtIdlePriority = true;
};

struct SorvaneStoredSettings;
struct SorvaneFolders;

// The jobs' environment from the program's stored settings and folders
// (after ApplyDerivedDefaults): UTF-8 paths without trailing '/', the
// timeout in milliseconds.
CJobEnvironment MakeJobEnvironment(const SorvaneStoredSettings& settings, const SorvaneFolders& folders);

// Program name of the PDF enhancer in its folder.
constexpr const char* kZiridaPdfExe = "ziridaPDF";
