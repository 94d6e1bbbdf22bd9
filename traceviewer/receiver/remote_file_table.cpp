// Remote file commands under the viewer's policy.
#include "remote_file_table.h"

#include <cctype>
#include <cstdio>

#include "zcom_container.h"

namespace {

// Formats one message around a single "%s". The buffer is the value's length plus 64, which leaves
// room for the fixed texts this file passes in.
std::string Formatted(const char* format, const std::string& value) {
    std::vector<char> text(value.size() + 64);
    std::snprintf(text.data(), text.size(), format, value.c_str());
    return text.data();
}

// True only when text is strictly longer than the suffix, so a name made of nothing but the suffix
// is refused.
bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() > suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

// Stamps every "%dt" first and checks the result. For example, "run%dt.log" at 14:23:05 on 7
// March, with settings path "cfg/viewer.ini", gives "cfg/RemoteFiles/run_0703_142305.log". A
// settings path without '/' leaves the folder empty.
std::string CRemoteFileTable::PathFor(const std::string& name, const std::string& settings_path,
                                      std::time_t now) const {
    std::string file = name;
    for (size_t at = file.find("%dt"); at != std::string::npos; at = file.find("%dt", at)) {
        std::tm local{};
        localtime_r(&now, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "_%d%m_%H%M%S", &local);
        file.replace(at, 3, stamp);
        // The search resumes after the stamp just inserted.
        at += std::char_traits<char>::length(stamp);
    }
    // These checks apply to the stamped name, so each stamp's 12 characters count toward the 128
    // limit.
    if (file.empty() || file.size() > 128 || file[0] == '.' || file.find("..") != std::string::npos)
        return {};
    // Any '/' or '\\' fails here, so a name can never carry a folder part.
    for (char c : file) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-') return {};
    }
    bool allowed = false;
    // One matching suffix is enough; an empty suffix list refuses every name.
    for (const std::string& suffix : policy_.suffixes) allowed = allowed || EndsWith(file, suffix);
    if (!allowed) return {};
    size_t slash = settings_path.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : settings_path.substr(0, slash + 1);
    return folder + policy_.subfolder + "/" + file;
}

platform::AppendFile* CRemoteFileTable::Open(const std::string& name, const std::string& settings_path,
                                             std::time_t now, std::vector<std::string>& problems) {
    std::string path = PathFor(name, settings_path, now);
    auto file = std::make_unique<platform::AppendFile>();
    // The folder is everything before the last '/', which PathFor always places before the file
    // name. With no path, the report names the refused name as sent.
    if (path.empty() || !platform::EnsureFolder(path.substr(0, path.rfind('/'))) || !file->Open(path)) {
        problems.push_back(Formatted("Remote file open failed: %s", path.empty() ? name : path));
        return nullptr;
    }
    // On failure the file object is dropped with the unique_ptr, and nothing enters the table.
    if (!file->SeekToEnd()) {
        problems.push_back(Formatted("Remote file seek to end failed: %s", path));
        return nullptr;
    }
    platform::AppendFile* raw = file.get();
    // Keyed by the raw name, so later commands with the same "%dt" name reach this file even after
    // the clock has moved on.
    files_[name] = std::move(file);
    return raw;
}

void CRemoteFileTable::Run(const ZcomContainer& command, const std::string& settings_path, std::time_t now,
                           std::vector<std::string>& problems) {
    const char* what = command.GetString("File");
    const char* name_text = command.GetString("FileName");
    // With the policy off, or either string missing, the command is ignored and nothing is
    // reported.
    if (!policy_.enabled || what == nullptr || name_text == nullptr) return;
    const std::string kind = what;
    const std::string name = name_text;
    auto it = files_.find(name);
    if (kind == "FileOpen") {
        // Opening a name that is already open does nothing.
        if (it == files_.end()) Open(name, settings_path, now, problems);
    } else if (kind == "FileWrite") {
        // A write to a name not yet open opens it first.
        platform::AppendFile* file =
            it != files_.end() ? it->second.get() : Open(name, settings_path, now, problems);
        uint32_t count = 0;
        const unsigned char* data = nullptr;
        // A failed open has already been reported; a missing "Data" array ends the command
        // silently.
        if (file == nullptr || !command.GetUCharArray("Data", count, data)) return;
        // The whole write is refused when it would take the file past the cap. With the default 16
        // MiB cap and a 16 MiB file, even one byte fails.
        if (file->Size() + count > policy_.max_file_bytes || !file->Append(data, count))
            problems.push_back(Formatted("Remote file write failed: %s", name));
    } else if (kind == "FileClose") {
        if (it != files_.end()) {
            // Erasing drops the table's file object for that name.
            files_.erase(it);
        } else {
            problems.push_back(Formatted("Remote file to close isn't open: %s", name));
        }
    }
}
