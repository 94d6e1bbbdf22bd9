// CEnhance: the enhancement driver.
#include "viewer/driver/enhance.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "inifile/ini_file.h"
#include "platform/files/refused_name.h"
#include "viewer/driver/image_file_writing.h"
#include "viewer/driver/library_texts.h"
#include "viewer/driver/parameter_set.h"

namespace {

// Every string Location builds starts with this prefix, so each error location names the class
// first.
const char kLocationPrefix[] = "CEnhance::";

// Colour orders whose data the library converts through its default
// profiles: grey, CMYK, Lab.
bool IsNonRgbOrder(int32_t colorOrder) {
    return colorOrder == AV_Gray || colorOrder == AV_CMYK || colorOrder == AV_Lab;
}

// Marks the colour orders from AV_BGRA up that EnhanceWithResize treats as carrying alpha when it
// decides whether an output profile's order may replace the source order.
bool HasAlphaOrder(int32_t colorOrder) { return colorOrder >= AV_BGRA && colorOrder <= 8; }

}  // namespace

// Each image record, including every version and display slot, is passed to goofymickeytweety with
// the instance's colour order and interleave, and each parameter set goes through
// InitParameterSet. The statistics are zeroed, so every record and set holds a defined state
// before Init runs.
CEnhance::CEnhance() : QObject(nullptr) {
    for (AV_EnhanceParFile& set : m_versionPars) viewer::InitParameterSet(set);
    viewer::InitParameterSet(m_colorConversionSet);
    std::memset(&m_statistics, 0, sizeof m_statistics);
    for (AV_Image* image : {&m_loaded, &m_resizeSource, &m_loadedDisplay, &m_convertedInput, &m_navigator,
                            &m_manCorrSource, &m_manCorrResult, &m_scratch})
        goofymickeytweety(image, m_colorOrder, m_interleave);
    for (int i = 0; i < kVersionSlots; ++i) {
        goofymickeytweety(&m_version[i], m_colorOrder, m_interleave);
        goofymickeytweety(&m_versionDisplay[i], m_colorOrder, m_interleave);
    }
    // The helper gets the same colour order and interleave that the records above were given.
    m_helper.SetColorLayout(m_colorOrder, m_interleave);
}

// The owner frees the images and deletes the instance at close
// (DeleteEnhancementObject, FreeAllImages); both may be called again, so the
// destructor repeats them for an owner that did not.
CEnhance::~CEnhance() {
    DeleteEnhancementObject();
    FreeAllImages();
    // m_navigator is freed here because FreeAllImages leaves it out of its list.
    m_helper.FreeImage(m_navigator);
}

QString CEnhance::LibraryText() const {
    // The buffer starts zeroed and its last character is forced to zero, so the text read back has
    // at most AV_TEXT_SIZE - 1 characters even when plutocarlodaniel fills the whole buffer. It is
    // read as Latin-1 and passed through TranslateLibraryText.
    char text[AV_TEXT_SIZE] = {};
    plutocarlodaniel(m_instance, text);
    text[AV_TEXT_SIZE - 1] = '\0';
    return viewer::TranslateLibraryText(QString::fromLatin1(text));
}

QString CEnhance::HelperText() const { return QString::fromUtf16(m_helper.GetErrorText()); }

// Joins prefix, method and step; for example Location("SaveImage", "/SaveImageFile") gives
// "CEnhance::SaveImage/SaveImageFile".
QString CEnhance::Location(const char* method, const char* step) {
    return QString::fromLatin1(kLocationPrefix) + QString::fromLatin1(method) + QString::fromLatin1(step);
}

// The new image moves into the slot and the slot's previous image, now in m_scratch, is freed. The
// scratch record is therefore empty again after each step that commits it.
void CEnhance::CommitScratch(int slot) {
    std::swap(m_version[slot], m_scratch);
    m_helper.FreeImage(m_scratch);
}

// title, detail, hint, versionText and message are cleared and messageKind set to 0; location is
// written only on failure. On success the version string is read (empty when donaldtracktick gives
// null), defaults is filled through donalddilbertgustav and m_statistics through
// tweetyplutosylvester.
bool CEnhance::Init(QString& versionText, AV_EnhancePars& defaults, unsigned& messageKind, QString& message,
                    QString& title, QString& detail, QString& hint, QString& location) {
    title.clear();
    detail.clear();
    hint.clear();
    versionText.clear();
    message.clear();
    messageKind = 0;
    m_instance = trackdonaldtick(m_colorOrder, m_interleave);
    if (m_instance == nullptr) {
        // A null instance is reported with messageKind 2 and the same text as message and title.
        // No other library call is made, so m_instance stays null and DeleteEnhancementObject
        // stays a no-op.
        messageKind = 2;
        message = tr("Error creating enhancement object");
        title = message;
        location = Location("Init");
        return false;
    }
    const char* version = donaldtracktick();
    versionText = QString::fromLatin1(version != nullptr ? version : "");
    donalddilbertgustav(m_instance, &defaults);
    tweetyplutosylvester(m_instance, &m_statistics);
    return true;
}

