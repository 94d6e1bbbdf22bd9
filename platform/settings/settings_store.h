// A program's persistent settings: numbers, texts and raw bytes by group and
// value name, kept in an INI file per user below the configuration folder
// ($XDG_CONFIG_HOME/<organisation>/<application>.ini). Stands in for the
// per-user profile values a program reads at start and writes at exit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QSettings;

namespace platform {

class SettingsStore {
  public:
    SettingsStore(const std::string& organisation, const std::string& application);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The stored value, or defaultValue when it is missing or not a number.
    uint32_t ReadNumber(const std::string& group, const std::string& name, uint32_t defaultValue) const;
    // The stored text, or defaultValue when it is missing.
    std::u16string ReadText(const std::string& group, const std::string& name,
                            const std::u16string& defaultValue) const;
    // True with the stored bytes, false (bytes emptied) when the value is missing.
    bool ReadBytes(const std::string& group, const std::string& name, std::vector<uint8_t>& bytes) const;

    void WriteNumber(const std::string& group, const std::string& name, uint32_t value);
    void WriteText(const std::string& group, const std::string& name, const std::u16string& value);
    void WriteBytes(const std::string& group, const std::string& name, const std::vector<uint8_t>& bytes);

    // Writes pending values to the file, merged with what the file holds
    // now: only the values written through this store replace the file's.
    // With nothing pending it reads the file again when it changed, so the
    // Read functions see an edit made meanwhile. False when the file could
    // not be written or read back.
    bool Flush();
    // Full path of the file.
    std::string FilePath() const;

  private:
    std::unique_ptr<QSettings> settings_;
};

}  // namespace platform
