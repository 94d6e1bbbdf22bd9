// Settings on QSettings in INI format. Numbers are stored as decimal text,
// texts as they are, bytes in QSettings' own byte-array form.
#include "platform/settings/settings_store.h"

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QVariant>

namespace platform {
namespace {

// Joins group and name with '/', which QSettings treats as its group separator, so a name holding
// '/' nests one group deeper.
QString Key(const std::string& group, const std::string& name) {
    return QString::fromStdString(group) + QLatin1Char('/') + QString::fromStdString(name);
}

}  // namespace

// UserScope with IniFormat selects the per-user INI file named by organisation and application.
SettingsStore::SettingsStore(const std::string& organisation, const std::string& application)
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                            QString::fromStdString(organisation),
                                            QString::fromStdString(application))) {}

SettingsStore::~SettingsStore() = default;

uint32_t SettingsStore::ReadNumber(const std::string& group, const std::string& name,
                                   uint32_t defaultValue) const {
    const QVariant value = settings_->value(Key(group, name));
    if (!value.isValid()) return defaultValue;
    bool ok = false;
    // Values are read back as text: "4294967295" fits and is returned as it is, while "4294967296"
    // fails here and also fails the negative check below, giving defaultValue.
    const qulonglong number = value.toString().toULongLong(&ok);
    if (ok && number <= 0xFFFFFFFFull) return static_cast<uint32_t>(number);
    const qlonglong negative = value.toString().toLongLong(&ok);
    // Negative text from -2147483648 to -1 is taken as its two's-complement unsigned value, so
    // "-1" reads as 4294967295; anything else, such as "abc", gives defaultValue.
    if (ok && negative >= -0x80000000ll && negative < 0) return static_cast<uint32_t>(negative);
    return defaultValue;
}

std::u16string SettingsStore::ReadText(const std::string& group, const std::string& name,
                                       const std::u16string& defaultValue) const {
    const QVariant value = settings_->value(Key(group, name));
    if (!value.isValid()) return defaultValue;
    // Only a missing key yields defaultValue; any stored value is converted to text.
    return value.toString().toStdU16String();
}

bool SettingsStore::ReadBytes(const std::string& group, const std::string& name,
                              std::vector<uint8_t>& bytes) const {
    bytes.clear();
    const QVariant value = settings_->value(Key(group, name));
    if (!value.isValid()) return false;
    const QByteArray data = value.toByteArray();
    // A present but empty value still returns true, with bytes left empty.
    bytes.assign(data.begin(), data.end());
    return true;
}

void SettingsStore::WriteNumber(const std::string& group, const std::string& name, uint32_t value) {
    // Stored as decimal text, so ReadNumber parses it back the same way.
    settings_->setValue(Key(group, name), QString::number(value));
}

void SettingsStore::WriteText(const std::string& group, const std::string& name,
                              const std::u16string& value) {
    settings_->setValue(Key(group, name), QString::fromStdU16String(value));
}

void SettingsStore::WriteBytes(const std::string& group, const std::string& name,
                               const std::vector<uint8_t>& bytes) {
    settings_->setValue(Key(group, name), QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<int>(bytes.size())));
}

bool SettingsStore::Flush() {
    // sync writes pending changes and rereads the file; status then reports whether file access or
    // the file's format failed.
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

std::string SettingsStore::FilePath() const { return settings_->fileName().toStdString(); }

}  // namespace platform
