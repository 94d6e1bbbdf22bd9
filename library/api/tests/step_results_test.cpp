// What the correction steps did reaches the results of both records in
// every processing sequence: steps that run on the source before the resize
// and steps that run on a separate destination after it (sequence 2) report
// alike, the destination works with the options and faces of the source,
// and nothing is left over from the image processed before.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "faces/pcn_detector.h"
#include "handle_fixture.h"
#include "imageio/tests/image_fixtures.h"
#include "picture_fixture.h"
#include "zarada_64.h"

namespace {

// A dark, warm-cast scene with texture and a little noise: every automatic
// correction finds something to do.
void FillDarkScene(Picture& p) {
    std::mt19937 rng(5);
    std::normal_distribution<double> noise(0.0, 4.0);
    const int w = p.img.Width, h = p.img.Height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double base = 20.0 + 45.0 * x / w + 20.0 * y / h + ((x / 6 + y / 6) % 2) * 14.0;
            const double rgb[3] = {base * 1.35, base, base * 0.65 + 8.0};
            for (int c = 0; c < 3; ++c) {
                const double v = rgb[c] + noise(rng);
                p.At(x, y)[c] = uint8_t(v < 0.0 ? 0.0 : (v > 255.0 ? 255.0 : v));
            }
        }
}

// The shared photo's pixels (`file` under testdata/) copied into p (which must have its size), the
// samples scaled by `gain`; false when the shared data or the face networks
// are absent.
bool FillFromPhoto(Picture& p, const char* file, double gain) {
    if (!CAE_PCNDetector::NetworksEmbedded()) return false;
    const fixtures::Bytes bytes = fixtures::ReadFileBytes(fixtures::SharedDir() + "/testdata/" + file);
    if (bytes.empty()) return false;
    fixtures::Record r(file);
    if (mickeyplutodagobert(&r.img, bytes.data(), int32_t(bytes.size())) != 0) return false;
    if (r.img.Width != p.img.Width || r.img.Height != p.img.Height || r.img.ColorOrder != AV_RGB)
        return false;
    for (int y = 0; y < r.img.Height; ++y)
        for (int x = 0; x < 3 * r.img.Width; ++x) p.At(0, y)[x] = uint8_t(r.Line(y)[x] * gain + 0.5);
    return true;
}

