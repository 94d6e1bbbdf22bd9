/*
 * Tests the CEnhance driver from start to end: the library instance it creates, image loading and
 * colour conversion, enhancement into numbered version slots, interactive red-eye correction,
 * result texts, saving, and the error texts each failing call leaves behind. The EnhanceDriverTest
 * fixture sets a driver up in a fixed order (result folder, Init, image records) and tears it down
 * by deleting the instance before freeing the images. Tests that need real photos open them from
 * the shared data folder and are skipped when it is absent. A table of failure rows runs each
 * failing call on a fresh driver and checks the title, location and detail it reports.
 */
#include "viewer/driver/enhance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "inifile/ini_file.h"
#include "support/image_record_holder.h"
#include "support/viewer_files.h"
#include "testing/shared_data.h"
#include "viewer/driver/image_file_reading.h"
#include "viewer/driver/parameter_set.h"

namespace {

using viewer::DefaultParameterSet;

// The four out-texts every CEnhance call takes; on failure the driver fills title and location (as
// "CEnhance::Method/step"), often detail and sometimes hint.
struct Texts {
    QString title, detail, hint, location;
};

// A driver set up as the main window does it: result folder, instance and
// image records; the defaults' enhancement part is the library's own.
class EnhanceDriverTest : public viewer_testing::ViewerFilesTest {
  protected:
    // Calls follow the main window's order: the result folder is set before Init, and the image
    // records are set up from m_defaults only after Init has filled its Pars.
    void SetUp() override {
        ViewerFilesTest::SetUp();
        ASSERT_NE(QCoreApplication::instance(), nullptr);
        m_enhance = std::make_unique<CEnhance>();
        m_enhance->SetResultDirectory(QString::fromStdString(m_dir.string()));
        // Starts at 99 so the check that it is 0 shows Init really wrote it.
        unsigned kind = 99;
        QString message;
        m_defaults = DefaultParameterSet();
        // m_defaults.Pars is passed as Init's parameter output; InitEnhanceTextTest compares it
        // byte for byte with what the library gives a fresh handle.
        ASSERT_TRUE(m_enhance->Init(m_version, m_defaults.Pars, kind, message, m_t.title, m_t.detail,
                                    m_t.hint, m_t.location));
        EXPECT_EQ(kind, 0u);
        EXPECT_TRUE(message.isEmpty());
        m_enhance->InitImageRecords(m_defaults);
    }
    void TearDown() override {
        // The library instance goes before the image records it may refer to, and both before the
        // base class clears its folder.
        m_enhance->DeleteEnhancementObject();
        m_enhance->FreeAllImages();
        ViewerFilesTest::TearDown();
    }

    // Opens a shared photo (its path under testdata/) and converts it as the
    // main window does; false
    // (the test skipped) when the shared data is absent.
    bool Open(const std::string& name) {
        const std::string dir = testing_support::SharedDir();
        const std::string path = dir + "/testdata/" + name;
        // An empty shared path or a missing photo makes the caller skip; nothing is loaded then.
        if (dir.empty() || !std::filesystem::exists(path)) return false;
        EXPECT_TRUE(
            m_enhance->LoadImage(Utf8ToWide(path).c_str(), 0, m_t.title, m_t.detail, m_t.hint, m_t.location))
            << m_t.detail.toStdString();
        // Starts true so the check that it is false shows the conversion cleared the marker for a
        // photo without one.
        bool marked = true;
        EXPECT_TRUE(
            m_enhance->ApplyIccInputProfile(marked, m_iccInfo, m_t.title, m_t.detail, m_t.hint, m_t.location))
            << m_t.detail.toStdString();
        EXPECT_FALSE(marked);
        // True even when a load or conversion expectation failed; those failures still mark the
        // test failed.
        return true;
    }

    // A set over the library's defaults that skips the slow optional steps.
    AV_EnhanceParFile QuickSet() const {
        // Starts from the library defaults that Init wrote, so only red-eye and noise reduction
        // differ.
        AV_EnhanceParFile set = m_defaults;
        set.Pars.RERmode = 0;
        set.Pars.NoiseRedMode = 0;
        return set;
    }

    // Chooses the resizing or plain enhancement by the set's ResizeOn, as the main window does;
    // the set sent to the library is written into a fresh default set and dropped here.
    bool Enhance(int slot, const AV_EnhanceParFile& set) {
        AV_EnhanceParFile sent = DefaultParameterSet();
        return set.ResizeOn != 0 ? m_enhance->EnhanceWithResize(slot, false, set, sent, m_t.title, m_t.detail,
                                                                m_t.hint, m_t.location)
                                 : m_enhance->EnhanceNoResize(slot, false, set, sent, m_t.title, m_t.detail,
                                                              m_t.hint, m_t.location);
    }

