// CEnhance: the viewer's single owner of the enhancement library. It holds
// one library instance for the whole run and every image record the viewer
// works on (the loaded image, its sRGB copy, a ring of eight enhanced
// versions with the parameter set and summary text of each, display and
// navigator copies, the manual-correction preview pair), and turns each user
// operation into a fixed sequence of library calls and CImageHelper
// operations.
//
// Every fallible method returns a bool and ends with four texts: title,
// detail, hint and location ("CEnhance::", the method and, where a step
// failed, "/" and the step). It empties title, hint and detail when it
// starts; it never shows a dialog.
//
// A version slot the user can still reach is only replaced by a finished
// version: enhancement and the red-eye start work in a scratch record that
// is swapped into the slot when every step succeeded.
//
// Large (24 image records): allocate on the heap; never copied. No locks:
// one thread at a time (the batch hand-over guarantees it).
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "viewer/driver/image_helper.h"
#include "zarada_64.h"

class CEnhance : public QObject {
    Q_OBJECT

  public:
    static constexpr int kVersionSlots = 8;

    CEnhance();
    ~CEnhance() override;
    CEnhance(const CEnhance&) = delete;
    CEnhance& operator=(const CEnhance&) = delete;

    // Creates the library instance (colour order 1, pixel-interleaved), gives
    // its version text and its default parameters. On failure message kind
    // 2 and the message "Error creating enhancement object".
    bool Init(QString& versionText, AV_EnhancePars& defaults, unsigned& messageKind, QString& message,
              QString& title, QString& detail, QString& hint, QString& location);
    // Initialises every image record; each slot's set and the
    // colour-conversion set start from the defaults.
    void InitImageRecords(const AV_EnhanceParFile& defaults);

    // The user's words for why an image could not be opened, in the
    // installed language; TooLarge names the declared pixel size.
    static QString LoadFailureText(viewer::LoadFailure reason, int64_t width, int64_t height);
    // Reads the file into a fresh record and makes it the loaded image only
    // on success; on failure the loaded image is untouched and the detail is
    // the reason of this failure (LoadFailureText).
    bool LoadImage(const char16_t* path, int position, QString& title, QString& detail, QString& hint,
                   QString& location);
    // Converts the loaded image (or a copy of it when it carries a profile
    // or grey, CMYK or Lab data) to sRGB; the instance's parameters are
    // restored afterwards, also after a failure.
    bool ApplyIccInputProfile(bool& wasMarked, QString& iccInfo, QString& title, QString& detail,
                              QString& hint, QString& location);
    // The colour-management text of the last conversion of a loaded image
    // ("no embedded ICC profile, RGB data", "embedded ICC profile: ..."),
    // made from its facts in the installed language; empty when the last
    // conversion failed.
    QString ColorInfoText() const;
    bool ApplyIccProfiles(AV_Image& image, QString& title, QString& detail, QString& hint, QString& location);
    void ApplyIccProfileData(AV_Image& image, const unsigned char* profile, int length);
    bool SetEnhanceParameters(AV_EnhanceParFile& set, QString& title, QString& detail, QString& hint,
                              QString& location);
    // Attaches the output profile the set asks for; fills only detail.
    bool SetIccOutputProfile(AV_Image& image, const AV_EnhanceParFile& set, QString& detail);
    // Per-call options for the process calls; image may be null on the
    // resizing path, which takes the set's crop rectangle.
    void BuildProcessOptions(AV_ProcessOptions& options, const AV_EnhanceParFile& set,
                             const AV_Image* image) const;