// Resets the slots for a new image. Each version and display record is set up again, and its facts
// are emptied so that GetVersionText returns no text for it. Its parameters are copied from
// defaults, and m_input points back at the loaded image.
void CEnhance::InitImageRecords(const AV_EnhanceParFile& defaults) {
    for (int i = 0; i < kVersionSlots; ++i) {
        goofymickeytweety(&m_version[i], m_colorOrder, m_interleave);
        goofymickeytweety(&m_versionDisplay[i], m_colorOrder, m_interleave);
        m_versionFacts[i] = ResultFacts();
        viewer::CopyParFile(m_versionPars[i], defaults, false);
    }
    for (AV_Image* image : {&m_loaded, &m_convertedInput, &m_resizeSource, &m_loadedDisplay, &m_navigator,
                            &m_manCorrSource, &m_manCorrResult})
        goofymickeytweety(image, m_colorOrder, m_interleave);
    m_input = &m_loaded;
    // The colour-conversion set is the defaults with Enhancemode, RERmode, SHPmode, NoiseRedMode
    // and FDmode set to 0. ApplyIccInputProfile and ApplyIccProfiles send this set before their
    // conversion run.
    viewer::CopyParFile(m_colorConversionSet, defaults, false);
    m_colorConversionSet.Pars.Enhancemode = 0;
    m_colorConversionSet.Pars.RERmode = 0;
    m_colorConversionSet.Pars.SHPmode = 0;
    m_colorConversionSet.Pars.NoiseRedMode = 0;
    m_colorConversionSet.Pars.FDmode = 0;
}

// Maps a load failure to a sentence for the user. Width and height appear only in the TooLarge
// text: 70000 and 50000 give "The image is too large to open (70000 x 50000 pixels).". None falls
// through to the generic text at the end.
QString CEnhance::LoadFailureText(viewer::LoadFailure reason, int64_t width, int64_t height) {
    switch (reason) {
        case viewer::LoadFailure::NotFound:
            return tr("The file does not exist.");
        case viewer::LoadFailure::Empty:
            return tr("The file is empty.");
        case viewer::LoadFailure::Unreadable:
            return tr("The file cannot be read.");
        case viewer::LoadFailure::NotAnImage:
            return tr("The file is not an image, or its format is not supported.");
        case viewer::LoadFailure::Truncated:
            return tr("The file ends early: the image data is incomplete.");
        case viewer::LoadFailure::TooLarge:
            return tr("The image is too large to open (%1 x %2 pixels).").arg(width).arg(height);
        case viewer::LoadFailure::Damaged:
            return tr("The image data is damaged.");
        case viewer::LoadFailure::None:
            break;
    }
    return tr("The image cannot be opened.");
}

bool CEnhance::LoadImage(const char16_t* path, int position, QString& title, QString& detail, QString& hint,
                         QString& location) {
    title.clear();
    detail.clear();
    hint.clear();
    // The file is read into the scratch record and replaces the loaded
    // image only when the whole read succeeded: a failed read leaves the
    // image, its name and facts as they were.
    if (m_helper.LoadImageFile(path, position, m_scratch) < 0) {
        // Whatever the failed read left in the scratch record is freed, so the next step that
        // fills it starts from an empty record.
        m_helper.FreeImage(m_scratch);
        title = tr("Error opening the image");
        int64_t width = 0, height = 0;
        const viewer::LoadFailure reason = m_helper.GetLoadFailure(width, height);
        detail = LoadFailureText(reason, width, height);
        location = Location("LoadImage");
        return false;
    }
    std::swap(m_loaded, m_scratch);
    m_helper.FreeImage(m_scratch);
    return true;
}

// Runs the colour-conversion set over the loaded image and records what was found. The
// AlreadyProcessed mark is cleared for the run and reported through wasMarked. m_colorInfo is
// reset first, so after a failure ColorInfoText gives no text; on success iccInfo holds that text.
bool CEnhance::ApplyIccInputProfile(bool& wasMarked, QString& iccInfo, QString& title, QString& detail,
                                    QString& hint, QString& location) {
    iccInfo.clear();
    title.clear();
    detail.clear();
    hint.clear();
    m_colorInfo = ColorInfo();
    const char* method = "ApplyIccInputProfile";
    wasMarked = m_loaded.Info.AlreadyProcessed > 0;
    if (wasMarked) m_loaded.Info.AlreadyProcessed = 0;
    const bool hasProfile = m_loaded.Info.IccInputProfileSize > 0;

    bool ok = true;
    // An image with an embedded profile, or with grey, CMYK or Lab data, is converted in the copy
    // m_convertedInput, which m_input then points to. Any other image runs in place, and an
    // earlier converted copy is freed.
    if (hasProfile || IsNonRgbOrder(m_loaded.ColorOrder)) {
        // The loaded image keeps its own data and profile; a failed copy is
        // not converted.
        m_input = &m_convertedInput;
        if (m_helper.CreateCopy(m_loaded, m_convertedInput) < 0) {
            detail = HelperText();
            location = Location(method, "/CreateCopy");
            ok = false;
        }
    } else {
        m_helper.FreeImage(m_convertedInput);
        m_input = &m_loaded;
    }

    if (ok) {
        // saved is filled by donalddilbertgustav before the conversion set is sent. When that read
        // succeeded, saved is handed back to gundelclarabelladaisy after the run, whether or not
        // the run succeeded, so the instance gets back the parameters it held before.
        AV_EnhancePars saved;
        std::memset(&saved, 0, sizeof saved);
        const bool fetched = donalddilbertgustav(m_instance, &saved) >= 0;
        if (gundelclarabelladaisy(m_instance, &m_colorConversionSet.Pars) < 0) {
            detail = LibraryText();
            location = Location(method, "/ZoVedererSetPars");
            ok = false;
        } else if (mickeydanielcarl(m_instance, m_input) < 0) {
            detail = LibraryText();
            location = Location(method, "/ZoVedererProcessImage");
            ok = false;
        } else {
            // The facts are kept and the text made from them, so that it
            // can be made again in another language.
            m_colorInfo.valid = true;
            m_colorInfo.embedded = hasProfile;
            m_colorInfo.colorSpace = m_input->InputColorSpace;
            char description[AV_TEXT_SIZE];
            // The description is copied with its last character forced to zero, so a text that
            // fills the whole field still ends. It is kept only when the image has an embedded
            // profile.
            std::memcpy(description, m_input->IccInputText, sizeof description);
            description[AV_TEXT_SIZE - 1] = '\0';
            m_colorInfo.description = hasProfile ? QString::fromLatin1(description) : QString();
            iccInfo = ColorInfoText();
            m_loaded.Info.AlreadyProcessed = 0;
        }
        if (fetched) gundelclarabelladaisy(m_instance, &saved);
    }
    // The mark cleared above is set again on every path, including failures, so the caller finds
    // the loaded image marked as it was.
    if (wasMarked) m_loaded.Info.AlreadyProcessed = 1;
    if (!ok) title = tr("Error applying ICC input profile");
    return ok;
}

