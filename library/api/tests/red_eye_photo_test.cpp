// Automatic red-eye removal on the shared portraits with red pupils painted
// on their eyes: the flash and mode rules, the pupils neutralised at the
// default strength, the face check's size rule on pupils wider than the eye,
// the results reported, nothing changed away from the eyes, nothing on the
// clean photo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "handle_fixture.h"
#include "imageio/tests/image_fixtures.h"
#include "zarada_64.h"

namespace {

struct Eye {
    double x = 0, y = 0, radius = 0;
};

// Shared photos, by their paths under testdata/: the clean portrait; it with
// red discs wider than its narrow eyes' opening; it enlarged twice with
// flash-red pupils inside the eyes, whose centres and radius are known.
constexpr const char* kClean = "photos/astronaut.png";
constexpr const char* kOversizePupils = "redeye/astronaut-oversize-pupils.png";
constexpr const char* kFlashPortrait = "photos/portrait-redeye.png";
const std::vector<Eye> kFlashPupils = {{407.5, 202.5, 4.2}, {495.5, 206.1, 4.2}};

class RedEyePhotoTest : public HandleTest {
  protected:
    // The photo (its path under testdata/) decoded into r with the EXIF
    // flash value `flash`; false when the shared data is absent.
    bool Load(fixtures::Record& r, const char* file, int16_t flash) {
        const fixtures::Bytes bytes = fixtures::ReadFileBytes(fixtures::SharedDir() + "/testdata/" + file);
        if (bytes.empty()) return false;
        EXPECT_EQ(mickeyplutodagobert(&r.img, bytes.data(), int32_t(bytes.size())), 0);
        r.img.Info.Flash = flash;
        return r.img.Data != nullptr;
    }
    void EyeStrength(float strength) {
        AV_EnhancePars p = Current();
        p.eyestrength = strength;
        ASSERT_EQ(gundelclarabelladaisy(handle, &p), 0);
    }
    void Mode(int32_t mode, float strength) {
        AV_EnhancePars p = Current();
        p.RERmode = mode;
        p.rerstrength = strength;
        ASSERT_EQ(gundelclarabelladaisy(handle, &p), 0);
    }
    std::vector<uint8_t> Process(const char* file, int16_t flash, int32_t mode, float strength,
                                 AV_Image* out) {
        Mode(mode, strength);
        fixtures::Record r(file);
        if (!Load(r, file, flash)) return {};
        EXPECT_EQ(mickeydanielcarl(handle, &r.img), 0);
        if (out != nullptr) {
            out->RerApplied = r.img.RerApplied;
            out->RedEyeCount = r.img.RedEyeCount;
            out->RedEyeProcessedCount = r.img.RedEyeProcessedCount;
            for (int k = 0; k < AV_MAX_REDEYES; ++k) out->RedEyes[k] = r.img.RedEyes[k];
        }
        width_ = r.img.Width;
        return std::vector<uint8_t>(r.img.Data, r.img.Data + size_t(r.img.BytesPerLine) * r.img.Height);
    }
    // The two painted pupils: where the photos differ, split left and right.
    std::vector<Eye> PaintedPupils() {
        fixtures::Record clean(kClean), red(kOversizePupils);
        if (!Load(clean, kClean, 1) || !Load(red, kOversizePupils, 1)) return {};
        std::vector<std::pair<int, int>> diff;
        for (int y = 0; y < red.img.Height; ++y)
            for (int x = 0; x < red.img.Width; ++x)
                for (int k = 0; k < 3; ++k)
                    if (clean.Line(y)[3 * x + k] != red.Line(y)[3 * x + k]) {
                        diff.emplace_back(x, y);
                        break;
                    }
        if (diff.empty()) return {};
        double meanX = 0;
        for (const auto& p : diff) meanX += p.first;
        meanX /= double(diff.size());
        std::vector<Eye> eyes(2);
        std::vector<int> n(2, 0);
        for (const auto& p : diff) {
            const int k = p.first < meanX ? 0 : 1;
            eyes[k].x += p.first, eyes[k].y += p.second, ++n[k];
        }
        for (int k = 0; k < 2; ++k) {
            eyes[k].x /= n[k], eyes[k].y /= n[k];
            eyes[k].radius = std::sqrt(n[k] / 3.14159265);
        }
        return eyes;
    }
    // Mean R - (G + B) / 2 over the pupil discs.
    double PupilRedness(const std::vector<uint8_t>& px, const std::vector<Eye>& eyes) const {
        double sum = 0;
        int n = 0;
        for (const Eye& e : eyes)
            for (int y = int(e.y - e.radius); y <= int(e.y + e.radius); ++y)
                for (int x = int(e.x - e.radius); x <= int(e.x + e.radius); ++x) {
                    if (std::hypot(x - e.x, y - e.y) > e.radius * 0.7) continue;
                    const uint8_t* p = &px[(size_t(y) * width_ + x) * 3];
                    sum += p[0] - (p[1] + p[2]) / 2.0, ++n;
                }
        return n > 0 ? sum / n : 0.0;
    }
    int width_ = 0;
};

#define SKIP_WITHOUT_PHOTOS(eyes) \
    if ((eyes).empty()) GTEST_SKIP() << "shared test data not found under '" << fixtures::SharedDir() << "'"

// The painted pupils (about 9 px across) are wider than the opening of the
// portrait's narrow eyes (about 7 px between the lids, as the landmark
// network measures it): their eye windows are 3.3 eye heights, which the
// face check's size rule accepts only below an eye strength of about 0.35.
constexpr float kPaintedPupilEyeStrength = 0.3f;

TEST_F(RedEyePhotoTest, FlashFiredNeutralisesBothPupilsAndNothingElse) {
    const std::vector<Eye> eyes = PaintedPupils();
    SKIP_WITHOUT_PHOTOS(eyes);
    EyeStrength(kPaintedPupilEyeStrength);
    auto result = std::make_unique<AV_Image>();
    const std::vector<uint8_t> plain = Process(kOversizePupils, 1, 0, 0.5f, nullptr);
    const std::vector<uint8_t> fixed = Process(kOversizePupils, 1, 1, 0.5f, result.get());
    ASSERT_EQ(plain.size(), fixed.size());
    // The correction's smoothing leaves a little red at the rims of these
    // small pupils; the centres land on the mean of green and blue.
    const double before = PupilRedness(plain, eyes);
    EXPECT_GT(before, 60.0);
    EXPECT_LT(PupilRedness(fixed, eyes), std::min(30.0, 0.4 * before));
    EXPECT_EQ(result->RerApplied, 1);
    EXPECT_EQ(result->RedEyeProcessedCount, 2u);
    for (const Eye& e : eyes) {
        bool reported = false;
        for (uint32_t k = 0; k < result->RedEyeCount; ++k) {
            const AV_RedEyeResult& r = result->RedEyes[k];
            reported |= r.Processed == 1 && std::hypot(r.CenterX - e.x, r.CenterY - e.y) <= e.radius;
        }
        EXPECT_TRUE(reported) << "eye at " << e.x << "," << e.y;
    }
    const int height = int(plain.size() / 3 / size_t(width_));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width_; ++x) {
            bool near = false;
            for (const Eye& e : eyes) near |= std::hypot(x - e.x, y - e.y) <= 2.0 * e.radius;
            if (near) continue;
            const size_t i = (size_t(y) * width_ + x) * 3;
            ASSERT_TRUE(plain[i] == fixed[i] && plain[i + 1] == fixed[i + 1] && plain[i + 2] == fixed[i + 2])
                << "changed far from the eyes at " << x << "," << y;
        }
}