    bool EnhanceNoResize(int slot, bool keepParameters, const AV_EnhanceParFile& requested,
                         AV_EnhanceParFile& sent, QString& title, QString& detail, QString& hint,
                         QString& location);
    bool EnhanceWithResize(int slot, bool keepParameters, const AV_EnhanceParFile& requested,
                           AV_EnhanceParFile& sent, QString& title, QString& detail, QString& hint,
                           QString& location);
    bool EnhanceManCorr(const AV_EnhanceParFile& set, QString& title, QString& detail, QString& hint,
                        QString& location);
    // Keeps the summary facts of the slot's version (what its text says) and
    // writes its line of the result table when withTiming and
    // writeResultFiles > 0. The text itself is made by GetVersionText.
    void BuildResultText(int slot, bool withTiming, int writeResultFiles);
    // Fetches the library's processing statistics; text as ProcessInfoText.
    bool GetProcessInfo(bool quiet, QString& text, QString& title, QString& detail, QString& hint,
                        QString& location);
    // The statistics line of the last GetProcessInfo, made in the installed
    // language; empty when it failed or fewer than two images were
    // processed.
    QString ProcessInfoText() const;

    bool StartInteractiveRER(int slot, const AV_EnhanceParFile& requested, AV_EnhanceParFile& sent,
                             QString& title, QString& detail, QString& hint, QString& location);
    bool DoInteractiveRER(int slot, const AV_ProcessOptions& region, const AV_EnhanceParFile& set,
                          QString& title, QString& detail, QString& hint, QString& location);
    bool EndInteractiveRER(int slot, const AV_EnhanceParFile& set, QString& title, QString& detail,
                           QString& hint, QString& location);

    // Writes version `slot` to path. With `agreed` the file takes its name
    // only while it is free or still holds the file the user agreed to
    // replace (platform::SaveFileContents); LastSaveError() is then EEXIST
    // when the name was taken otherwise. Without it an existing file is
    // replaced.
    bool SaveImage(int slot, const QString& path, QString& title, QString& detail, QString& hint,
                   QString& location, const platform::ExistingFile* agreed = nullptr);
    // The system's error code of the last SaveImage that failed in writing
    // its file, else 0.
    int LastSaveError() const;
    // What the last SaveImage put back, before it wrote, that a save to its
    // name killed earlier had taken from under it: one "PATH: WHY" line
    // each, whatever the save's own result; empty when nothing.
    QStringList LastSaveSettled() const;
    // The path (or file name) SaveImage writes for the wanted one: a name
    // without a known image extension gets the extension of the version's
    // own file, or ".tif".
    QString NameAsSaved(int slot, const QString& wanted) const;
    bool GetImageDirInfo(const char16_t* path, QString& folder, QString& fileName, QStringList& files,
                         int& index, int& count, QString& title, QString& detail, QString& hint,
                         QString& location);
    void SetSaveOptions(const AV_EnhanceParFile& set);
    void SetResultDirectory(const QString& folder);

    void FreeAllImages();
    void FreeManCorrImages();
    void DeleteEnhancementObject();

    // Accessors; slots are taken modulo 8.
    AV_Image& GetOriginalImage() { return m_loaded; }
    AV_Image& GetInputImage() { return *m_input; }
    AV_Image& GetVersionImage(int slot) { return m_version[SlotOf(slot)]; }
    AV_Image& GetVersionDisplayImage(int slot) { return m_versionDisplay[SlotOf(slot)]; }
    AV_EnhanceParFile& GetVersionParFile(int slot) { return m_versionPars[SlotOf(slot)]; }
    // The summary line of the slot's version, made from its facts in the
    // installed language; empty for a slot without a version summary.
    QString GetVersionText(int slot) const;
    // True when the slot's version holds a face whose eyes the library could
    // not place: its facial landmark network could not be loaded, so no red
    // eye was searched in that face.
    bool FaceWithoutEyes(int slot) const;
    AV_Image& GetOriginalDisplayImage() { return m_loadedDisplay; }
    AV_Image& GetNavigatorImage() { return m_navigator; }
    AV_Image& GetManCorrSourceImage() { return m_manCorrSource; }
    AV_Image& GetManCorrResultImage() { return m_manCorrResult; }
    int32_t GetOriginalWidth() const { return m_loaded.Width; }
    int32_t GetOriginalHeight() const { return m_loaded.Height; }
    QString GetOriginalFileName() const;
    int16_t GetExifFlash() const { return m_loaded.Info.Flash; }
    void SetExifFlash(int16_t flash) { m_loaded.Info.Flash = flash; }
    void SetAlreadyEnhancedMarker(int16_t marker) { m_loaded.Info.AlreadyProcessed = marker; }

