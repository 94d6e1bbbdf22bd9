// Where the enciphered model-file pairs of the networks are looked for, and
// the setting that holds the pass phrase they were enciphered with. A pair is
// the model name followed by ".xml.kmx" (network description) and ".bin.kmx"
// (weights). The search never looks in the current folder or in folders
// named relative to it: only the running program's folder, its "DL_models"
// folder and the data folder (installed, or the build's).
#pragma once

#include <string>
#include <vector>

// Environment variable naming the data folder (overrides the installed one).
constexpr const char* kDataDirVariable = "ZIRIDA_DATA_DIR";
// Environment variable holding the model pass phrase (overrides the file).
constexpr const char* kModelPhraseVariable = "ZIRIDA_MODEL_PHRASE";
// Settings file holding the model pass phrase, beside the model pair.
constexpr const char* kModelPhraseFile = "models.phrase";

// Full path of the running program's executable (not of the library);
// empty when it cannot be read.
std::string getExecutablePath();
// The executable's folder, '/', and `name` (the name alone when the
// executable's path is unknown or has no '/').
std::string pathBesideExecutable(const std::string& name);
// The data folder with a trailing '/': $ZIRIDA_DATA_DIR when set and not
// empty; else DataFolderBesideLibrary of the file the library was loaded
// from (the shared library, or the program it is linked into) when there
// is one; else the data folder of the prefix the library was configured for.
std::string getDataFolder();
// The data folder found from the library's file (an absolute path), with a
// trailing '/': the installed data folder at its place relative to the
// installed library (the tree may have been moved as a whole) when it
// exists; else, when the file lies in a folder of a build folder (its
// CMakeCache.txt beside that folder), the folder the build writes the data
// into ("library/DL_models", beside the built shared library) when it
// exists; else empty.
std::string DataFolderBesideLibrary(const std::string& libraryFile);
// True when a status query on `path` succeeds (a folder counts too).
bool fileExists(const std::string& path);

// The prefixes tried, in order: beside the executable, in its "DL_models"
// folder, in the data folder, in the data folder's "ziridaviewer" folder.
// Prefixes whose folder is unknown (empty executable path) are left out.
std::vector<std::string> ModelFileCandidates(const std::string& modelName);

struct ModelFilePair {
    std::string description;  // prefix + ".xml.kmx"
    std::string weights;      // prefix + ".bin.kmx"
    bool found = false;       // both files exist at the prefix
};

// The first candidate whose two files both exist; otherwise the paths of the
// last candidate tried, with `found` false.
ModelFilePair FindModelFiles(const std::string& modelName);

// The pass phrase of the models in the folder of `descriptionPath`:
// $ZIRIDA_MODEL_PHRASE when set and not empty, else the first line of the
// settings file beside the model (line end stripped). False when neither
// gives a phrase.
bool ReadModelPassPhrase(const std::string& descriptionPath, std::string& phrase);