TEST_F(RedEyePhotoTest, FlashNotFiredCorrectsOnlyWithModeTwoAtFullStrength) {
    const std::vector<Eye> eyes = PaintedPupils();
    SKIP_WITHOUT_PHOTOS(eyes);
    EyeStrength(kPaintedPupilEyeStrength);
    auto result = std::make_unique<AV_Image>();
    const std::vector<uint8_t> noFlash = Process(kOversizePupils, 16, 1, 0.5f, result.get());
    EXPECT_EQ(result->RerApplied, 0);
    EXPECT_GT(PupilRedness(noFlash, eyes), 60.0);
    const std::vector<uint8_t> forced = Process(kOversizePupils, 16, 2, 1.0f, result.get());
    EXPECT_EQ(result->RerApplied, 1);
    EXPECT_EQ(result->RedEyeProcessedCount, 2u);
    EXPECT_LT(PupilRedness(forced, eyes), 30.0);
}

// Flash-red pupils inside the eye opening, as a flash makes them: the
// default eye strength corrects both, reports them where they are and
// changes nothing away from the eyes.
TEST_F(RedEyePhotoTest, DefaultStrengthCorrectsFlashRedPupilsInsideTheEyes) {
    auto result = std::make_unique<AV_Image>();
    const std::vector<uint8_t> plain = Process(kFlashPortrait, 1, 0, 0.5f, nullptr);
    if (plain.empty())
        GTEST_SKIP() << "shared photo " << kFlashPortrait << " not found under '" << fixtures::SharedDir()
                     << "'";
    const std::vector<uint8_t> fixed = Process(kFlashPortrait, 1, 1, 0.5f, result.get());
    ASSERT_EQ(plain.size(), fixed.size());
    const double before = PupilRedness(plain, kFlashPupils);
    EXPECT_GT(before, 60.0);
    EXPECT_LT(PupilRedness(fixed, kFlashPupils), std::min(30.0, 0.4 * before));
    EXPECT_EQ(result->RerApplied, 1);
    EXPECT_EQ(result->RedEyeProcessedCount, 2u);
    for (const Eye& e : kFlashPupils) {
        bool reported = false;
        for (uint32_t k = 0; k < result->RedEyeCount; ++k) {
            const AV_RedEyeResult& r = result->RedEyes[k];
            reported |= r.Processed == 1 && std::hypot(r.CenterX - e.x, r.CenterY - e.y) <= 2.0 * e.radius;
        }
        EXPECT_TRUE(reported) << "eye at " << e.x << "," << e.y;
    }
    const int height = int(plain.size() / 3 / size_t(width_));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width_; ++x) {
            bool near = false;
            for (const Eye& e : kFlashPupils) near |= std::hypot(x - e.x, y - e.y) <= 3.0 * e.radius;
            if (near) continue;
            const size_t i = (size_t(y) * width_ + x) * 3;
            ASSERT_TRUE(plain[i] == fixed[i] && plain[i + 1] == fixed[i + 1] && plain[i + 2] == fixed[i + 2])
                << "changed far from the eyes at " << x << "," << y;
        }
}