    // Forwards to the image helper.
    void ScaleImage(const AV_Image& source, AV_Image& destination, int maxWidth, int maxHeight);
    void ComposeCurtain(AV_Image& display, const AV_Image& other, double fraction, int kind);
    void MakeDifferenceImage(AV_Image& display, const AV_Image& other, int offset, double scale);
    void DrawEllipse(AV_Image& image, int cx, int cy, int rx, int ry, unsigned char red, unsigned char green,
                     unsigned char blue, double opacity, unsigned char add);
    void DrawLine(AV_Image& image, int x1, int y1, int x2, int y2, unsigned char red, unsigned char green,
                  unsigned char blue, double opacity, unsigned char add);
    void MarkCropArea(AV_Image& image, int x1, int y1, int x2, int y2, double opacity);
    int32_t ShowImageInDirectory(QString& name);
    int32_t StepImageInDirectory(QString& path, int step);

  private:
    // In the user's language, what became of the files when a save found
    // them changed (platform::FilesChanged); `why` (the system's own
    // technical text) for a step that failed.
    QString FilesChangedText(const platform::FilesChanged& changed, const QString& why) const;
    // What the colour-management text says of the loaded image.
    struct ColorInfo {
        bool valid = false;
        bool embedded = false;
        int32_t colorSpace = 0;
        QString description;
    };

    // What the summary line of a version says: the version's results, and
    // for an enhancement the time it took and the size of its input.
    struct ResultFacts {
        bool valid = false;
        bool withTiming = false;
        bool ieApplied = false;
        double brightnessCorrStrength = 0.0;
        double colorCorrStrength = 0.0;
        bool isMonochrome = false;
        bool isArtificial = false;
        bool nrApplied = false;
        double noiseStrength = 0.0;
        bool skinToneAdjApplied = false;
        double skinToneAdjStrength = 0.0;
        bool adaptiveFlashApplied = false;
        double adaptiveFlashStrength = 0.0;
        double seconds = 0.0;
        double megapixels = 0.0;
    };
    static QString ResultText(const ResultFacts& facts);

    static int SlotOf(int slot) { return ((slot % kVersionSlots) + kVersionSlots) % kVersionSlots; }

    // The instance's last error text.
    QString LibraryText() const;
    // The image helper's error text.
    QString HelperText() const;
    // "CEnhance::" + method + step.
    static QString Location(const char* method, const char* step = "");
    // Swaps the finished scratch record into the slot and frees what the
    // slot held before.
    void CommitScratch(int slot);
    // Ends an enhancement into the scratch record: a failed step (non-null)
    // frees it and fills the texts, success moves it into the slot together
    // with the set it was made with.
    bool FinishEnhancement(int slot, const AV_EnhanceParFile& sent, const char* method, const char* step,
                           QString& title, QString& location);

    AV_EnhanceHandle* m_instance = nullptr;
    CImageHelper m_helper;
    int32_t m_colorOrder = AV_RGB;
    int32_t m_interleave = AV_PixelInt;
    AV_Image m_loaded;
    AV_Image m_resizeSource;
    AV_Image m_loadedDisplay;
    AV_Image m_convertedInput;
    AV_Image* m_input = &m_loaded;
    AV_Image m_versionDisplay[kVersionSlots];
    AV_Image m_version[kVersionSlots];
    ResultFacts m_versionFacts[kVersionSlots];
    AV_EnhanceParFile m_versionPars[kVersionSlots];
    AV_Image m_navigator;
    AV_Image m_manCorrSource;
    AV_Image m_manCorrResult;
    AV_EnhanceParFile m_colorConversionSet;
    AV_EnhanceStatistics m_statistics;
    // The last GetProcessInfo fetched m_statistics.
    bool m_statisticsValid = false;
    bool m_resultHeaderWritten = false;
    // Where a load, an enhancement or a red-eye start is built before it
    // replaces the loaded image or a version; holds no memory between calls.
    AV_Image m_scratch;
    // Facts of the colour-management text of the loaded image.
    ColorInfo m_colorInfo;
};
