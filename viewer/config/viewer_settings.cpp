/*
 * Loads and stores the viewer's settings. The top-level values go through one QSettings object
 * opened under the organisation and application names defined below, and then each settings group
 * is handed the same two names to handle its own keys. readSettings and writeSettings visit the
 * groups in the same order: display, saveOptions, batchProcessing and miscellaneous. Neither
 * touches supportedModes, resizeCropping or resizeCroppingState.
 */
#include "viewer/config/viewer_settings.h"

#include <QSettings>

const QString CViewerSettings::kOrganisation = QStringLiteral("Arvelle");
const QString CViewerSettings::kApplication = QStringLiteral("ZIRIDA Viewer");
const QString CViewerSettings::kWindowGeometryKey = QStringLiteral("windowGeometry");

bool CViewerSettings::readSettings() {
    {
        const QSettings store(kOrganisation, kApplication);
        if (store.contains(QStringLiteral("imagesPath")))
            imagesPath = store.value(QStringLiteral("imagesPath")).toString();
        if (store.contains(QStringLiteral("language")))
            language = store.value(QStringLiteral("language")).toInt();
        if (store.contains(QStringLiteral("mode"))) mode = store.value(QStringLiteral("mode")).toInt();
        if (store.contains(QStringLiteral("displaymode")))
            displaymode = store.value(QStringLiteral("displaymode")).toInt();
        if (store.contains(kWindowGeometryKey))
            windowGeometry = store.value(kWindowGeometryKey).toByteArray();
    }
    display.readSettings(kOrganisation, kApplication);
    saveOptions.readSettings(kOrganisation, kApplication);
    batchProcessing.readSettings(kOrganisation, kApplication);
    miscellaneous.readSettings(kOrganisation, kApplication);
    return true;
}

bool CViewerSettings::readLanguage() {
    const QSettings store(kOrganisation, kApplication);
    if (!store.contains(QStringLiteral("language"))) return false;
    language = store.value(QStringLiteral("language")).toInt();
    return true;
}

bool CViewerSettings::writeSettings() const {
    {
        // The inner scope destroys this store, which makes QSettings write its values out, before
        // the groups open their own store objects.
        QSettings store(kOrganisation, kApplication);
        store.setValue(QStringLiteral("imagesPath"), imagesPath);
        store.setValue(QStringLiteral("language"), language);
        store.setValue(QStringLiteral("mode"), mode);
        store.setValue(QStringLiteral("displaymode"), displaymode);
        // An empty geometry is not written, so a run whose window never closed keeps the geometry
        // saved earlier instead of erasing it.
        if (!windowGeometry.isEmpty()) store.setValue(kWindowGeometryKey, windowGeometry);
    }
    display.writeSettings(kOrganisation, kApplication);
    saveOptions.writeSettings(kOrganisation, kApplication);
    batchProcessing.writeSettings(kOrganisation, kApplication);
    miscellaneous.writeSettings(kOrganisation, kApplication);
    return true;
}
