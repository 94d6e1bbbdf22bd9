// The data folder for untitled documents.
#include "untitled_folder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string UntitledDocumentFolder() {
    fs::path home;
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* user = std::getenv("HOME");
    if (data != nullptr && data[0] == '/') {
        home = data;
    } else if (user != nullptr && user[0] == '/') {
        home = fs::path(user) / ".local" / "share";
    } else {
        return std::string();
    }
    // The same organisation and program names as the program's profile.
    const fs::path folder = home / "Local AppWizard-Generated Applications" / "Quillwatch";
    std::error_code error;
    fs::create_directories(folder, error);
    if (!fs::is_directory(folder, error)) return std::string();
    return folder.string() + "/";
}
