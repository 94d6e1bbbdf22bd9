/*
 * Loads and stores the smaller setting groups through QSettings, and gives each group its default
 * values. Every read and write opens its own QSettings for the given organisation and application,
 * so groups can be read or written separately and in any order. Reads go through the helpers
 * below, which overwrite a field only when its key exists. A caller that runs setDefaults() first
 * therefore ends with defaults for every absent key. Only some fields are stored: the JPEG, DPI
 * and colour-profile save fields and writeResultFiles only get their defaults here, and every read
 * and write returns true.
 */
#include "viewer/config/setting_groups.h"

#include <QSettings>

#include "viewer/driver/parameter_set.h"

namespace {

// A key that is present but does not convert to an integer gives 0, as QVariant::toInt does.
void ReadInt(const QSettings& store, const char* key, int32_t& value) {
    const QString name = QString::fromLatin1(key);
    if (store.contains(name)) value = store.value(name).toInt();
}

// Switches are stored as integers, so any stored non-zero value, such as 2, reads as true, and 0
// reads as false.
void ReadSwitch(const QSettings& store, const char* key, bool& value) {
    const QString name = QString::fromLatin1(key);
    if (store.contains(name)) value = store.value(name).toInt() != 0;
}

void ReadDouble(const QSettings& store, const char* key, double& value) {
    const QString name = QString::fromLatin1(key);
    if (store.contains(name)) value = store.value(name).toDouble();
}

void ReadString(const QSettings& store, const char* key, QString& value) {
    const QString name = QString::fromLatin1(key);
    if (store.contains(name)) value = store.value(name).toString();
}

}  // namespace

void CSupportedModesSettings::setDefaults() {
    first = false;
    hideManualCorrections = false;
}

void CSaveOptions::setDefaults() {
    usesavepath = 0;
    savepath.clear();
    defaultextension = QStringLiteral("_zirida");
    // The JPEG quality, DPI and DPI save mode defaults come from the parameter-set functions, so
    // they follow the driver's values rather than anything in the store.
    jpegQuality = viewer::GetDefaultJpegQuality();
    dpiResolution = viewer::GetDefaultDpi();
    dpiSaveMode = viewer::GetDefaultDpiSaveMode();
    // 0 selects sRGB output, which uses no profile file, so the profile path is cleared with it.
    outputColorSpace = 0;
    outputProfilePath.clear();
}

bool CSaveOptions::readSettings(const QString& organisation, const QString& application) {
    // Only the three stored keys are read; the other fields keep whatever the caller or
    // setDefaults() left in them.
    const QSettings store(organisation, application);
    ReadInt(store, "usesavepath", usesavepath);
    ReadString(store, "savepath", savepath);
    ReadString(store, "defaultextension", defaultextension);
    return true;
}

bool CSaveOptions::writeSettings(const QString& organisation, const QString& application) const {
    // All three keys are written even when unchanged, so afterwards the store holds every key that
    // readSettings looks for.
    QSettings store(organisation, application);
    store.setValue(QStringLiteral("usesavepath"), usesavepath);
    store.setValue(QStringLiteral("savepath"), savepath);
    store.setValue(QStringLiteral("defaultextension"), defaultextension);
    return true;
}

void CBatchProcessingSettings::setDefaults() {
    supportBatchProcMode = true;
    savebatchproc = true;
}

bool CBatchProcessingSettings::readSettings(const QString& organisation, const QString& application) {
    const QSettings store(organisation, application);
    ReadSwitch(store, "supportBatchProcMode", supportBatchProcMode);
    ReadSwitch(store, "savebatchproc", savebatchproc);
    return true;
}

bool CBatchProcessingSettings::writeSettings(const QString& organisation, const QString& application) const {
    QSettings store(organisation, application);
    // The bools are cast to int so the store keeps 0 or 1, which ReadSwitch reads back as false or
    // true.
    store.setValue(QStringLiteral("supportBatchProcMode"), int(supportBatchProcMode));
    store.setValue(QStringLiteral("savebatchproc"), int(savebatchproc));
    return true;
}

void CMiscellaneousSettings::setDefaults() {
    // writeResultFiles is neither read nor written by this group, so it keeps this 0 until other
    // code sets it.
    writeResultFiles = 0;
    manualCorrRGBStep = 0.05;
    manualCorrContrastStep = 0.1;
    manualCorrSaturationStep = 0.1;
    manualCorrShadowStep = 0.2;
    monochromeToneR = 0.15;
    monochromeToneG = 0.0;
    monochromeToneB = -0.2;
}

bool CMiscellaneousSettings::readSettings(const QString& organisation, const QString& application) {
    const QSettings store(organisation, application);
    ReadDouble(store, "manualCorrRGBStep", manualCorrRGBStep);
    ReadDouble(store, "manualCorrContrastStep", manualCorrContrastStep);
    ReadDouble(store, "manualCorrSaturationStep", manualCorrSaturationStep);
    ReadDouble(store, "manualCorrShadowStep", manualCorrShadowStep);
    ReadDouble(store, "monochromeToneR", monochromeToneR);
    ReadDouble(store, "monochromeToneG", monochromeToneG);
    ReadDouble(store, "monochromeToneB", monochromeToneB);
    return true;
}

bool CMiscellaneousSettings::writeSettings(const QString& organisation, const QString& application) const {
    QSettings store(organisation, application);
    store.setValue(QStringLiteral("manualCorrRGBStep"), manualCorrRGBStep);
    store.setValue(QStringLiteral("manualCorrContrastStep"), manualCorrContrastStep);
    store.setValue(QStringLiteral("manualCorrSaturationStep"), manualCorrSaturationStep);
    store.setValue(QStringLiteral("manualCorrShadowStep"), manualCorrShadowStep);
    store.setValue(QStringLiteral("monochromeToneR"), monochromeToneR);
    store.setValue(QStringLiteral("monochromeToneG"), monochromeToneG);
    store.setValue(QStringLiteral("monochromeToneB"), monochromeToneB);
    return true;
}