std::vector<unsigned char> SharedProfile(const char* name) {
    std::ifstream f(fixtures::SharedDir() + "/testdata/icc/" + name, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// The automatic corrections without the face-dependent ones (whose face
// search would only slow the scene rows down).
void NoFaceSearch(AV_EnhancePars& p) {
    p.RERmode = 0;
    p.FDmode = 0;
    p.AFFmode = 0;
    p.skintoneadjfac = 0.0f;
}

// What a check sees of one call.
struct Outcome {
    const AV_Image& record;  // the source or the destination record
    const Picture& output;   // the record holding the processed pixels
    bool resized;            // the destination is a separate, half-size record
    double meanBefore;       // mean sample of the source before the call
};

double MeanSample(const Picture& p) {
    double sum = 0.0;
    for (uint8_t v : p.pixels) sum += v;
    return sum / double(p.pixels.size());
}

using Check = std::function<testing::AssertionResult(const Outcome&)>;

template <class Field>
Check FlagSet(Field AV_Image::*flag) {
    return [flag](const Outcome& o) {
        if (o.record.*flag == 1) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "flag " << o.record.*flag;
    };
}

// A library built without the face networks searches no faces and says so.
Check FacesSearched() {
    return [](const Outcome& o) {
        const int16_t want = CAE_PCNDetector::NetworksEmbedded() ? 1 : 0;
        if (o.record.FdApplied == want) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "flag " << o.record.FdApplied << ", expected " << want;
    };
}

Check Positive(double AV_Image::*strength) {
    return [strength](const Outcome& o) {
        if (o.record.*strength > 0.0) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "strength " << o.record.*strength;
    };
}

Check NonZero(double AV_Image::*strength) {
    return [strength](const Outcome& o) {
        if (o.record.*strength != 0.0) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "strength 0";
    };
}

struct StepRow {
    const char* name;
    int width, height;
    const char* photo;  // shared photo (under testdata/) instead of the dark scene, or null
    double gain;        // of the photo's samples
    std::function<void(AV_EnhancePars&)> pars;
    std::function<void(AV_ProcessOptions&)> options;  // null: the defaults
    Check check;
    const char* outputProfile = nullptr;  // shared ICC profile given as the output profile
};

struct StepCase {
    StepRow row;
    int32_t sequence;
    bool separate;
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.row.name; }

class StepResults : public HandleTest, public testing::WithParamInterface<StepCase> {};

TEST_P(StepResults, ReachBothRecords) {
    const StepCase& c = GetParam();
    const StepRow& row = c.row;
    Picture s(row.width, row.height), d(row.width / 2, row.height / 2);
    if (row.photo == nullptr) {
        FillDarkScene(s);
    } else if (!FillFromPhoto(s, row.photo, row.gain)) {
        GTEST_SKIP() << "shared photo " << row.photo << " or the face networks not available";
    }
    // The photos are taken as flash photos (the red-eye removal asks for it).
    if (row.photo != nullptr) s.img.Info.Flash = 1;
    std::vector<unsigned char> profile;
    AV_EnhancePars p = Current();
    p.ProcessingSequence = c.sequence;
    row.pars(p);
    ASSERT_EQ(gundelclarabelladaisy(handle, &p), 0);
    AV_ProcessOptions o;
    tweetymickeygoofy(&o);
    o.CropBottom = s.img.Height - 1;
    o.CropRight = s.img.Width - 1;
    if (row.options) row.options(o);
    if (row.outputProfile != nullptr) {
        profile = SharedProfile(row.outputProfile);
        if (profile.empty()) GTEST_SKIP() << "shared ICC profile " << row.outputProfile << " not found";
        s.img.Info.IccOutputProfile = profile.data();
        s.img.Info.IccOutputProfileSize = int32_t(profile.size());
    }
    const double meanBefore = MeanSample(s);
    Picture& out = c.separate ? d : s;
    ASSERT_EQ(roadrunnermickeygoofy(handle, &s.img, &out.img, &o), 0);
    s.img.Info.IccOutputProfile = nullptr;
    EXPECT_TRUE(row.check(Outcome{s.img, out, c.separate, meanBefore})) << "source record";
    EXPECT_TRUE(row.check(Outcome{out.img, out, c.separate, meanBefore})) << "destination record";
}

const StepRow kStepRows[] = {
    {"IeApplied", 256, 192, nullptr, 1.0, NoFaceSearch, nullptr, FlagSet(&AV_Image::IeApplied)},
    {"BrightnessCorrStrength", 256, 192, nullptr, 1.0, NoFaceSearch, nullptr,
     Positive(&AV_Image::BrightnessCorrStrength)},
    {"ColorCorrStrength", 256, 192, nullptr, 1.0, NoFaceSearch, nullptr,
     Positive(&AV_Image::ColorCorrStrength)},
    {"ContrastCorrStrength", 256, 192, nullptr, 1.0, NoFaceSearch, nullptr,
     NonZero(&AV_Image::ContrastCorrStrength)},
    {"NrApplied", 256, 192, nullptr, 1.0,
     [](AV_EnhancePars& p) {
         NeutralPars(p);
         p.NoiseRedMode = 2;
         p.nrstrength = 1.0f;
     },
     nullptr, FlagSet(&AV_Image::NrApplied)},
    // Local sharpening leaves images below 480 pixels a side alone unless
    // they were resized.
    {"LocalShpApplied", 480, 480, nullptr, 1.0,
     [](AV_EnhancePars& p) {
         NoFaceSearch(p);
         p.SHPmode = 1;
         p.shplocalstrength = 1.0f;
     },
     nullptr, FlagSet(&AV_Image::LocalShpApplied)},
    {"GlobalShpApplied", 256, 192, nullptr, 1.0,
     [](AV_EnhancePars& p) {
         NeutralPars(p);
         p.shpglobalstrength = 0.5f;
     },
     nullptr, FlagSet(&AV_Image::GlobalShpApplied)},
    {"GaApplied", 256, 192, nullptr, 1.0,
     [](AV_EnhancePars& p) {
         NeutralPars(p);
         p.GAmode = 1;
     },
     nullptr, FlagSet(&AV_Image::GaApplied)},
    {"FdApplied", 96, 64, nullptr, 1.0,
     [](AV_EnhancePars& p) {
         NeutralPars(p);
         p.FDmode = 1;
     },
     nullptr, FacesSearched()},
    {"ResizeApplied", 256, 192, nullptr, 1.0, NeutralPars, nullptr,
     [](const Outcome& o) {
         if (o.record.ResizeApplied == (o.resized ? 1 : 0)) return testing::AssertionSuccess();
         return testing::AssertionFailure() << "flag " << o.record.ResizeApplied;
     }},
    {"IccOutputApplied", 256, 192, nullptr, 1.0, NeutralPars, nullptr, FlagSet(&AV_Image::IccOutputApplied),
     "SwappedRedAndGreen.icc"},
    // The option lifts the shadows of the dark scene well above its mean.
    {"ShadowCorrection", 256, 192, nullptr, 1.0, NeutralPars,
     [](AV_ProcessOptions& o) { o.ShadowCorrection = 0.8f; },
     [](const Outcome& o) {
         const double mean = MeanSample(o.output);
         if (mean > o.meanBefore + 10.0) return testing::AssertionSuccess();
         return testing::AssertionFailure() << "mean " << mean << " from " << o.meanBefore;
     }},
    {"MonochromeMode", 256, 192, nullptr, 1.0, NeutralPars,
     [](AV_ProcessOptions& o) { o.MonochromeMode = 1; },
     [](const Outcome& o) {
         size_t coloured = 0;
         for (size_t i = 0; i < o.output.pixels.size(); i += 3)
             if (o.output.pixels[i] != o.output.pixels[i + 1] ||
                 o.output.pixels[i + 1] != o.output.pixels[i + 2])
                 ++coloured;
         if (coloured == 0) return testing::AssertionSuccess();
         return testing::AssertionFailure() << coloured << " coloured pixels";
     }},
    // The portrait darkened to less than half: its face is dark enough to be
    // brightened, the image not so dark that the analysis leaves it alone.
    {"AdaptiveFlashApplied", 512, 512, "photos/astronaut.png", 0.45,
     [](AV_EnhancePars& p) {
         p.AFFmode = 1;
         p.addflashfac = 1.0f;
     },
     nullptr,
     [](const Outcome& o) {
         testing::AssertionResult flag = FlagSet(&AV_Image::AdaptiveFlashApplied)(o);
         if (!flag) return flag;
         return Positive(&AV_Image::AdaptiveFlashStrength)(o);
     }},
    {"RerApplied", 512, 512, "redeye/astronaut-oversize-pupils.png", 1.0,
     [](AV_EnhancePars& p) {
         NeutralPars(p);
         p.RERmode = 1;
     },
     nullptr, FlagSet(&AV_Image::RerApplied)},
};

std::vector<StepCase> StepCases() {
    std::vector<StepCase> cases;
    for (const StepRow& row : kStepRows)
        for (int32_t sequence : {0, 2})
            for (bool separate : {false, true}) cases.push_back(StepCase{row, sequence, separate});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Sequences, StepResults, testing::ValuesIn(StepCases()),
                         [](const testing::TestParamInfo<StepCase>& info) {
                             return std::string(info.param.row.name) + "_Sequence" +
                                    std::to_string(info.param.sequence) +
                                    (info.param.separate ? "_HalfSizeDestination" : "_InPlace");
                         });

// ---------------------------------------------------------------------------
// Results of the image before.

struct LeftoverRow {
    const char* name;
    double gain;  // of the portrait's samples
    std::function<void(AV_EnhancePars&)> pars;
    int16_t AV_Image::*flag;
    double AV_Image::*strength;
};

void PrintTo(const LeftoverRow& row, std::ostream* os) { *os << row.name; }

class LeftoverResults : public HandleTest, public testing::WithParamInterface<LeftoverRow> {};

// A portrait that gets a face-dependent correction, then a scene without
// faces on the same instance: the second call reports neither the flag nor
// the strength of the first.
TEST_P(LeftoverResults, SceneAfterAPortraitReportsNoneOfIt) {
    const LeftoverRow& row = GetParam();
    AV_EnhancePars p = Current();
    row.pars(p);
    ASSERT_EQ(gundelclarabelladaisy(handle, &p), 0);
    Picture portrait(512, 512);
    if (!FillFromPhoto(portrait, "photos/astronaut.png", row.gain))
        GTEST_SKIP() << "shared photo astronaut.png or the face networks not available";
    ASSERT_EQ(mickeydanielcarl(handle, &portrait.img), 0);
    ASSERT_EQ(portrait.img.*row.flag, 1);
    ASSERT_GT(portrait.img.*row.strength, 0.0);

    Picture scene(96, 64);
    FillDarkScene(scene);
    ASSERT_EQ(mickeydanielcarl(handle, &scene.img), 0);
    EXPECT_EQ(scene.img.FaceCount, 0u);
    EXPECT_EQ(scene.img.*row.flag, 0);
    EXPECT_EQ(scene.img.*row.strength, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Exports, LeftoverResults,
                         testing::Values(LeftoverRow{"AdaptiveFlash", 0.45,
                                                     [](AV_EnhancePars& p) {
                                                         p.AFFmode = 1;
                                                         p.addflashfac = 1.0f;
                                                     },
                                                     &AV_Image::AdaptiveFlashApplied,
                                                     &AV_Image::AdaptiveFlashStrength}),
                         [](const testing::TestParamInfo<LeftoverRow>& info) { return info.param.name; });

}  // namespace