// Example: an image without a profile whose colour space is AV_CMYK gives "no embedded ICC
// profile, CMYK data". Any colour space other than CMYK, grey or Lab is reported as RGB data.
// Without a successful ApplyIccInputProfile the text is empty.
QString CEnhance::ColorInfoText() const {
    if (!m_colorInfo.valid) return QString();
    if (m_colorInfo.embedded) return tr("embedded ICC profile: %1").arg(m_colorInfo.description);
    QString text = tr("no embedded ICC profile");
    switch (m_colorInfo.colorSpace) {
        case AV_CMYK:
            return text + tr(", CMYK data");
        case AV_Gray:
            return text + tr(", gray data");
        case AV_Lab:
            return text + tr(", Lab data");
        default:
            return text + tr(", RGB data");
    }
}

// Runs the same conversion as ApplyIccInputProfile on the given image, in place. The instance's
// previous parameters are read before the run and handed back after it in the same way. It leaves
// m_input, m_colorInfo and the AlreadyProcessed mark alone.
bool CEnhance::ApplyIccProfiles(AV_Image& image, QString& title, QString& detail, QString& hint,
                                QString& location) {
    title.clear();
    detail.clear();
    hint.clear();
    const char* method = "ApplyIccProfiles";
    AV_EnhancePars saved;
    std::memset(&saved, 0, sizeof saved);
    const bool fetched = donalddilbertgustav(m_instance, &saved) >= 0;
    bool ok = true;
    if (gundelclarabelladaisy(m_instance, &m_colorConversionSet.Pars) < 0) {
        detail = LibraryText();
        location = Location(method, "/ZoVedererSetPars");
        ok = false;
    } else if (mickeydanielcarl(m_instance, &image) < 0) {
        detail = LibraryText();
        location = Location(method, "/ZoVedererProcessImage");
        ok = false;
    }
    if (fetched) gundelclarabelladaisy(m_instance, &saved);
    if (!ok) title = tr("Error applying ICC profiles");
    return ok;
}

// Stores the profile on the image through the helper and then converts the image. The failure
// texts go into locals that are dropped, so the caller learns the outcome of neither step.
void CEnhance::ApplyIccProfileData(AV_Image& image, const unsigned char* profile, int length) {
    QString title, detail, hint, location;
    m_helper.SetIccProfile(image, true, profile, length);
    ApplyIccProfiles(image, title, detail, hint, location);
}

// Sends set.Pars to the instance through gundelclarabelladaisy. The enhancement methods called
// with keepParameters skip their own send and run with whatever parameters were sent last, for
// example through this method.
bool CEnhance::SetEnhanceParameters(AV_EnhanceParFile& set, QString& title, QString& detail, QString& hint,
                                    QString& location) {
    title.clear();
    detail.clear();
    hint.clear();
    if (gundelclarabelladaisy(m_instance, &set.Pars) < 0) {
        title = tr("Error loading enhancement parameters");
        detail = LibraryText();
        location = Location("SetEnhanceParameters", "/ZoVedererSetPars");
        return false;
    }
    return true;
}

// Sets the image's output profile according to set.OutputProfileMode: 0 passes no data, 1 passes
// the image's own input profile, and 2 passes the file at OutputProfilePath. Any other mode leaves
// the image unchanged and returns true. On failure, detail holds the reason.
bool CEnhance::SetIccOutputProfile(AV_Image& image, const AV_EnhanceParFile& set, QString& detail) {
    switch (set.OutputProfileMode) {
        case 0:
            return m_helper.SetIccProfile(image, false, nullptr, 0) >= 0;
        case 1: {
            // Copied through a buffer of its own: the helper replaces the
            // output slot before it copies.
            const QByteArray input(
                reinterpret_cast<const char*>(image.Info.IccInputProfile),
                image.Info.IccInputProfile != nullptr ? int(image.Info.IccInputProfileSize) : 0);
            if (m_helper.SetIccProfile(image, false,
                                       reinterpret_cast<const unsigned char*>(input.constData()),
                                       input.size()) < 0) {
                detail = HelperText();
                return false;
            }
            // When mode 1 found no input profile for grey, CMYK or Lab data, a zero-padded 32-byte
            // block is stored instead. It holds a keyword chosen by the colour order. Each keyword
            // is shorter than the block, so at least one trailing zero remains.
            if (image.Info.IccOutputProfileSize <= 0 && IsNonRgbOrder(image.ColorOrder)) {
                const char* keyword = image.ColorOrder == AV_Gray   ? "Use default Gray"
                                      : image.ColorOrder == AV_CMYK ? "Use default CMYK"
                                                                    : "Use Lab";
                unsigned char block[32] = {};
                std::memcpy(block, keyword, std::strlen(keyword));
                if (m_helper.SetIccProfile(image, false, block, sizeof block) < 0) {
                    detail = HelperText();
                    return false;
                }
            }
            return true;
        }
        case 2: {
            const unsigned char* data = nullptr;
            uint64_t size = 0;
            // The path runs up to the first zero character, or over all AV_TEXT_SIZE characters
            // when there is none, so the stored array need not be terminated.
            const std::u16string path(
                set.OutputProfilePath,
                std::find(set.OutputProfilePath, set.OutputProfilePath + AV_TEXT_SIZE, u'\0'));
            // Sizes above INT32_MAX are refused because SetIccProfile takes an int32_t length. A 3
            // GiB file, for example, gets the same message as an unreadable one.
            if (m_helper.ReadFileToMemory(path.c_str(), data, size) < 0 || size > uint64_t(INT32_MAX)) {
                detail = tr("Error loading specified \noutput ICC profile (%1).\nImage will be saved without "
                            "profile.")
                             .arg(QString::fromUtf16(path.c_str()));
                return false;
            }
            if (m_helper.SetIccProfile(image, false, data, int32_t(size)) < 0) {
                detail = HelperText();
                return false;
            }
            return true;
        }
        default:
            return true;
    }
}

