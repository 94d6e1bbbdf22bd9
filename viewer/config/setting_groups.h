// The smaller groups of the viewer's settings: save options, batch
// switches, manual-correction steps and monochrome tone, the resize mode,
// and the working values of resizing and cropping. Each group reads the keys
// the store holds (absent keys keep their value) and writes all of its keys.
// Values are stored as integers, doubles or strings, never as booleans.
#pragma once

#include <QString>
#include <cstdint>

// Two switches no setting changes; the second keeps the manual corrections
// out of both panel columns.
class CSupportedModesSettings {
  public:
    CSupportedModesSettings() { setDefaults(); }
    void setDefaults();

    bool first = false;
    bool hideManualCorrections = false;
};

class CSaveOptions {
  public:
    CSaveOptions() { setDefaults(); }
    void setDefaults();
    bool readSettings(const QString& organisation, const QString& application);
    bool writeSettings(const QString& organisation, const QString& application) const;

    // Non-zero: saved images go into savepath rather than the source folder.
    int32_t usesavepath = 0;
    QString savepath;
    // Tag added to the base name of a saved image.
    QString defaultextension;
    // The fields below are exchanged with the parameter record, not stored.
    int32_t jpegQuality = 0;
    double dpiResolution = 0.0;
    int32_t dpiSaveMode = 0;
    // 0 sRGB, 1 the input's embedded profile, 2 outputProfilePath.
    int32_t outputColorSpace = 0;
    QString outputProfilePath;
};

class CBatchProcessingSettings {
  public:
    CBatchProcessingSettings() { setDefaults(); }
    void setDefaults();
    bool readSettings(const QString& organisation, const QString& application);
    bool writeSettings(const QString& organisation, const QString& application) const;

    bool supportBatchProcMode = true;
    bool savebatchproc = true;
};

class CMiscellaneousSettings {
  public:
    CMiscellaneousSettings() { setDefaults(); }
    void setDefaults();
    bool readSettings(const QString& organisation, const QString& application);
    bool writeSettings(const QString& organisation, const QString& application) const;

    // Exchanged with the parameter record, not stored.
    int32_t writeResultFiles = 0;
    double manualCorrRGBStep = 0.0;
    double manualCorrContrastStep = 0.0;
    double manualCorrSaturationStep = 0.0;
    double manualCorrShadowStep = 0.0;
    double monochromeToneR = 0.0;
    double monochromeToneG = 0.0;
    double monochromeToneB = 0.0;
};

// How the resampling factor is found: 0 a factor, 1 the small side's pixel
// size, 2 the width, 3 the height. Exchanged with the parameter record.
class CResizeCroppingSettings {
  public:
    CResizeCroppingSettings() { setDefaults(); }
    void setDefaults() { resizeMode = 0; }

    int32_t resizeMode = 0;
};

// Working values of the main window; never stored, and assignment copies
// nothing so a settings copy handed back by a dialog leaves them alone.
class CResizeCroppingState {
  public:
    CResizeCroppingState() = default;
    CResizeCroppingState(const CResizeCroppingState&) = default;
    CResizeCroppingState& operator=(const CResizeCroppingState&) { return *this; }

    // Above 0 while a crop rectangle is in use.
    int32_t cropping = 0;
    // Resampling method, 0 to 4.
    int32_t resizeMode = 0;
    // Crop selection in image pixels.
    int32_t cropTop = 0;
    int32_t cropBottom = 0;
    int32_t cropLeft = 0;
    int32_t cropRight = 0;
    // Split position of the side-by-side display, 0 to 1.
    double curtainFraction = 0.5;
};
