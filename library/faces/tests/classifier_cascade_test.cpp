// The warm-cast classifier cascade: stage thresholds (equal passes, below
// stops), the face check, the cascade flag, and a full run on real models.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysis/classifier_evaluation.h"
#include "faces/face_detection.h"
#include "faces/pcn_detector.h"
#include "pipeline/engine_image.h"

namespace {

// The done bit of a face search, which a library built without the face
// networks never sets.
uint32_t SearchedBit() { return CAE_PCNDetector::NetworksEmbedded() ? kDoneFacesSearched : 0u; }

// Scripted posteriors per classifier type, and the order of the calls.
struct Script {
    std::map<uint32_t, double> posterior;  // types not listed give 1.0
    std::vector<uint32_t> calls;
};
// Scripted is passed as a plain function with no context of its own, so it reaches the running
// test's script through this pointer, which SetUp sets and TearDown clears.
Script* gScript = nullptr;

// Records each classifier type in call order, then answers with the scripted posterior; the
// recorded order lets the tests check which stages ran and where the cascade stopped.
double Scripted(AE_ClassifierCascade&, const AE_Image&, uint32_t type) {
    gScript->calls.push_back(type);
    const auto it = gScript->posterior.find(type);
    return it == gScript->posterior.end() ? 1.0 : it->second;
}

class CascadeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gScript = &script;
        // Type 13 is the vote: its 0.75 is what RunClassifierCascade returns once every stage has
        // passed, so a result of 0.75 marks a run that reached the vote.
        script.posterior[13] = 0.75;
        image = std::make_unique<AE_Image>();
        image->colorOrder = AV_BGR;
        // The unique_ptr owns the detection object and record only points to it; fd is declared
        // before record, so record is destroyed first and never points to a freed object.
        fd.reset(CreateFaceDetection());
        record.faceDetection = fd.get();
    }
    void TearDown() override { gScript = nullptr; }
    // One face of the given score, faces already searched.
    void OneFace(double score, double meanRed) {
        // With the done bit set the cascade keeps these faces instead of searching again; the
        // face-check rows rely on this and expect the count to stay at 1.
        image->doneMask |= kDoneFacesSearched;
        image->faceCount = 1;
        image->faces[0].score = score;
        image->faceMeanColor[0] = meanRed;
        image->faceMeanColor[1] = 120.0;
        image->faceMeanColor[2] = 90.0;
    }
    bool Called(uint32_t type) const {
        for (uint32_t t : script.calls) {
            if (t == type) return true;
        }
        return false;
    }

    Script script;
    std::unique_ptr<AE_Image> image;
    std::unique_ptr<CAE_FaceDetection> fd;
    AE_ClassifierCascade record;
};

struct StageRow {
    const char* name;
    uint32_t type;
    double threshold;
};

void PrintTo(const StageRow& row, std::ostream* os) { *os << row.name; }

class CascadeStage : public CascadeTest, public ::testing::WithParamInterface<StageRow> {};

TEST_P(CascadeStage, PosteriorEqualToTheThresholdPasses) {
    const StageRow& row = GetParam();
    // All other types give 1.0, so only this stage is at its limit; a posterior equal to the
    // threshold must pass, and the run goes on to the vote's 0.75.
    script.posterior[row.type] = row.threshold;
    EXPECT_EQ(RunClassifierCascade(record, *image, Scripted), 0.75);
    EXPECT_EQ(image->analysis.cascadeFlag, 1);
    EXPECT_EQ(record.posteriors[row.type], row.threshold);
}