// The options are zeroed, and then the red-eye strength, shadow and monochrome fields are copied.
// With ResizeOn, the resize mode and crop come from the set. Otherwise, given an image, the crop
// covers all of it: 4000 x 3000 gives bottom 2999 and right 3999, with top and left left at 0.
// With neither, every crop field stays 0.
void CEnhance::BuildProcessOptions(AV_ProcessOptions& options, const AV_EnhanceParFile& set,
                                   const AV_Image* image) const {
    std::memset(&options, 0, sizeof options);
    options.RedEyeStrength = set.Pars.rerstrength;
    if (set.ResizeOn != 0) {
        options.ResizeMode = set.ResizeMode;
        options.CropTop = set.CropTop;
        options.CropLeft = set.CropLeft;
        options.CropBottom = set.CropBottom;
        options.CropRight = set.CropRight;
    } else if (image != nullptr) {
        options.CropBottom = image->Height - 1;
        options.CropRight = image->Width - 1;
    }
    options.ShadowCorrection = set.ShadowCorrection;
    options.MonochromeMode = set.MonochromeMode;
    options.MonochromeToneB = static_cast<float>(set.MonochromeToneB);
    options.MonochromeToneG = static_cast<float>(set.MonochromeToneG);
    options.MonochromeToneR = static_cast<float>(set.MonochromeToneR);
}

// Enhances a copy of the loaded image at its own size into the slot. The copy gets its output
// profile and requested is copied into sent. sent.Pars is sent unless keepParameters is set, and
// roadrunnermickeygoofy then runs with the copy as both source and destination.
bool CEnhance::EnhanceNoResize(int slot, bool keepParameters, const AV_EnhanceParFile& requested,
                               AV_EnhanceParFile& sent, QString& title, QString& detail, QString& hint,
                               QString& location) {
    title.clear();
    detail.clear();
    hint.clear();
    const char* method = "EnhanceNoResize";
    // Each method here that indexes the version arrays with a caller's slot first passes it
    // through SlotOf. FinishEnhancement and CommitScratch receive the value already mapped.
    slot = SlotOf(slot);
    // step stays null while every call succeeds. The first failure sets it to that step's label
    // and skips the remaining steps, so FinishEnhancement decides the outcome with a single test.
    const char* step = nullptr;
    if (m_helper.CreateCopy(m_loaded, m_scratch) < 0) {
        detail = HelperText();
        step = "/CreateCopy";
    } else if (!SetIccOutputProfile(m_scratch, requested, detail)) {
        step = "/SetIccOutputProfile";
    } else {
        viewer::CopyParFile(sent, requested, false);
        AV_ProcessOptions options;
        if (!keepParameters && gundelclarabelladaisy(m_instance, &sent.Pars) < 0) {
            detail = LibraryText();
            step = "/ZoVedererSetPars";
        } else {
            BuildProcessOptions(options, requested, &m_scratch);
            if (roadrunnermickeygoofy(m_instance, &m_scratch, &m_scratch, &options) < 0) {
                detail = LibraryText();
                step = "/ZoVedererProcessImage";
            }
        }
    }
    return FinishEnhancement(slot, sent, method, step, title, location);
}

// On failure the scratch record is freed, and the slot's image and parameters stay as they were.
// On success the new image replaces the slot's image, and only then are sent's values copied into
// the slot's parameters.
bool CEnhance::FinishEnhancement(int slot, const AV_EnhanceParFile& sent, const char* method,
                                 const char* step, QString& title, QString& location) {
    if (step != nullptr) {
        m_helper.FreeImage(m_scratch);
        title = tr("Error enhancing the image");
        location = Location(method, step);
        return false;
    }
    CommitScratch(slot);
    viewer::CopyParFile(m_versionPars[slot], sent, false);
    return true;
}