    std::unique_ptr<CEnhance> m_enhance;
    AV_EnhanceParFile m_defaults;
    QString m_version;
    QString m_iccInfo;
    Texts m_t;
};

// GTEST_SKIP returns from the test body, so nothing after the macro runs without the photo; photo
// must be a string literal, as it is joined to the message by adjacency.
#define SKIP_WITHOUT(photo)                                                       \
    if (!Open(photo)) {                                                           \
        GTEST_SKIP() << "shared test photo " photo " absent (ZIRIDA_SHARED_DIR)"; \
    }

// Rows of bytes equal over the used part of each line.
bool SamePixels(const AV_Image& a, const AV_Image& b) {
    // Different sizes, layouts or a null buffer count as different, so two empty records never
    // match.
    if (a.Width != b.Width || a.Height != b.Height || a.ColorOrder != b.ColorOrder || !a.Data || !b.Data)
        return false;
    // Three bytes a pixel; BytesPerLine may hold padding past this, which is left out of the
    // comparison, and each buffer is indexed by its own BytesPerLine.
    const size_t used = size_t(a.Width) * 3;
    for (int y = 0; y < a.Height; ++y) {
        if (std::memcmp(a.Data + size_t(y) * a.BytesPerLine, b.Data + size_t(y) * b.BytesPerLine, used) != 0)
            return false;
    }
    return true;
}

TEST_F(EnhanceDriverTest, InitGivesTheLibraryVersionText) {
    // The version text Init returned must be exactly what donaldtracktick gives.
    EXPECT_EQ(m_version, QString::fromLatin1(donaldtracktick()));
    EXPECT_TRUE(m_version.startsWith("ZIRIDA ")) << m_version.toStdString();
    AV_EnhancePars library;
    // A separate handle is made only to read the parameters donalddilbertgustav gives it, then
    // released with trickdonaldtrick before the comparison.
    AV_EnhanceHandle* handle = trackdonaldtick(AV_RGB, AV_PixelInt);
    donalddilbertgustav(handle, &library);
    trickdonaldtrick(handle);
    EXPECT_EQ(0, std::memcmp(&library, &m_defaults.Pars, sizeof library));
}

TEST_F(EnhanceDriverTest, ProfiledJpegIsConvertedIntoACopyWithItsProfileNamed) {
    SKIP_WITHOUT("photos/path-forest.jpg");
    const AV_Image& loaded = m_enhance->GetOriginalImage();
    const AV_Image& input = m_enhance->GetInputImage();
    // A photo with a profile is converted into a separate input record, so the loaded record keeps
    // its profile size.
    EXPECT_NE(&input, &loaded);
    EXPECT_GT(loaded.Info.IccInputProfileSize, 0);
    const QString description = QString::fromLatin1(input.IccInputText);
    EXPECT_FALSE(description.isEmpty());
    EXPECT_EQ(m_iccInfo, "embedded ICC profile: " + description);
    EXPECT_EQ(input.Width, 2560);
    EXPECT_EQ(input.Height, 1600);

    // One image processed: no statistics text yet.
    QString info = "stale";
    // GetProcessInfo must clear the "stale" text and still succeed after just one image.
    EXPECT_TRUE(m_enhance->GetProcessInfo(false, info, m_t.title, m_t.detail, m_t.hint, m_t.location));
    EXPECT_TRUE(info.isEmpty()) << info.toStdString();
}

TEST_F(EnhanceDriverTest, PhotoWithoutProfileIsConvertedInPlaceAndKeepsItsMarker) {
    SKIP_WITHOUT("photos/astronaut.png");
    AV_Image& loaded = m_enhance->GetOriginalImage();
    viewer::ImageFileContext context;
    // Removes any profile from the loaded record so the conversion takes the path for RGB data
    // without one.
    ASSERT_EQ(viewer::SetImageIccProfile(context, loaded, true, nullptr, 0), 0);
    m_enhance->SetAlreadyEnhancedMarker(1);
    bool marked = false;
    ASSERT_TRUE(
        m_enhance->ApplyIccInputProfile(marked, m_iccInfo, m_t.title, m_t.detail, m_t.hint, m_t.location))
        << m_t.detail.toStdString();
    // The marker set with SetAlreadyEnhancedMarker survives the conversion, and the input record
    // is the loaded record itself.
    EXPECT_TRUE(marked);
    EXPECT_EQ(loaded.Info.AlreadyProcessed, 1);
    EXPECT_EQ(&m_enhance->GetInputImage(), &loaded);
    EXPECT_EQ(m_iccInfo, "no embedded ICC profile, RGB data");
}

TEST_F(EnhanceDriverTest, TwoEnhancementsFillSlotsZeroAndOneAndSavingSlotOneWritesTheSecond) {
    SKIP_WITHOUT("photos/astronaut.png");
    AV_EnhanceParFile first = QuickSet();
    AV_EnhanceParFile second = QuickSet();
    second.Pars.brightness = 0.6f;
    ASSERT_TRUE(Enhance(0, first)) << m_t.location.toStdString() << " " << m_t.detail.toStdString();
    // Builds the slot's text right after its enhancement; with true as the second argument the
    // text is expected to carry the timing part checked below.
    m_enhance->BuildResultText(0, true, 1);
    ASSERT_TRUE(Enhance(1, second)) << m_t.location.toStdString() << " " << m_t.detail.toStdString();
    m_enhance->BuildResultText(1, true, 1);

    const AV_Image& v0 = m_enhance->GetVersionImage(0);
    const AV_Image& v1 = m_enhance->GetVersionImage(1);
    EXPECT_EQ(v0.Width, 512);
    EXPECT_EQ(v1.Height, 512);
    // The 0.6 brightness of the second set must change the pixels.
    EXPECT_FALSE(SamePixels(v0, v1));
    EXPECT_EQ(m_enhance->GetVersionParFile(0).Pars.brightness, 0.0f);
    // Reading slot 9 gives slot 1's set, the one with brightness 0.6.
    EXPECT_EQ(m_enhance->GetVersionParFile(9).Pars.brightness, 0.6f);
    EXPECT_TRUE(m_enhance->GetVersionText(1).contains("MPix./sec"))
        << m_enhance->GetVersionText(1).toStdString();
    // The results file appears after the BuildResultText calls that pass 1 as the last argument.
    EXPECT_TRUE(std::filesystem::exists(m_dir / "DetailedResults.xls"));

    // Slot 9 is slot 1.
    ASSERT_TRUE(m_enhance->SaveImage(9, QString::fromStdString(PathOf("second.png")), m_t.title, m_t.detail,
                                     m_t.hint, m_t.location))
        << m_t.detail.toStdString();
    viewer::ImageFileContext context;
    // The saved PNG is read back into the same RGB layout as the versions, so SamePixels can
    // compare them byte for byte.
    viewer::SetImageLayout(context, AV_RGB, AV_PixelInt);
    viewer_testing::ImageRecordHolder saved;
    ASSERT_EQ(viewer::LoadImageFile(context, WidePath("second.png").c_str(), *saved), 0);
    EXPECT_TRUE(SamePixels(*saved, v1));
    EXPECT_FALSE(SamePixels(*saved, v0));

    QString info;
    EXPECT_TRUE(m_enhance->GetProcessInfo(false, info, m_t.title, m_t.detail, m_t.hint, m_t.location));
    // After two enhancements the statistics text is no longer empty.
    EXPECT_TRUE(info.contains("images processed in")) << info.toStdString();
}

// Crop rows 12 to 311 give 300 rows and columns 32 to 432 give 401 columns; at factor 0.5 that is
// 150 rows and 200.5 columns, read back as 200.
TEST_F(EnhanceDriverTest, ResizeWithCropGivesTheScaledCropSize) {
    SKIP_WITHOUT("photos/astronaut.png");
    AV_EnhanceParFile set = QuickSet();
    set.ResizeOn = 1;
    set.ResizeFactor = 0.5;
    set.CropTop = 12;
    set.CropLeft = 32;
    set.CropBottom = 12 + 300 - 1;
    set.CropRight = 32 + 401 - 1;
    ASSERT_TRUE(Enhance(10, set)) << m_t.location.toStdString() << " " << m_t.detail.toStdString();
    // Slot 10 is expected to land in slot 2, as 9 lands in 1 and 13 in 5.
    const AV_Image& version = m_enhance->GetVersionImage(2);
    EXPECT_EQ(version.Width, 200);  // 200.5 + 0.49
    EXPECT_EQ(version.Height, 150);
    ASSERT_NE(version.Data, nullptr);
    EXPECT_EQ(m_enhance->GetVersionParFile(2).ResizeOn, 1);
}

// Colour conversion restores the instance's parameters; an enhancement
// that keeps them sends none but records the set it was asked for.
TEST_F(EnhanceDriverTest, KeptParametersAreTheInstancesAndTheSlotRecordsTheRequest) {
    SKIP_WITHOUT("photos/astronaut.png");
    AV_EnhanceParFile first = QuickSet();
    AV_EnhanceParFile second = QuickSet();
    second.Pars.brightness = 0.6f;
    // Puts the 0.6 brightness set into the instance before the colour conversion, which is
    // expected to restore it afterwards.
    ASSERT_TRUE(m_enhance->SetEnhanceParameters(second, m_t.title, m_t.detail, m_t.hint, m_t.location));
    bool marked = false;
    ASSERT_TRUE(
        m_enhance->ApplyIccInputProfile(marked, m_iccInfo, m_t.title, m_t.detail, m_t.hint, m_t.location));

    AV_EnhanceParFile sent = DefaultParameterSet();
    // With true the instance keeps its parameters: the set sent back keeps brightness 0, and the
    // slot records first.
    ASSERT_TRUE(
        m_enhance->EnhanceNoResize(0, true, first, sent, m_t.title, m_t.detail, m_t.hint, m_t.location));
    EXPECT_EQ(sent.Pars.brightness, 0.0f);
    EXPECT_EQ(m_enhance->GetVersionParFile(0).Pars.brightness, 0.0f);
    ASSERT_TRUE(Enhance(1, second));
    // Slot 0 matches slot 1, made with the 0.6 set, so slot 0 was enhanced with the instance's 0.6
    // set although its recorded set says 0.
    EXPECT_TRUE(SamePixels(m_enhance->GetVersionImage(0), m_enhance->GetVersionImage(1)));
}

TEST_F(EnhanceDriverTest, InteractiveRedEyeCorrectionOfAPaintedPortrait) {
    SKIP_WITHOUT("redeye/astronaut-oversize-pupils.png");
    m_enhance->SetExifFlash(1);  // the portrait carries no EXIF: the flash fired
    AV_EnhanceParFile set = QuickSet();
    set.Pars.RERmode = 1;
    AV_EnhanceParFile sent = DefaultParameterSet();
    // Starting red-eye correction fills slot 4 and its text before any region is corrected.
    ASSERT_TRUE(m_enhance->StartInteractiveRER(4, set, sent, m_t.title, m_t.detail, m_t.hint, m_t.location))
        << m_t.location.toStdString() << " " << m_t.detail.toStdString();
    EXPECT_FALSE(m_enhance->GetVersionText(4).isEmpty());
    EXPECT_FALSE(m_enhance->GetVersionText(4).contains("sec"));
    // A red-eye version's line has no timing part, and no separator after
    // its last item.
    EXPECT_FALSE(m_enhance->GetVersionText(4).endsWith(QStringLiteral(",")))
        << m_enhance->GetVersionText(4).toStdString();
    EXPECT_FALSE(m_enhance->GetVersionText(4).endsWith(QStringLiteral(" ")));
    EXPECT_EQ(m_enhance->GetVersionParFile(4).Pars.RERmode, 1);

    const AV_Image& version = m_enhance->GetVersionImage(4);
    // Reads the first byte of pixel (x, y), the red one in this RGB layout.
    const auto red = [&version](int x, int y) {
        return version.Data[size_t(y) * version.BytesPerLine + 3 * x];
    };
    // Sums the two sample points inside the 24 by 24 regions centred on (202, 102) and (247, 102).
    const int before = red(202, 101) + red(247, 103);
    for (int x : {202, 247}) {
        AV_ProcessOptions region;
        // Zeroing leaves every option not set below, such as undo, at 0.
        std::memset(&region, 0, sizeof region);
        region.RegionCenterX = x;
        region.RegionCenterY = 102;
        region.RegionWidth = 24;
        region.RegionHeight = 24;
        region.RedEyeStrength = set.Pars.rerstrength;
        region.RedEyeMode = set.Pars.RERmode;
        ASSERT_TRUE(
            m_enhance->DoInteractiveRER(4, region, set, m_t.title, m_t.detail, m_t.hint, m_t.location))
            << m_t.location.toStdString() << " " << m_t.detail.toStdString();
    }
    // The corrections must lower the red values at the samples; EndInteractiveRER then closes the
    // session on the same slot.
    EXPECT_LT(red(202, 101) + red(247, 103), before);
    ASSERT_TRUE(m_enhance->EndInteractiveRER(4, set, m_t.title, m_t.detail, m_t.hint, m_t.location))
        << m_t.location.toStdString() << " " << m_t.detail.toStdString();
}

// Runs without a photo: the version record's summary fields are set by hand, and only the text
// built from them is checked.
TEST_F(EnhanceDriverTest, ResultTextListsTheSummaryOfTheVersion) {
    AV_Image& version = m_enhance->GetVersionImage(5);
    version.IeApplied = 1;
    version.BrightnessCorrStrength = 0.123;
    version.ColorCorrStrength = 0.456;
    version.IsMonochrome = 1;
    version.SkinToneAdjApplied = 1;
    version.SkinToneAdjStrength = 0.5;
    // Values are printed with two decimals (0.123 as 0.12, 0.456 as 0.46); unset noise reduction
    // and adaptive flash give their "no" phrases, and with false there is no timing part.
    m_enhance->BuildResultText(5, false, 1);
    EXPECT_EQ(m_enhance->GetVersionText(5).toStdString(),
              "Global brightness/color corr.: 0.12 / 0.46, detected as monochrome, no noise red. applied, "
              "skin tone adj: 0.50, no adapt. flash");

    // Clears the record and sets it up again through goofymickeytweety so none of the first
    // summary's fields carry over.
    version = AV_Image();
    goofymickeytweety(&version, AV_RGB, AV_PixelInt);
    version.IsArtificial = 1;
    version.NrApplied = 1;
    version.NoiseStrength = 0.25;
    version.AdaptiveFlashApplied = 1;
    version.AdaptiveFlashStrength = 1.0;
    version.Seconds = 2.0;
    AV_Image& loaded = m_enhance->GetOriginalImage();
    loaded.Width = 1024;
    loaded.Height = 1024;
    // Slot 13 is expected to write slot 5's text. The loaded 1024 by 1024 image counts as one MPix
    // in the expected text, so 2 seconds give 0.50 MPix./sec and 2.000 sec/MPix.input.
    m_enhance->BuildResultText(13, true, 0);
    loaded.Width = loaded.Height = 0;
    EXPECT_EQ(m_enhance->GetVersionText(5).toStdString(),
              "detected as artificial, Noise strength: 0.25, no skin tone adj., adapt. flash: 1.00, "
              "2.000 sec (0.50 MPix./sec, 2.000 sec/MPix.input)");
    // With 0 as the last argument no results file is expected, unlike the calls that pass 1.
    EXPECT_FALSE(std::filesystem::exists(m_dir / "DetailedResults.xls"));
}

// A failed enhancement leaves the slot's version and set as they were.
TEST_F(EnhanceDriverTest, FailedEnhancementKeepsTheSlot) {
    SKIP_WITHOUT("photos/astronaut.png");
    ASSERT_TRUE(Enhance(3, QuickSet()));
    const AV_Image& version = m_enhance->GetVersionImage(3);
    const unsigned char* data = version.Data;
    // Keeps a copy of every byte of the slot, padding included, to compare after the failed calls.
    const std::vector<unsigned char> bytes(data, data + size_t(version.BytesPerLine) * version.Height);

    // An image marked as already enhanced is refused by the library.
    m_enhance->SetAlreadyEnhancedMarker(1);
    // Both paths must fail without touching the slot; the brightness and crop changes would show
    // if the slot's set were replaced.
    for (bool resize : {false, true}) {
        AV_EnhanceParFile set = QuickSet();
        set.Pars.brightness = 0.5f;
        set.ResizeOn = resize ? 1 : 0;
        set.CropBottom = 99;
        set.CropRight = 99;
        EXPECT_FALSE(Enhance(3, set));
        EXPECT_EQ(m_t.title, "Error enhancing the image");
        // The location names the driver method and the library step that refused the marked image.
        EXPECT_EQ(m_t.location, resize ? "CEnhance::EnhanceWithResize/ZoVedererProcessAndResizeImage"
                                       : "CEnhance::EnhanceNoResize/ZoVedererProcessImage");
        EXPECT_FALSE(m_t.detail.isEmpty());
        EXPECT_EQ(version.Data, data);
        EXPECT_EQ(0, std::memcmp(version.Data, bytes.data(), bytes.size()));
        EXPECT_EQ(m_enhance->GetVersionParFile(3).Pars.brightness, 0.0f);
    }

    // A refused red-eye start neither.
    AV_EnhanceParFile resizing = QuickSet();
    resizing.ResizeOn = 1;
    AV_EnhanceParFile sent = DefaultParameterSet();
    // Interactive red-eye with resizing on is refused before the library is called, with fixed
    // texts, and the slot keeps its set without resizing.
    EXPECT_FALSE(
        m_enhance->StartInteractiveRER(3, resizing, sent, m_t.title, m_t.detail, m_t.hint, m_t.location));
    EXPECT_EQ(m_t.title, "Error starting interactive RER");
    EXPECT_EQ(m_t.detail, "You cannot use interactive Redeye correction, when you are resizing image");
    EXPECT_EQ(m_t.hint, "Switch the resizing mode off before starting the interactive Redeye correction");
    EXPECT_EQ(version.Data, data);
    EXPECT_EQ(0, std::memcmp(version.Data, bytes.data(), bytes.size()));
    EXPECT_EQ(m_enhance->GetVersionParFile(3).ResizeOn, 0);
}

// ---------------------------------------------------------------------------
// Failures of the library and of the image files reach the texts.

struct FailureRow {
    const char* name;
    // False rows skip Init, so the call meets a driver without a library instance.
    bool initialised;  // the library instance exists
    std::function<bool(CEnhance&, Texts&, const std::string& dir)> call;
    const char* title;
    const char* location;
    // Whether the row expects a non-empty detail text; rows without an instance expect it empty.
    bool detailSet;
};

class EnhanceFailure : public viewer_testing::ViewerFilesTest,
                       public ::testing::WithParamInterface<FailureRow> {};

TEST_P(EnhanceFailure, ReachesItsTexts) {
    const FailureRow& row = GetParam();
    auto enhance = std::make_unique<CEnhance>();
    const AV_EnhanceParFile defaults = DefaultParameterSet();
    Texts t;
    // Init writes its results into locals here; only its success is checked.
    if (row.initialised) {
        QString version, message;
        unsigned kind = 0;
        AV_EnhancePars pars;
        ASSERT_TRUE(enhance->Init(version, pars, kind, message, t.title, t.detail, t.hint, t.location));
    }
    // Image records are set up even without an instance, as every row's call needs them.
    enhance->InitImageRecords(defaults);
    // Makes it visible whether the failing call replaced the title; the hint is checked only by
    // the red-eye row, in its own call.
    t.title = t.hint = "stale";
    EXPECT_FALSE(row.call(*enhance, t, m_dir.string()));
    EXPECT_EQ(t.title.toStdString(), row.title);
    EXPECT_EQ(t.location.toStdString(), row.location);
    EXPECT_EQ(!t.detail.isEmpty(), row.detailSet) << t.detail.toStdString();
    enhance->DeleteEnhancementObject();
    enhance->FreeAllImages();
}

// A plain function the capture-less lambdas of the table can call.
AV_EnhanceParFile Defaults() { return DefaultParameterSet(); }

// Each row names the failing call, whether an instance exists, the call itself, and the title and
// location it must leave.
const FailureRow kFailureRows[] = {
    {"SetParametersWithoutInstance", false,
     [](CEnhance& e, Texts& t, const std::string&) {
         AV_EnhanceParFile set = Defaults();
         return e.SetEnhanceParameters(set, t.title, t.detail, t.hint, t.location);
     },
     "Error loading enhancement parameters", "CEnhance::SetEnhanceParameters/ZoVedererSetPars", false},
    {"StatisticsWithoutInstance", false,
     [](CEnhance& e, Texts& t, const std::string&) {
         QString text;
         return e.GetProcessInfo(false, text, t.title, t.detail, t.hint, t.location);
     },
     "Error getting process info", "CEnhance::GetProcessInfo/ZoVedererGetStatistics", false},
    {"IccConversionWithoutInstance", false,
     [](CEnhance& e, Texts& t, const std::string&) {
         bool marked = false;
         QString info;
         return e.ApplyIccInputProfile(marked, info, t.title, t.detail, t.hint, t.location);
     },
     "Error applying ICC input profile", "CEnhance::ApplyIccInputProfile/ZoVedererSetPars", false},
    {"ConversionOfAnEmptyImage", true,
     [](CEnhance& e, Texts& t, const std::string&) {
         bool marked = false;
         QString info;
         return e.ApplyIccInputProfile(marked, info, t.title, t.detail, t.hint, t.location);
     },
     "Error applying ICC input profile", "CEnhance::ApplyIccInputProfile/ZoVedererProcessImage", true},
    {"EnhancingAnEmptyImage", true,
     [](CEnhance& e, Texts& t, const std::string&) {
         AV_EnhanceParFile sent = Defaults();
         return e.EnhanceNoResize(0, false, Defaults(), sent, t.title, t.detail, t.hint, t.location);
     },
     "Error enhancing the image", "CEnhance::EnhanceNoResize/ZoVedererProcessImage", true},
    {"MissingOutputProfileFile", true,
     [](CEnhance& e, Texts& t, const std::string& dir) {
         AV_EnhanceParFile set = Defaults();
         // Mode 2 with a path to a file that does not exist; the failure must be reported at
         // SetIccOutputProfile.
         set.OutputProfileMode = 2;
         const std::u16string path = Utf8ToWide(dir + "/absent.icc");
         std::copy(path.begin(), path.end(), set.OutputProfilePath);
         AV_EnhanceParFile sent = Defaults();
         return e.EnhanceNoResize(0, false, set, sent, t.title, t.detail, t.hint, t.location);
     },
     "Error enhancing the image", "CEnhance::EnhanceNoResize/SetIccOutputProfile", true},
    {"AnalysingAnEmptyImage", true,
     [](CEnhance& e, Texts& t, const std::string&) {
         AV_EnhanceParFile sent = Defaults();
         return e.StartInteractiveRER(0, Defaults(), sent, t.title, t.detail, t.hint, t.location);
     },
     "Error starting interactive RER", "CEnhance::StartInteractiveRER/ZoVedererAnalyzeImage", true},
    {"FinishingRedEyesWithoutAnalysis", true,
     [](CEnhance& e, Texts& t, const std::string&) {
         return e.EndInteractiveRER(0, Defaults(), t.title, t.detail, t.hint, t.location);
     },
     "Error terminating interactive RER", "CEnhance::EndInteractiveRER/ZoVedererFinalizeRERRegion", true},
    {"RedEyeStartWithoutRedEyeMode", true,
     [](CEnhance& e, Texts& t, const std::string&) {
         AV_EnhanceParFile set = Defaults();
         set.Pars.RERmode = 0;
         AV_EnhanceParFile sent = Defaults();
         // The row succeeds only if the start is refused and the hint is exactly this text; any
         // other hint counts as success and fails the test.
         return e.StartInteractiveRER(0, set, sent, t.title, t.detail, t.hint, t.location) ||
                t.hint !=
                    "Please use enhancement parameters with activated Redeye correction for interactive RER.";
     },
     "Error starting interactive RER", "CEnhance::StartInteractiveRER", false},
    {"ResizingToANegativeSize", true,
     [](CEnhance& e, Texts& t, const std::string&) {
         AV_EnhanceParFile set = Defaults();
         set.ResizeOn = 1;
         // A negative right edge gives a negative width, refused when the library allocates
         // memory.
         set.CropRight = -5;
         AV_EnhanceParFile sent = Defaults();
         return e.EnhanceWithResize(0, false, set, sent, t.title, t.detail, t.hint, t.location);
     },
     "Error enhancing the image", "CEnhance::EnhanceWithResize/ZoVedererAllocateMemory", true},
    {"ManualCorrectionOfAnEmptyPreview", true,
     [](CEnhance& e, Texts& t, const std::string&) {
         return e.EnhanceManCorr(Defaults(), t.title, t.detail, t.hint, t.location);
     },
     "Error during manual correction", "CEnhance::EnhanceManCorr/ZoVedererProcessImage", true},
    {"LoadingAMissingFile", true,
     [](CEnhance& e, Texts& t, const std::string& dir) {
         return e.LoadImage(Utf8ToWide(dir + "/absent.jpg").c_str(), 0, t.title, t.detail, t.hint,
                            t.location);
     },
     "Error opening the image", "CEnhance::LoadImage", true},
    {"SavingAnEmptyVersion", true,
     [](CEnhance& e, Texts& t, const std::string& dir) {
         return e.SaveImage(0, QString::fromStdString(dir + "/out.jpg"), t.title, t.detail, t.hint,
                            t.location);
     },
     "Error saving image", "CEnhance::SaveImage/SaveImageFile", true},
};

INSTANTIATE_TEST_SUITE_P(Rows, EnhanceFailure, ::testing::ValuesIn(kFailureRows),
                         [](const auto& info) { return std::string(info.param.name); });

// With true and no instance the call still succeeds, clears the text and leaves the title empty.
TEST(EnhanceDriver, StatisticsFailureIsQuietOnRequest) {
    CEnhance enhance;
    Texts t;
    QString text = "stale";
    EXPECT_TRUE(enhance.GetProcessInfo(true, text, t.title, t.detail, t.hint, t.location));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_TRUE(t.title.isEmpty());
}

TEST(EnhanceDriver, RegionOutsideTheVersionIsRefusedWithoutTexts) {
    CEnhance enhance;
    enhance.InitImageRecords(DefaultParameterSet());
    Texts t;
    AV_ProcessOptions region;
    std::memset(&region, 0, sizeof region);
    region.RegionCenterX = 0;
    region.RegionCenterY = 5;
    // The region lies outside an empty version and is refused before any library call, so no text
    // is set.
    EXPECT_FALSE(
        enhance.DoInteractiveRER(0, region, DefaultParameterSet(), t.title, t.detail, t.hint, t.location));
    EXPECT_TRUE(t.title.isEmpty());
    EXPECT_TRUE(t.location.isEmpty());
}

TEST(EnhanceDriver, OutputProfileAsInputGivesKeywordsForNonRgbData) {
    struct {
        int32_t colorOrder;
        const char* keyword;
    } rows[] = {{AV_CMYK, "Use default CMYK"}, {AV_Gray, "Use default Gray"}, {AV_Lab, "Use Lab"}};
    CEnhance enhance;
    AV_EnhanceParFile set = DefaultParameterSet();
    set.OutputProfileMode = 1;
    // Mode 1 takes the output profile from the image.
    for (const auto& row : rows) {
        viewer_testing::ImageRecordHolder image;
        image->ColorOrder = row.colorOrder;
        QString detail;
        ASSERT_TRUE(enhance.SetIccOutputProfile(*image, set, detail));
        ASSERT_EQ(image->Info.IccOutputProfileSize, 32);
        char block[32] = {};
        // Builds the expected block: the keyword followed by zeros up to 32 bytes.
        std::memcpy(block, row.keyword, std::strlen(row.keyword));
        EXPECT_EQ(0, std::memcmp(image->Info.IccOutputProfile, block, 32)) << row.keyword;
    }

    // RGB data takes its input profile, or none.
    viewer_testing::ImageRecordHolder rgb;
    const unsigned char profile[5] = {1, 2, 3, 4, 5};
    viewer::ImageFileContext context;
    // The five bytes stand as the image's input profile; mode 1 must copy them as the output
    // profile, and mode 0 must leave none.
    ASSERT_EQ(viewer::SetImageIccProfile(context, *rgb, true, profile, 5), 0);
    QString detail;
    ASSERT_TRUE(enhance.SetIccOutputProfile(*rgb, set, detail));
    ASSERT_EQ(rgb->Info.IccOutputProfileSize, 5);
    EXPECT_EQ(0, std::memcmp(rgb->Info.IccOutputProfile, profile, 5));
    set.OutputProfileMode = 0;
    ASSERT_TRUE(enhance.SetIccOutputProfile(*rgb, set, detail));
    EXPECT_EQ(rgb->Info.IccOutputProfileSize, 0);
}

TEST(EnhanceDriver, ProcessOptionsTakeTheCropOnlyWhenResizing) {
    CEnhance enhance;
    AV_EnhanceParFile set = DefaultParameterSet();
    set.Pars.rerstrength = 0.75f;
    set.ResizeMode = 3;
    set.CropTop = 1;
    set.CropLeft = 2;
    set.CropBottom = 3;
    set.CropRight = 4;
    set.ShadowCorrection = 0.25f;
    set.MonochromeMode = 1;
    set.MonochromeToneB = -0.2;
    set.MonochromeToneR = 0.15;
    // A 40 by 30 record without pixel data is all BuildProcessOptions needs here.
    viewer_testing::ImageRecordHolder image;
    image->Width = 40;
    image->Height = 30;

    AV_ProcessOptions options;
    // ResizeOn keeps its default of 0 here, so the set's resize mode and crop are ignored and the
    // crop covers the whole image.
    enhance.BuildProcessOptions(options, set, &*image);
    EXPECT_EQ(options.RedEyeStrength, 0.75f);
    EXPECT_EQ(options.ResizeMode, 0);
    EXPECT_EQ(options.CropTop, 0);
    EXPECT_EQ(options.CropLeft, 0);
    // Last row and column: 30 minus 1 and 40 minus 1.
    EXPECT_EQ(options.CropBottom, 29);
    EXPECT_EQ(options.CropRight, 39);
    EXPECT_EQ(options.ShadowCorrection, 0.25f);
    EXPECT_EQ(options.MonochromeMode, 1);
    // The set's tone values are carried over as float options.
    EXPECT_EQ(options.MonochromeToneB, -0.2f);
    EXPECT_EQ(options.MonochromeToneR, 0.15f);
    // Red-eye mode, undo and region are expected to add up to zero, the region options a plain
    // enhancement does not set.
    EXPECT_EQ(options.RedEyeMode + options.RedEyeUndo + options.RegionCenterX, 0);

    set.ResizeOn = 1;
    // With resizing on, the crop and resize mode come from the set, and no image is needed.
    enhance.BuildProcessOptions(options, set, nullptr);
    EXPECT_EQ(options.ResizeMode, 3);
    EXPECT_EQ(options.CropTop, 1);
    EXPECT_EQ(options.CropLeft, 2);
    EXPECT_EQ(options.CropBottom, 3);
    EXPECT_EQ(options.CropRight, 4);
    image->Width = image->Height = 0;
}

}  // namespace