TEST_P(CascadeStage, PosteriorBelowTheThresholdStops) {
    const StageRow& row = GetParam();
    // The largest double below the threshold, so the test separates a strict comparison from an
    // inclusive one; this holds for the smallest threshold, 1e-22, as well.
    const double below = std::nextafter(row.threshold, 0.0);
    script.posterior[row.type] = below;
    // Preset to 1 so that reading 0 afterwards shows the rejection clears the flag.
    image->analysis.cascadeFlag = 1;
    EXPECT_EQ(RunClassifierCascade(record, *image, Scripted), 0.0);
    EXPECT_EQ(image->analysis.cascadeFlag, 0);
    EXPECT_EQ(record.posteriors[row.type], below);
    // Types 0 up to the stopping one, in order, and nothing after it.
    ASSERT_EQ(script.calls.size(), row.type + 1);
    for (uint32_t k = 0; k <= row.type; ++k) EXPECT_EQ(script.calls[k], k);
    // The stages after the stopping one never ran, so their posteriors keep the zeros the cascade
    // writes first (see ClearsThePosteriorsFirst).
    for (uint32_t k = row.type + 1; k < kCascadeStageCount; ++k) EXPECT_EQ(record.posteriors[k], 0.0);
    EXPECT_EQ(image->doneMask & kDoneFacesSearched, 0u) << "no face step after a rejection";
}

// One row per stage, with its threshold; type k is the k-th stage called.
INSTANTIATE_TEST_SUITE_P(Stages, CascadeStage,
                         ::testing::Values(StageRow{"Type0", 0, 0.006}, StageRow{"Type1", 1, 0.002},
                                           StageRow{"Type2", 2, 0.01}, StageRow{"Type3", 3, 0.0007},
                                           StageRow{"Type4", 4, 0.00002}, StageRow{"Type5", 5, 0.0003},
                                           StageRow{"Type6", 6, 0.0007}, StageRow{"Type7", 7, 0.000004},
                                           StageRow{"Type8", 8, 0.016}, StageRow{"Type9", 9, 0.03},
                                           StageRow{"Type10", 10, 1e-22}, StageRow{"Type11", 11, 0.04},
                                           StageRow{"Type12", 12, 0.047}),
                         [](const auto& info) { return std::string(info.param.name); });

// A negative posterior counts as a failed evaluation: the cascade stops at stage 3 after four
// calls (types 0 to 3) and returns 0.
TEST_F(CascadeTest, FailedStageEvaluationStops) {
    script.posterior[3] = -1.0;
    EXPECT_EQ(RunClassifierCascade(record, *image, Scripted), 0.0);
    EXPECT_EQ(script.calls.size(), 4u);
}

// A failed vote is passed through as the result, and the flag stays set because every stage before
// the vote passed.
TEST_F(CascadeTest, FailedVoteIsTheResult) {
    script.posterior[13] = -1.0;
    EXPECT_EQ(RunClassifierCascade(record, *image, Scripted), -1.0);
    EXPECT_EQ(image->analysis.cascadeFlag, 1);
}

// Without faces searched the cascade runs the face step; an image without
// faces goes on to the vote.
TEST_F(CascadeTest, ImageWithoutFacesGoesOnToTheVote) {
    // The face step runs because the done bit is unset, and it must clear these stale values.
    image->faceCount = 1;  // stale, cleared by the face step
    image->faces[0].score = 0.9;
    image->faceMeanColor[0] = 200.0;
    EXPECT_EQ(RunClassifierCascade(record, *image, Scripted), 0.75);
    // SearchedBit() is 0 for a library built without the networks, so this check holds in both
    // builds.
    EXPECT_EQ(image->doneMask & kDoneFacesSearched, SearchedBit());
    EXPECT_EQ(image->faceCount, 0u);
    // Type 14 is the skin check, which is asked only when faces are present.
    EXPECT_FALSE(Called(14));
    EXPECT_EQ(script.calls.back(), 13u);
    EXPECT_EQ(image->analysis.cascadeFlag, 1);
}

struct FaceRow {
    const char* name;
    double score;
    double meanRed;
    double skinPosterior;
    bool asksSkin;
    double result;
};

void PrintTo(const FaceRow& row, std::ostream* os) { *os << row.name; }

class CascadeFaceCheck : public CascadeTest, public ::testing::WithParamInterface<FaceRow> {};