// Enhances into a new image of the output size. m_scratch takes the loaded image's metadata, and
// m_resizeSource takes a full copy that receives the output profile. m_scratch is then given the
// same profile and allocated at the size GetOutputSize derives from sent, and
// roadrunnermickeygoofy writes from the source copy into it.
bool CEnhance::EnhanceWithResize(int slot, bool keepParameters, const AV_EnhanceParFile& requested,
                                 AV_EnhanceParFile& sent, QString& title, QString& detail, QString& hint,
                                 QString& location) {
    title.clear();
    detail.clear();
    hint.clear();
    const char* method = "EnhanceWithResize";
    slot = SlotOf(slot);
    const char* step = nullptr;
    if (m_helper.CopyMetaData(m_loaded, m_scratch) < 0) {
        detail = HelperText();
        step = "/CopyMetaData";
    } else if (m_helper.CreateCopy(m_loaded, m_resizeSource) < 0) {
        detail = HelperText();
        step = "/CreateCopy";
    } else if (!SetIccOutputProfile(m_resizeSource, requested, detail)) {
        step = "/SetIccOutputProfile";
    } else {
        viewer::CopyParFile(sent, requested, false);
        if (!keepParameters && gundelclarabelladaisy(m_instance, &sent.Pars) < 0) {
            detail = LibraryText();
            step = "/ZoVedererSetPars";
        } else if (m_helper.SetIccProfile(m_scratch, false, m_resizeSource.Info.IccOutputProfile,
                                          m_resizeSource.Info.IccOutputProfileSize) < 0) {
            detail = HelperText();
            step = "/SetIccOutputProfile";
        } else {
            int32_t width = 0, height = 0;
            viewer::GetOutputSize(sent, width, height);
            int32_t colorOrder = m_resizeSource.ColorOrder;
            int32_t profileOrder = colorOrder;
            // When GetProfileColorOrder returns false, the source's order is kept. Otherwise the
            // profile's order replaces it, except where that order equals m_colorOrder and the
            // source's order is one HasAlphaOrder accepts.
            if (m_helper.GetProfileColorOrder(m_resizeSource.Info.IccOutputProfile,
                                              m_resizeSource.Info.IccOutputProfileSize, profileOrder)) {
                // An RGB output profile keeps the alpha channel of the source.
                if (!(profileOrder == m_colorOrder && HasAlphaOrder(m_resizeSource.ColorOrder)))
                    colorOrder = profileOrder;
            }
            AV_ProcessOptions options;
            if (m_helper.AllocateLike(m_scratch, width, height, AV_PixelInt, colorOrder,
                                      m_scratch.Info.AlphaPresent != 0) < 0) {
                detail = HelperText();
                step = "/ZoVedererAllocateMemory";
            } else {
                // No image is passed here, so without ResizeOn every crop field is 0.
                BuildProcessOptions(options, requested, nullptr);
                if (roadrunnermickeygoofy(m_instance, &m_resizeSource, &m_scratch, &options) < 0) {
                    detail = LibraryText();
                    step = "/ZoVedererProcessAndResizeImage";
                }
            }
        }
    }
    return FinishEnhancement(slot, sent, method, step, title, location);
}

// Runs a preview from m_manCorrSource into m_manCorrResult, using a copy of set. Nothing passes
// through m_scratch, and a failure leaves m_manCorrResult as the failed step left it.
// FreeManCorrImages frees both records.
bool CEnhance::EnhanceManCorr(const AV_EnhanceParFile& set, QString& title, QString& detail, QString& hint,
                              QString& location) {
    title.clear();
    detail.clear();
    hint.clear();
    const char* method = "EnhanceManCorr";
    AV_EnhanceParFile local = viewer::DefaultParameterSet();
    const char* step = nullptr;
    if (m_helper.CopyMetaData(m_manCorrSource, m_manCorrResult) < 0) {
        detail = HelperText();
        step = "/CopyMetaData";
    } else if (m_helper.CreateCopy(m_manCorrSource, m_manCorrResult) < 0) {
        detail = HelperText();
        step = "/CreateCopy";
    } else if (!SetIccOutputProfile(m_manCorrResult, set, detail)) {
        step = "/SetIccOutputProfile";
    } else {
        viewer::CopyParFile(local, set, false);
        // Previews never run red-eye correction or noise reduction.
        local.Pars.RERmode = 0;
        local.Pars.NoiseRedMode = 0;
        AV_ProcessOptions options;
        if (gundelclarabelladaisy(m_instance, &local.Pars) < 0) {
            detail = LibraryText();
            step = "/ZoVedererSetPars";
        } else {
            BuildProcessOptions(options, local, &m_manCorrResult);
            if (roadrunnermickeygoofy(m_instance, &m_manCorrResult, &m_manCorrResult, &options) < 0) {
                detail = LibraryText();
                step = "/ZoVedererProcessImage";
            }
        }
    }
    if (step != nullptr) {
        title = tr("Error during manual correction");
        location = Location(method, step);
        return false;
    }
    return true;
}

// Stores the slot image's results as ResultFacts, and GetVersionText renders them later.
// megapixels counts the loaded image in units of 1048576 pixels: 2048 x 1536 gives 3.0. Detailed
// results are written only with withTiming and a positive writeResultFiles. The first such write
// adds the header row before the image's row.
void CEnhance::BuildResultText(int slot, bool withTiming, int writeResultFiles) {
    slot = SlotOf(slot);
    const AV_Image& v = m_version[slot];
    ResultFacts& facts = m_versionFacts[slot];
    facts.valid = true;
    facts.withTiming = withTiming;
    facts.ieApplied = v.IeApplied != 0;
    facts.brightnessCorrStrength = v.BrightnessCorrStrength;
    facts.colorCorrStrength = v.ColorCorrStrength;
    facts.isMonochrome = v.IsMonochrome != 0;
    facts.isArtificial = v.IsArtificial != 0;
    facts.nrApplied = v.NrApplied != 0;
    facts.noiseStrength = v.NoiseStrength;
    facts.skinToneAdjApplied = v.SkinToneAdjApplied != 0;
    facts.skinToneAdjStrength = v.SkinToneAdjStrength;
    facts.adaptiveFlashApplied = v.AdaptiveFlashApplied != 0;
    facts.adaptiveFlashStrength = v.AdaptiveFlashStrength;
    facts.seconds = v.Seconds;
    facts.megapixels = double(m_loaded.Width) * double(m_loaded.Height) / 1048576.0;
    if (withTiming && writeResultFiles > 0) {
        if (!m_resultHeaderWritten) {
            m_helper.WriteDetailedResults(1, nullptr, facts.megapixels);
            m_resultHeaderWritten = true;
        }
        m_helper.WriteDetailedResults(0, &v, facts.megapixels);
    }
}

// A slot whose facts were not built since InitImageRecords gives no text.
QString CEnhance::GetVersionText(int slot) const {
    const ResultFacts& facts = m_versionFacts[SlotOf(slot)];
    return facts.valid ? ResultText(facts) : QString();
}

