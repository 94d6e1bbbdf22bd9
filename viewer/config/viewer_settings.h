// Everything the viewer remembers between runs, and a few working values
// that live only while it runs. The store is QSettings in its native format
// under the organisation "Arvelle" and the application "ZIRIDA Viewer";
// every read and write opens its own store object.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "viewer/config/display_settings.h"
#include "viewer/config/setting_groups.h"

class CViewerSettings {
  public:
    static const QString kOrganisation;
    static const QString kApplication;
    static const QString kWindowGeometryKey;

    CViewerSettings() = default;
    CViewerSettings(const CViewerSettings&) = default;
    // Copies every member; resizeCroppingState keeps its own values.
    CViewerSettings& operator=(const CViewerSettings&) = default;

    // Reads every key the store holds; absent keys keep their value. True.
    bool readSettings();
    // Reads only "language"; false (language unchanged) when it is absent,
    // which marks the first start.
    bool readLanguage();
    // Writes every stored key. True.
    bool writeSettings() const;

    CDisplaySettings display;
    CSupportedModesSettings supportedModes;
    CSaveOptions saveOptions;
    CBatchProcessingSettings batchProcessing;
    CMiscellaneousSettings miscellaneous;
    CResizeCroppingSettings resizeCropping;
    CResizeCroppingState resizeCroppingState;
    // Folder of the last opened image.
    QString imagesPath;
    // 0 English, 1 German, 2 French, 4 Spanish.
    int32_t language = 0;
    // 0 single image, 1 batch, 2 the hot-folder page.
    int32_t mode = 0;
    int32_t displaymode = 0;
    // How an alpha channel is shown (0, 1, 2); not stored.
    int32_t alphaMode = 0;
    // The main window's size, position and maximised state at the last end
    // (QWidget::saveGeometry); empty until the window first closed.
    QByteArray windowGeometry;
};