TEST_P(CascadeFaceCheck, Decides) {
    const FaceRow& row = GetParam();
    OneFace(row.score, row.meanRed);
    script.posterior[14] = row.skinPosterior;
    EXPECT_EQ(RunClassifierCascade(record, *image, Scripted), row.result);
    EXPECT_EQ(Called(14), row.asksSkin);
    // The flag is set exactly when the cascade did not reject, so any non-zero result, including
    // the vote's 0.75, means a flag of 1.
    EXPECT_EQ(image->analysis.cascadeFlag, row.result != 0.0 ? 1 : 0);
    EXPECT_EQ(image->faceCount, 1u) << "faces already searched are kept";
}

// The rows show the limits: a face score of 0.3 asks for the skin check while 0.29 does not, a
// skin posterior of 0.2 passes while 0.1 or a failure rejects, and a mean red of -1 skips the
// check while 0 still asks.
INSTANTIATE_TEST_SUITE_P(Rows, CascadeFaceCheck,
                         ::testing::Values(FaceRow{"SkinRejects", 0.5, 150.0, 0.1, true, 0.0},
                                           FaceRow{"SkinAtThresholdPasses", 0.5, 150.0, 0.2, true, 0.75},
                                           FaceRow{"SkinFailureRejects", 0.5, 150.0, -1.0, true, 0.0},
                                           FaceRow{"ScoreAtLimitAsks", 0.3, 0.0, 0.1, true, 0.0},
                                           FaceRow{"WeakFaceSkipsTheCheck", 0.29, 150.0, 0.1, false, 0.75},
                                           FaceRow{"AbsentSkinMeansSkipTheCheck", 0.9, -1.0, 0.1, false,
                                                   0.75}),
                         [](const auto& info) { return std::string(info.param.name); });

// Face 0 scores 0.1, below the 0.3 limit, yet the check is asked and rejects, because one of the
// later faces scores 0.35.
TEST_F(CascadeTest, LargestFaceScoreDecides) {
    OneFace(0.1, 150.0);
    image->faceCount = 3;
    image->faces[1].score = 0.2;
    image->faces[2].score = 0.35;
    script.posterior[14] = 0.1;
    EXPECT_EQ(RunClassifierCascade(record, *image, Scripted), 0.0);
    EXPECT_TRUE(Called(14));
}

TEST_F(CascadeTest, ClearsThePosteriorsFirst) {
    // Filled with 0.5 beforehand; stage 0 stops at 0.001 (below 0.006), so zeros in every later
    // slot show they were cleared before the run.
    for (double& p : record.posteriors) p = 0.5;
    script.posterior[0] = 0.001;
    RunClassifierCascade(record, *image, Scripted);
    for (uint32_t k = 1; k < kCascadeStageCount; ++k) EXPECT_EQ(record.posteriors[k], 0.0);
}

// The real models on two sets of statistics: a probability in [0, 1], with
// the cascade flag set exactly when the cascade reached its vote.
TEST(ClassifyImageCascade, RunsOnTheTrainedModels) {
    std::unique_ptr<CAE_FaceDetection> fd(CreateFaceDetection());
    for (bool warm : {false, true}) {
        auto image = std::make_unique<AE_Image>();
        // The first pass keeps the statistics that ResetAttributes leaves; the second sets the
        // means and sigmas below to give the models a different input.
        image->ResetAttributes();
        image->colorOrder = AV_RGB;
        if (warm) {
            AE_AnalysisResults& a = image->analysis;
            const float bgr[3] = {45.0f, 84.0f, 136.0f}, sig[3] = {37.0f, 49.0f, 58.0f};
            for (int c = 0; c < 3; ++c) a.bgrmeans[c] = bgr[c], a.bgrsigmas[c] = sig[c];
            a.xyzmeans[0] = -44.0f, a.xyzmeans[1] = -64.0f, a.xyzsigmas[0] = 23.0f, a.xyzsigmas[1] = 32.0f;
        }
        const double p = ClassifyImageCascade(fd.get(), *image);
        EXPECT_GE(p, 0.0);
        EXPECT_LE(p, 1.0);
        // A cleared flag means a stage rejected the image, and in that case the probability must
        // be exactly 0.
        if (image->analysis.cascadeFlag == 0) {
            EXPECT_EQ(p, 0.0);
        }
    }
}

}  // namespace