// Builds the text in the current language. Each stage shows either its strength with two decimals
// or a "no ..." item, and every item ends with ", ". Without timing, the trailing commas and
// spaces are removed, so "... no adapt. flash, " ends as "... no adapt. flash".
QString CEnhance::ResultText(const ResultFacts& facts) {
    QString text;
    if (facts.ieApplied)
        text += tr("Global brightness/color corr.: %1 / %2, ")
                    .arg(facts.brightnessCorrStrength, 0, 'f', 2)
                    .arg(facts.colorCorrStrength, 0, 'f', 2);
    if (facts.isMonochrome) text += tr("detected as monochrome, ");
    if (facts.isArtificial) text += tr("detected as artificial, ");
    if (facts.nrApplied)
        text += tr("Noise strength: %1, ").arg(facts.noiseStrength, 0, 'f', 2);
    else
        text += tr("no noise red. applied, ");
    if (facts.skinToneAdjApplied)
        text += tr("skin tone adj: %1, ").arg(facts.skinToneAdjStrength, 0, 'f', 2);
    else
        text += tr("no skin tone adj., ");
    if (facts.adaptiveFlashApplied)
        text += tr("adapt. flash: %1, ").arg(facts.adaptiveFlashStrength, 0, 'f', 2);
    else
        text += tr("no adapt. flash, ");
    if (!facts.withTiming) {
        // Without the timing part nothing follows the last item.
        static const QRegularExpression tail(QStringLiteral("[,\\s]+$"));
        text.remove(tail);
        return text;
    }
    // With seconds 1.5 and megapixels 3.0 this gives "1.500 sec (2.00 MPix./sec, 0.500
    // sec/MPix.input)". The 0.0001 added to seconds keeps the rate finite when the time is 0.
    text += tr("%1 sec (%2 MPix./sec, %3 sec/MPix.input)")
                .arg(facts.seconds, 0, 'f', 3)
                .arg(facts.megapixels / (facts.seconds + 0.0001), 0, 'f', 2)
                .arg(facts.seconds / facts.megapixels, 0, 'f', 3);
    return text;
}

// Reads the statistics into m_statistics and keeps whether the read worked. With quiet, a failure
// returns true with empty text. Otherwise text comes from ProcessInfoText.
bool CEnhance::GetProcessInfo(bool quiet, QString& text, QString& title, QString& detail, QString& hint,
                              QString& location) {
    text.clear();
    title.clear();
    detail.clear();
    hint.clear();
    m_statisticsValid = tweetyplutosylvester(m_instance, &m_statistics) >= 0;
    if (!m_statisticsValid) {
        if (quiet) return true;
        title = tr("Error getting process info");
        detail = LibraryText();
        location = Location("GetProcessInfo", "/ZoVedererGetStatistics");
        return false;
    }
    text = ProcessInfoText();
    return true;
}

// Gives text only after a successful read and from two processed images on. For example, 10 images
// in 12.34 sec starts "10 images processed in 12.3 sec".
QString CEnhance::ProcessInfoText() const {
    if (!m_statisticsValid || m_statistics.ImageCount < 2) return QString();
    return tr("%1 images processed in %2 sec (%3 MPixel/sec or %4 sec/MPixel input, ")
               .arg(m_statistics.ImageCount)
               .arg(m_statistics.TotalSeconds, 0, 'f', 1)
               .arg(m_statistics.MPixPerSecIn, 0, 'f', 2)
               .arg(m_statistics.SecPerMPixIn, 0, 'f', 2) +
           tr("%1 MPixel/sec or %2 sec/MPixel output)")
               .arg(m_statistics.MPixPerSecOut, 0, 'f', 2)
               .arg(m_statistics.SecPerMPixOut, 0, 'f', 2);
}

// Starts interactive red-eye correction on a copy of the loaded image. It is refused when
// sent.ResizeOn is positive or sent.Pars.RERmode is 0: the copy is freed, detail or hint explains,
// and no step is set. Otherwise the parameters are sent and the copy goes through
// minniegundelgoofy and daisydaniel with a fixed option block. The result then replaces the slot's
// image.
bool CEnhance::StartInteractiveRER(int slot, const AV_EnhanceParFile& requested, AV_EnhanceParFile& sent,
                                   QString& title, QString& detail, QString& hint, QString& location) {
    title.clear();
    detail.clear();
    hint.clear();
    const char* method = "StartInteractiveRER";
    slot = SlotOf(slot);
    const char* step = nullptr;
    bool refused = false;
    if (m_helper.CreateCopy(m_loaded, m_scratch) < 0) {
        detail = HelperText();
        step = "/CreateCopy";
    } else {
        viewer::CopyParFile(sent, requested, false);
        if (sent.ResizeOn > 0) {
            detail = tr("You cannot use interactive Redeye correction, when you are resizing image");
            hint = tr("Switch the resizing mode off before starting the interactive Redeye correction");
            refused = true;
        } else if (sent.Pars.RERmode == 0) {
            hint =
                tr("Please use enhancement parameters with activated Redeye correction for interactive RER.");
            refused = true;
        } else if (gundelclarabelladaisy(m_instance, &sent.Pars) < 0) {
            detail = LibraryText();
            step = "/ZoVedererSetPars";
        } else if (minniegundelgoofy(m_instance, &m_scratch) < 0) {
            detail = LibraryText();
            step = "/ZoVedererAnalyzeImage";
        } else {
            AV_ProcessOptions options;
            std::memset(&options, 0, sizeof options);
            options.RedEyeStrength = 0.5f;
            options.RedEyeMode = 1;
            if (daisydaniel(m_instance, &m_scratch, &options) < 0) {
                detail = LibraryText();
                step = "/ZoVedererProcessRERRegion";
            }
        }
    }
    if (step != nullptr || refused) {
        m_helper.FreeImage(m_scratch);
        title = tr("Error starting interactive RER");
        location = Location(method, step != nullptr ? step : "");
        return false;
    }
    CommitScratch(slot);
    viewer::CopyParFile(m_versionPars[slot], sent, false);
    // withTiming is false here, so requested.WriteResultFiles writes nothing; only the facts are
    // refreshed.
    BuildResultText(slot, false, requested.WriteResultFiles);
    return true;
}