// At the default eye strength the face check measures each candidate against
// the eyes the landmark network found: the over-large painted pupils sit on
// the eyes but fail the size rule.
TEST_F(RedEyePhotoTest, DefaultEyeStrengthRejectsPupilsWiderThanTheEye) {
    const std::vector<Eye> eyes = PaintedPupils();
    SKIP_WITHOUT_PHOTOS(eyes);
    auto result = std::make_unique<AV_Image>();
    const std::vector<uint8_t> checked = Process(kOversizePupils, 1, 1, 0.5f, result.get());
    EXPECT_EQ(result->RedEyeProcessedCount, 0u);
    EXPECT_GT(PupilRedness(checked, eyes), 60.0);
    for (const Eye& e : eyes) {
        bool found = false;
        for (uint32_t k = 0; k < result->RedEyeCount; ++k)
            found |=
                std::hypot(result->RedEyes[k].CenterX - e.x, result->RedEyes[k].CenterY - e.y) <= e.radius;
        EXPECT_TRUE(found) << "eye at " << e.x << "," << e.y;
    }
}

struct LidRow {
    const char* name;
    float eyeStrength;
};

class RedSpotsOnTheLids : public RedEyePhotoTest, public ::testing::WithParamInterface<LidRow> {};

// Flash-red discs with a catch-light painted on the upper lids, 11 px above
// the pupils of the clean portrait: they lie outside the eyes the landmark
// network finds, so the face check rejects them at any eye strength.
TEST_P(RedSpotsOnTheLids, StayUncorrected) {
    const std::vector<Eye> pupils = PaintedPupils();
    SKIP_WITHOUT_PHOTOS(pupils);
    EyeStrength(GetParam().eyeStrength);
    Mode(1, 0.5f);
    fixtures::Record r(kClean);
    ASSERT_TRUE(Load(r, kClean, 1));
    std::vector<Eye> spots = pupils;
    for (Eye& e : spots) {
        e.y -= 11.0;
        for (int y = int(e.y - e.radius) - 1; y <= int(e.y + e.radius) + 1; ++y)
            for (int x = int(e.x - e.radius) - 1; x <= int(e.x + e.radius) + 1; ++x) {
                const double d = std::hypot(x - e.x, y - e.y);
                if (d > e.radius) continue;
                uint8_t* p = r.img.Data + size_t(y) * size_t(r.img.BytesPerLine) + size_t(3 * x);
                const bool glint = std::hypot(x - (e.x + 1.5), y - (e.y - 1.5)) <= 1.0;
                p[0] = glint ? 250 : 190, p[1] = glint ? 240 : 30, p[2] = glint ? 240 : 35;
            }
    }
    width_ = r.img.Width;
    const std::vector<uint8_t> before(r.img.Data, r.img.Data + size_t(r.img.BytesPerLine) * r.img.Height);
    ASSERT_EQ(mickeydanielcarl(handle, &r.img), 0);
    const std::vector<uint8_t> after(r.img.Data, r.img.Data + size_t(r.img.BytesPerLine) * r.img.Height);
    EXPECT_GT(PupilRedness(before, spots), 100.0);
    EXPECT_EQ(r.img.RedEyeProcessedCount, 0u);
    EXPECT_GT(PupilRedness(after, spots), 100.0);
}

INSTANTIATE_TEST_SUITE_P(RedEyePhoto, RedSpotsOnTheLids,
                         ::testing::Values(LidRow{"DefaultEyeStrength", 0.5f},
                                           LidRow{"PaintedPupilEyeStrength", kPaintedPupilEyeStrength},
                                           LidRow{"LowestEyeStrength", 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RedEyePhotoTest, CleanPortraitGetsNoCorrection) {
    const std::vector<Eye> eyes = PaintedPupils();
    SKIP_WITHOUT_PHOTOS(eyes);
    auto result = std::make_unique<AV_Image>();
    const std::vector<uint8_t> plain = Process(kClean, 1, 0, 0.5f, nullptr);
    const std::vector<uint8_t> checked = Process(kClean, 1, 1, 0.5f, result.get());
    EXPECT_EQ(result->RedEyeProcessedCount, 0u);
    EXPECT_EQ(checked, plain);
}

}  // namespace