// True when any detected face in the slot's image has no eyes, and false when there are no faces.
// FaceCount is capped at AV_MAX_FACES, so Faces is read only within its bounds.
bool CEnhance::FaceWithoutEyes(int slot) const {
    const AV_Image& version = m_version[SlotOf(slot)];
    const uint32_t faces = std::min<uint32_t>(version.FaceCount, AV_MAX_FACES);
    for (uint32_t k = 0; k < faces; ++k)
        if (version.Faces[k].EyeCount == 0) return true;
    return false;
}

// Corrects one region of the slot's image in place. The centre must lie strictly inside the image:
// with width 800, x from 1 to 799 passes, while 0 and 800 are rejected. A rejected region returns
// false with empty title, detail and hint, and location is not written. set is unused.
bool CEnhance::DoInteractiveRER(int slot, const AV_ProcessOptions& region, const AV_EnhanceParFile& set,
                                QString& title, QString& detail, QString& hint, QString& location) {
    Q_UNUSED(set);
    title.clear();
    detail.clear();
    hint.clear();
    slot = SlotOf(slot);
    AV_Image& version = m_version[slot];
    if (!(region.RegionCenterX > 0 && region.RegionCenterY > 0 && region.RegionCenterX < version.Width &&
          region.RegionCenterY < version.Height))
        return false;
    AV_ProcessOptions options = region;
    if (daisydaniel(m_instance, &version, &options) < 0) {
        title = tr("Error doing interactive RER");
        detail = LibraryText();
        location = Location("DoInteractiveRER", "/ZoVedererProcessRERRegion");
        return false;
    }
    // The facts are refreshed without timing and without result files.
    BuildResultText(slot, false, 0);
    return true;
}

// Ends the interactive session on the slot's image through tweetydagobert and refreshes its facts;
// set is unused.
bool CEnhance::EndInteractiveRER(int slot, const AV_EnhanceParFile& set, QString& title, QString& detail,
                                 QString& hint, QString& location) {
    Q_UNUSED(set);
    title.clear();
    detail.clear();
    hint.clear();
    slot = SlotOf(slot);
    if (tweetydagobert(m_instance, &m_version[slot]) < 0) {
        title = tr("Error terminating interactive RER");
        detail = LibraryText();
        location = Location("EndInteractiveRER", "/ZoVedererFinalizeRERRegion");
        return false;
    }
    BuildResultText(slot, false, 0);
    return true;
}

// The path must be shorter than AV_TEXT_SIZE UTF-16 units, so the zeroed buffer keeps a
// terminating zero. A longer path fails before any write, and ENAMETOOLONG becomes its error. With
// agreed, the save goes through SaveImageFileAsAgreed with the buffer's capacity; otherwise
// through SaveImageFile.
bool CEnhance::SaveImage(int slot, const QString& path, QString& title, QString& detail, QString& hint,
                         QString& location, const platform::ExistingFile* agreed) {
    title.clear();
    detail.clear();
    hint.clear();
    char16_t buffer[AV_TEXT_SIZE] = {};
    bool ok = path.size() < AV_TEXT_SIZE;
    if (ok) {
        std::memcpy(buffer, path.utf16(), sizeof(char16_t) * size_t(path.size()));
        AV_Image& version = m_version[SlotOf(slot)];
        ok = (agreed != nullptr ? m_helper.SaveImageFileAsAgreed(buffer, AV_TEXT_SIZE, version, *agreed)
                                : m_helper.SaveImageFile(buffer, version)) >= 0;
    }
    if (!ok) {
        // In the user's language; the image-file code's own text is
        // technical and English. The cause is the system's own words for
        // its error (a name too long, a full disk, missing rights), else
        // the image-file code's text.
        detail = tr("The image cannot be written to %1.").arg(path);
        // The hint is chosen in this order: a name the file system refuses gets the list of
        // refused characters. Otherwise a non-empty GetSaveWhy becomes FilesChangedText. Otherwise
        // the hint is the system text for the error, or the helper's text when the error is 0.
        const int error = path.size() < AV_TEXT_SIZE ? m_helper.GetSaveError() : ENAMETOOLONG;
        const std::string written = QString::fromUtf16(buffer).toUtf8().toStdString();
        if (platform::NameRefused(written, error)) {
            const QFileInfo name(QString::fromUtf16(buffer));
            hint = tr("The file system of %1 does not take the name %2: it refuses the characters %3 and "
                      "control characters.")
                       .arg(name.absolutePath(), name.fileName(),
                            QString::fromLatin1(platform::kRefusedNameCharacters));
        } else if (!m_helper.GetSaveWhy().empty() && path.size() < AV_TEXT_SIZE) {
            hint = FilesChangedText(m_helper.GetSaveChanged(), QString::fromStdString(m_helper.GetSaveWhy()));
        } else {
            hint = error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : HelperText();
        }
        title = tr("Error saving image");
        location = Location("SaveImage", "/SaveImageFile");
    }
    return ok;
}

// The two kinds where files changed during the save name the path and the kept copy. newest
// selects the sentence saying that the new save stayed in place. kNone and kStep return why
// unchanged.
QString CEnhance::FilesChangedText(const platform::FilesChanged& changed, const QString& why) const {
    const QString path = QString::fromStdString(changed.path);
    const QString kept = QString::fromStdString(changed.kept);
    switch (changed.kind) {
        case platform::FilesChanged::Kind::kChangedWhileChecked:
            return changed.newest
                       ? tr("The files changed while %1 was checked; the newest save stays under it "
                            "and the file it replaced is kept as %2.")
                             .arg(path, kept)
                       : tr("The files changed while %1 was checked; the file taken from under it is "
                            "kept as %2.")
                             .arg(path, kept);
        case platform::FilesChanged::Kind::kCameUnder:
            return tr("Another file came under %1 while it was replaced; the file agreed to be replaced is "
                      "kept "
                      "as %2.")
                .arg(path, kept);
        case platform::FilesChanged::Kind::kNone:
        case platform::FilesChanged::Kind::kStep:
            break;
    }
    return why;
}

int CEnhance::LastSaveError() const { return m_helper.GetSaveError(); }

// Each line the helper settled at the last save becomes one entry, in the helper's order.
QStringList CEnhance::LastSaveSettled() const {
    QStringList lines;
    for (const std::string& line : m_helper.GetSaveSettled()) lines << QString::fromStdString(line);
    return lines;
}

// wanted goes to PathAsWritten as UTF-16 together with the slot's image, and the result comes back
// as a QString.
QString CEnhance::NameAsSaved(int slot, const QString& wanted) const {
    const std::u16string written = viewer::PathAsWritten(
        std::u16string(reinterpret_cast<const char16_t*>(wanted.utf16()), size_t(wanted.size())),
        m_version[SlotOf(slot)]);
    return QString::fromUtf16(written.data(), int(written.size()));
}

// folder, fileName, files, index and count are filled by ScanImageDirectory. On failure the
// helper's text becomes detail.
bool CEnhance::GetImageDirInfo(const char16_t* path, QString& folder, QString& fileName, QStringList& files,
                               int& index, int& count, QString& title, QString& detail, QString& hint,
                               QString& location) {
    title.clear();
    detail.clear();
    hint.clear();
    if (m_helper.ScanImageDirectory(path, folder, fileName, files, index, count) < 0) {
        title = tr("Error getting image directory info");
        detail = HelperText();
        hint.clear();
        location = Location("GetImageDirInfo");
        return false;
    }
    return true;
}

// Hands the JPEG quality and both DPI settings from set to the helper.
void CEnhance::SetSaveOptions(const AV_EnhanceParFile& set) {
    m_helper.SetSaveOptions(set.JpegComprQuality, set.DPIResolutionSaveDefault, set.DPIResolutionSaveMode);
}

void CEnhance::SetResultDirectory(const QString& folder) { m_helper.SetResultDirectory(folder); }

// Frees every version and display slot and the working records. m_navigator is not in the list;
// the destructor frees it.
void CEnhance::FreeAllImages() {
    for (int i = 0; i < kVersionSlots; ++i) {
        m_helper.FreeImage(m_version[i]);
        m_helper.FreeImage(m_versionDisplay[i]);
    }
    for (AV_Image* image : {&m_loaded, &m_convertedInput, &m_resizeSource, &m_loadedDisplay, &m_manCorrSource,
                            &m_manCorrResult, &m_scratch})
        m_helper.FreeImage(*image);
}

void CEnhance::FreeManCorrImages() {
    m_helper.FreeImage(m_manCorrSource);
    m_helper.FreeImage(m_manCorrResult);
}

// The null check and the reset make a second call do nothing, so the owner and the destructor may
// both call it.
void CEnhance::DeleteEnhancementObject() {
    if (m_instance == nullptr) return;
    trickdonaldtrick(m_instance);
    m_instance = nullptr;
}

// The stored name is copied with its last byte forced to zero and decoded as UTF-8, whereas
// library texts are read as Latin-1.
QString CEnhance::GetOriginalFileName() const {
    char name[AV_TEXT_SIZE];
    std::memcpy(name, m_loaded.FileName, sizeof name);
    name[AV_TEXT_SIZE - 1] = '\0';
    return QString::fromUtf8(name);
}

// ScaleImage through MarkCropArea pass their arguments straight to the helper and return nothing.
void CEnhance::ScaleImage(const AV_Image& source, AV_Image& destination, int maxWidth, int maxHeight) {
    m_helper.ScaleImage(source, destination, maxWidth, maxHeight);
}

void CEnhance::ComposeCurtain(AV_Image& display, const AV_Image& other, double fraction, int kind) {
    m_helper.ComposeCurtain(display, other, fraction, kind);
}

void CEnhance::MakeDifferenceImage(AV_Image& display, const AV_Image& other, int offset, double scale) {
    m_helper.MakeDifferenceImage(display, other, offset, scale);
}

void CEnhance::DrawEllipse(AV_Image& image, int cx, int cy, int rx, int ry, unsigned char red,
                           unsigned char green, unsigned char blue, double opacity, unsigned char add) {
    m_helper.DrawEllipse(image, cx, cy, rx, ry, red, green, blue, opacity, add);
}

void CEnhance::DrawLine(AV_Image& image, int x1, int y1, int x2, int y2, unsigned char red,
                        unsigned char green, unsigned char blue, double opacity, unsigned char add) {
    m_helper.DrawLine(image, x1, y1, x2, y2, red, green, blue, opacity, add);
}

void CEnhance::MarkCropArea(AV_Image& image, int x1, int y1, int x2, int y2, double opacity) {
    m_helper.MarkCropArea(image, x1, y1, x2, y2, opacity);
}

// Both directory lookups hand their QString to the helper by reference and return the helper's
// result unchanged.
int32_t CEnhance::ShowImageInDirectory(QString& name) { return m_helper.FindImageInDirectory(name); }

int32_t CEnhance::StepImageInDirectory(QString& path, int step) {
    return m_helper.StepImageInDirectory(path, step);
}
