// Fits the inverse covariances of the trained warm-cast and noise models
// from a corpus of real photos and writes them as the C++ source the
// library compiles; prints held-out discrimination figures of the models
// the library holds now (compiled) beside those of the new fit.
//
// Features come from the library's own analysis: the monochrome pre-step,
// the analysis maps with their statistics, gate and cascade, the noise
// statistics. Class 0 is the photo as shipped, class 1 a synthetic copy:
// a warm cast of random strength for the classifier types, sensor-like
// noise of random strength for the noise types. Every fourth picture is
// held out of the fit and only measured.
//
// Means, determinants and priors stay those of the compiled models, and
// classifier type 0 keeps its trained inverse; only the shapes of the other
// twenty models come from the data.
//
// Usage: model_fit [--output FILE] [--shared DIR] [--max-side N] [--verbose] CORPUS_DIR...
#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "analysis/analysis_maps.h"
#include "analysis/classifier_evaluation.h"
#include "analysis/classifier_models.h"
#include "analysis/noise_estimation.h"
#include "analysis/noise_reduction.h"
#include "analysis/pre_step.h"
#include "corpus.h"
#include "faces/face_colour_statistics.h"
#include "faces/face_detection.h"
#include "gauss_fit.h"
#include "pipeline/engine_image.h"
#include "synthetic.h"

namespace {

constexpr uint32_t kTypes = kClassifierTypeCount;
constexpr uint32_t kNoiseTypes[] = {5, 6, 7, 9, 10, 11};
constexpr size_t kNoiseCount = sizeof kNoiseTypes / sizeof kNoiseTypes[0];
constexpr double kStageThresholds[kCascadeStageCount] = {0.006, 0.002, 0.01, 0.0007, 0.00002, 0.0003, 0.0007,
                                                         4e-6,  0.016, 0.03, 1e-22,  0.04,    0.047};
constexpr double kSkinThreshold = 0.2;
constexpr double kVoteThreshold = 0.5;  // a cascade result above this counts as a detected cast

// One analysed image: what the fit and the figures need of it.
struct Analysed {
    AE_AnalysisResults analysis;
    bool artificial = false;
    int16_t monochrome = 0;
    double compiledCast = 0.0;  // the library's warm-cast probability, 0 when the gate fails
    std::vector<double> noise[kNoiseCount];
    double compiledNoise = 0.0;  // the library's noise probability
    double artificialScore = 0.0;
    double monochromeIndex = 0.0;
};

struct Sample {
    bool heldOut;
    int cls;
    Analysed a;
    std::vector<double> skin;  // skin means (blue, red, green), empty without skin pixels
};

// Analyses `bgr` as the library analyses a working image; `asColour`
// overrides a monochrome classification.
Analysed Analyse(cv::Mat bgr, bool asColour = false) {
    Analysed out;
    auto image = std::make_unique<AE_Image>();
    AE_Image& img = *image;
    img.width = uint64_t(bgr.cols);
    img.height = uint64_t(bgr.rows);
    img.bytesPerLine = bgr.step[0];
    img.data = bgr.data;
    img.colorOrder = AV_BGR;
    img.interleave = AV_PixelInt;
    img.ResetAttributes();
    CAE_PreStep pre;
    DetectMonochrome(&pre, &img, nullptr);
    if (asColour) {
        img.monochrome = 0;
        img.SetMonochromeIndex(0.0);
    }
    auto maps = std::make_unique<AE_AnalysisMaps>();
    maps->InitWorkAreas();
    img.doneMask |= kDoneFacesSearched;  // no face detection in the fit
    BuildAnalysisMaps(*maps, img, AV_PixelInt, 0, nullptr, 0);
    out.analysis = img.analysis;
    out.artificial = img.artificial == 1;
    out.artificialScore = img.ArtificialScore();
    out.monochromeIndex = img.MonochromeIndex();
    out.monochrome = img.monochrome;
    out.compiledCast = img.analysis.castProbability;

    auto noise = std::make_unique<CAE_NoiseReduction>();
    std::fill(noise->lumaHistogram, noise->lumaHistogram + 256, 0);
    std::fill(noise->ratioHistogram, noise->ratioHistogram + 256, 0);
    ComputeNoiseStatistics(*noise, img);
    AE_NoiseFeatures record;
    PrepareNoiseFeatures(*noise, img, record);
    for (size_t k = 0; k < kNoiseCount; ++k) out.noise[k] = NoiseFeatureVector(record, kNoiseTypes[k]);
    EstimateNoiseStrength(*noise, img);
    out.compiledNoise = img.noise.noiseProbability;
    return out;
}

// Mean blue, red and green of the pixels of `bgr` at the places where
// `reference` shows skin; empty with fewer than 200 such pixels.
std::vector<double> SkinMeans(const cv::Mat& reference, const cv::Mat& bgr) {
    double sum[3] = {0, 0, 0};
    long n = 0;
    for (int y = 0; y < reference.rows; ++y) {
        const uint8_t* r = reference.ptr<uint8_t>(y);
        const uint8_t* p = bgr.ptr<uint8_t>(y);
        for (int x = 0; x < reference.cols * 3; x += 3) {
            if (!IsSkinPixel(r[x + 2], r[x + 1], r[x])) continue;
            for (int c = 0; c < 3; ++c) sum[c] += p[x + c];
            ++n;
        }
    }
    if (n < 200) return {};
    return {sum[0] / n, sum[2] / n, sum[1] / n};
}

// ---- models ------------------------------------------------------------------------

// A model's constants as compiled, with an inverse per class that the fit
// may replace.
struct Model {
    uint32_t stamp = 0;
    size_t n = 0;
    std::vector<double> mean[2];
    std::vector<double> inverse[2];
    double determinant[2] = {0, 0};
    double prior[2] = {0, 0};
};

Model FromBayes(const AE_Bayes& bayes, uint32_t stamp, uint32_t n) {
    Model m;
    m.stamp = stamp;
    m.n = n;
    for (int c = 0; c < 2; ++c) {
        const AE_MultiVarGauss* g = bayes.Model(c);
        m.mean[c].assign(g->mean->data, g->mean->data + n);
        m.inverse[c].assign(g->inverseCovariance->data, g->inverseCovariance->data + n * n);
        m.determinant[c] = g->determinant;
        m.prior[c] = g->prior;
    }
    return m;
}

std::unique_ptr<AE_Bayes> ToBayes(const Model& m) {
    auto bayes = std::make_unique<AE_Bayes>(int32_t(m.n));
    bayes->priorMode = 1;
    for (int c = 0; c < 2; ++c) {
        AE_MultiVarGauss* g = bayes->Model(c);
        std::copy(m.mean[c].begin(), m.mean[c].end(), g->mean->data);
        std::copy(m.inverse[c].begin(), m.inverse[c].end(), g->inverseCovariance->data);
        g->determinant = m.determinant[c];
        g->prior = m.prior[c];
    }
    return bayes;
}

double Posterior(const Model& m, const std::vector<double>& f) {
    if (f.size() != m.n) return -1.0;
    AV_Vector x(uint32_t(m.n));
    for (size_t k = 0; k < m.n; ++k) x.data[k] = f[k];
    const auto p = ToBayes(m)->Classify(x);
    return p ? p->data[1] : -1.0;
}

// The fitted classifier models the cascade below evaluates.
const std::vector<Model>* gFitted = nullptr;

double EvaluateFitted(AE_ClassifierCascade& record, const AE_Image& image, uint32_t type) {
    return Posterior((*gFitted)[type], ClassifierFeatures(record, image, type));
}

double EvaluateCompiled(AE_ClassifierCascade& record, const AE_Image& image, uint32_t type) {
    return EvaluateClassifier(record, image, type);
}

// The cascade's result for stored statistics (no faces): 0 when the gate
// failed or a stage rejects, else the vote.
double Cascade(const AE_AnalysisResults& analysis, ClassifierEvaluation evaluate) {
    if (!analysis.castGatePassed) return 0.0;
    auto image = std::make_unique<AE_Image>();
    image->analysis = analysis;
    image->doneMask |= kDoneFacesSearched;
    AE_ClassifierCascade record;
    record.model = std::make_unique<AE_Bayes>(1);
    return RunClassifierCascade(record, *image, evaluate);
}

// Posteriors of all types 0 to 13 for stored statistics, each stage
// evaluated whatever the earlier ones gave (types 7 and 13 read them).
std::vector<double> AllPosteriors(const AE_AnalysisResults& analysis, ClassifierEvaluation evaluate) {
    auto image = std::make_unique<AE_Image>();
    image->analysis = analysis;
    AE_ClassifierCascade record;
    std::vector<double> p(kTypes - 1);
    for (uint32_t t = 0; t + 1 < kTypes; ++t) {
        p[t] = evaluate(record, *image, t);
        if (t < kCascadeStageCount) record.posteriors[t] = p[t];
    }
    return p;
}

std::vector<double> Features(const AE_AnalysisResults& analysis, const double* posteriors, uint32_t type) {
    auto image = std::make_unique<AE_Image>();
    image->analysis = analysis;
    AE_ClassifierCascade record;
    if (posteriors) std::copy(posteriors, posteriors + kCascadeStageCount, record.posteriors);
    return ClassifierFeatures(record, *image, type);
}

// Variance floor of feature k: 1 % of its larger class mean, squared, so a
// feature that hardly varies in the corpus cannot take all the weight.
std::vector<double> Floors(const Model& m) {
    std::vector<double> f(m.n);
    for (size_t k = 0; k < m.n; ++k) {
        const double big = std::max(std::fabs(m.mean[0][k]), std::fabs(m.mean[1][k]));
        f[k] = (0.01 * big) * (0.01 * big) + 1e-12;
    }
    return f;
}

bool Fit(Model& m, const FeatureRows rows[2], const char* name) {
    const std::vector<double> floor = Floors(m);
    for (int c = 0; c < 2; ++c) {
        if (rows[c].size() < m.n + 2) {
            std::fprintf(stderr, "model_fit: %s class %d: %zu rows for %zu features\n", name, c,
                         rows[c].size(), m.n);
            return false;
        }
        std::vector<double> inverse = FitInverse(Covariance(rows[c], m.n), floor, m.determinant[c]);
        if (inverse.empty()) {
            std::fprintf(stderr, "model_fit: %s class %d: covariance not positive definite\n", name, c);
            return false;
        }
        m.inverse[c] = inverse;
    }
    return true;
}

// ---- output ------------------------------------------------------------------------

void WriteArray(std::FILE* f, const std::string& name, const std::vector<double>& v) {
    std::fprintf(f, "constexpr double %s[] = {", name.c_str());
    for (size_t k = 0; k < v.size(); ++k) std::fprintf(f, "%s%.17g", k ? ", " : "", v[k]);
    std::fprintf(f, "};\n");
}

bool WriteSource(const std::string& path, const std::vector<Model>& classifiers,
                 const std::vector<Model>& noise, size_t pictures, size_t fitted) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    std::fprintf(f,
                 "// Generated by tools/model_fit (see its README) from %zu pictures, %zu of them fitted;\n"
                 "// do not edit. Inverse covariances, n x n row-major, of class 0 and class 1.\n"
                 "#include \"analysis/fitted_inverses.h\"\n\nnamespace {\n\n",
                 pictures, fitted);
    for (uint32_t t = 1; t < kTypes; ++t)
        for (int c = 0; c < 2; ++c)
            WriteArray(f, "kType" + std::to_string(t) + "Class" + std::to_string(c),
                       classifiers[t].inverse[c]);
    for (size_t k = 0; k < kNoiseCount; ++k)
        for (int c = 0; c < 2; ++c)
            WriteArray(f, "kNoise" + std::to_string(kNoiseTypes[k]) + "Class" + std::to_string(c),
                       noise[k].inverse[c]);
    std::fprintf(f,
                 "\n}  // namespace\n\nconst double* const kFittedClassifierInverses[%u][2] = {\n    "
                 "{nullptr, nullptr},\n",
                 kTypes);
    for (uint32_t t = 1; t < kTypes; ++t) std::fprintf(f, "    {kType%uClass0, kType%uClass1},\n", t, t);
    std::fprintf(f, "};\n\nconst double* const kFittedNoiseInverses[%zu][2] = {\n", kNoiseCount);
    for (uint32_t t : kNoiseTypes) std::fprintf(f, "    {kNoise%uClass0, kNoise%uClass1},\n", t, t);
    std::fprintf(f, "};\n");
    return std::fclose(f) == 0;
}

// ---- figures -----------------------------------------------------------------------

struct Count {
    int hit = 0, total = 0;
    void Add(bool h) {
        hit += h ? 1 : 0;
        ++total;
    }
};

void PrintCount(const char* label, const Count& casts, const Count& flags) {
    std::printf("  %-22s detected %4d of %4d   false flags %4d of %4d\n", label, casts.hit, casts.total,
                flags.hit, flags.total);
}

cv::Mat FlatGrey(int w, int h) { return cv::Mat(h, w, CV_8UC3, cv::Scalar(128, 128, 128)); }

}  // namespace

int main(int argc, char** argv) {
    std::string output;
    std::string shared = ZIRIDA_SHARED_DIR;
    int maxSide = 640;
    bool verbose = false;
    std::vector<std::string> roots;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--output" && i + 1 < argc) {
            output = argv[++i];
        } else if (a == "--shared" && i + 1 < argc) {
            shared = argv[++i];
        } else if (a == "--verbose") {
            verbose = true;
        } else if (a == "--max-side" && i + 1 < argc) {
            maxSide = std::max(64, std::atoi(argv[++i]));
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(
                stderr,
                "usage: model_fit [--output FILE] [--shared DIR] [--max-side N] [--verbose] CORPUS_DIR...\n");
            return 2;
        } else {
            roots.push_back(a);
        }
    }
    const std::vector<std::string> files = CorpusFiles(roots);
    if (files.empty()) {
        std::fprintf(stderr, "model_fit: no JPEG or PNG pictures below the corpus folders\n");
        return 1;
    }

    // ---- measure the corpus --------------------------------------------------------
    std::mt19937 rng(20261214);
    std::uniform_real_distribution<double> castStrength(0.3, 1.0), noiseSigma(3.0, 14.0);
    std::vector<Sample> warm, noisy;
    size_t pictures = 0, skipped = 0, heldPictures = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        const cv::Mat photo = ReadPhoto(files[i], maxSide);
        if (photo.empty() || photo.cols < 64 || photo.rows < 64) {
            ++skipped;
            continue;
        }
        const bool heldOut = pictures % 4 == 3;
        ++pictures;
        heldPictures += heldOut ? 1 : 0;
        // The whole picture and two overlapping crops.
        const int cw = photo.cols * 7 / 10, ch = photo.rows * 7 / 10;
        const cv::Rect views[3] = {cv::Rect(0, 0, photo.cols, photo.rows), cv::Rect(0, 0, cw, ch),
                                   cv::Rect(photo.cols - cw, photo.rows - ch, cw, ch)};
        for (const cv::Rect& r : views) {
            const cv::Mat view = photo(r).clone();
            Sample clean{heldOut, 0, Analyse(view), {}};
            if (verbose)
                std::printf("%s %dx%d+%d+%d: artificial %.6f, monochrome %.6f%s\n", files[i].c_str(), r.width,
                            r.height, r.x, r.y, clean.a.artificialScore, clean.a.monochromeIndex,
                            clean.a.artificial ? " (left out)" : "");
            if (clean.a.artificial) continue;  // drawings are not what the models judge
            const cv::Mat firstCast = WarmCast(view, castStrength(rng));
            clean.skin = SkinMeans(view, view);
            Sample cast{heldOut, 1, Analyse(firstCast), SkinMeans(view, firstCast)};
            Sample cast2{heldOut, 1, Analyse(WarmCast(view, castStrength(rng))), {}};
            if (clean.a.monochrome == 0) {
                noisy.push_back(clean);
                noisy.push_back(Sample{heldOut, 1, Analyse(SensorNoise(view, noiseSigma(rng), rng)), {}});
            }
            warm.push_back(std::move(clean));
            warm.push_back(std::move(cast));
            warm.push_back(std::move(cast2));
        }
    }
    std::printf("corpus: %zu pictures (%zu held out), %zu unreadable; %zu cast samples, %zu noise samples\n",
                pictures, heldPictures, skipped, warm.size(), noisy.size());

    // ---- compiled models -----------------------------------------------------------
    std::vector<Model> compiled(kTypes), fitted;
    for (uint32_t t = 0; t < kTypes; ++t) {
        AE_ClassifierCascade record;
        const uint32_t n = SetUpClassifierModel(record, t);
        compiled[t] = FromBayes(*record.model, record.stamp, n);
    }
    std::vector<Model> compiledNoise(kNoiseCount), fittedNoise;
    for (size_t k = 0; k < kNoiseCount; ++k) {
        std::unique_ptr<AE_Bayes> model;
        uint32_t stamp = 0;
        const uint32_t n = SetUpNoiseModel(model, stamp, kNoiseTypes[k]);
        compiledNoise[k] = FromBayes(*model, stamp, n);
    }
    fitted = compiled;
    fittedNoise = compiledNoise;
    gFitted = &fitted;

    // ---- fit: statistics types, then the two posterior votes -----------------------
    bool ok = true;
    auto fitType = [&](uint32_t t, const std::function<std::vector<double>(const Sample&)>& features) {
        FeatureRows rows[2];
        for (const Sample& s : warm) {
            if (s.heldOut) continue;
            std::vector<double> f = features(s);
            if (f.size() == fitted[t].n) rows[s.cls].push_back(std::move(f));
        }
        ok = Fit(fitted[t], rows, ("type " + std::to_string(t)).c_str()) && ok;
    };
    for (uint32_t t = 1; t < kTypes; ++t) {
        if (t == 7 || t == 13 || t == 14) continue;
        fitType(t, [t](const Sample& s) { return Features(s.a.analysis, nullptr, t); });
    }
    fitType(14, [](const Sample& s) { return s.skin; });
    fitType(7, [](const Sample& s) {
        const std::vector<double> p = AllPosteriors(s.a.analysis, EvaluateFitted);
        return Features(s.a.analysis, p.data(), 7);
    });
    fitType(13, [](const Sample& s) {
        const std::vector<double> p = AllPosteriors(s.a.analysis, EvaluateFitted);
        return Features(s.a.analysis, p.data(), 13);
    });
    for (size_t k = 0; k < kNoiseCount; ++k) {
        FeatureRows rows[2];
        for (const Sample& s : noisy)
            if (!s.heldOut) rows[s.cls].push_back(s.a.noise[k]);
        ok = Fit(fittedNoise[k], rows, ("noise type " + std::to_string(kNoiseTypes[k])).c_str()) && ok;
    }
    if (!ok) return 1;

    // ---- held-out figures ----------------------------------------------------------
    std::printf(
        "\nwarm casts, held-out samples (a type detects when its posterior reaches its cascade threshold)\n");
    for (int which = 0; which < 2; ++which) {
        const ClassifierEvaluation evaluate = which == 0 ? EvaluateCompiled : EvaluateFitted;
        std::printf("%s models:\n", which == 0 ? "compiled" : "fitted");
        Count casts[kTypes + 1], flags[kTypes + 1];
        for (const Sample& s : warm) {
            if (!s.heldOut) continue;
            const std::vector<double> p = AllPosteriors(s.a.analysis, evaluate);
            for (uint32_t t = 0; t + 1 < kTypes; ++t) {
                const double threshold = t < kCascadeStageCount ? kStageThresholds[t] : kVoteThreshold;
                (s.cls == 1 ? casts[t] : flags[t]).Add(p[t] >= threshold);
            }
            if (!s.skin.empty()) {
                const Model& m = which == 0 ? compiled[14] : fitted[14];
                (s.cls == 1 ? casts[14] : flags[14]).Add(Posterior(m, s.skin) >= kSkinThreshold);
            }
            const double result = which == 0 ? s.a.compiledCast : Cascade(s.a.analysis, EvaluateFitted);
            (s.cls == 1 ? casts[kTypes] : flags[kTypes]).Add(result > kVoteThreshold);
        }
        for (uint32_t t = 0; t < kTypes; ++t) {
            const std::string label = "type " + std::to_string(t) + (t == 13 ? " (vote > 0.5)" : "");
            PrintCount(label.c_str(), casts[t], flags[t]);
        }
        PrintCount("gate + cascade > 0.5", casts[kTypes], flags[kTypes]);
        // Where the held-out casts that pass the gate end: the first stage
        // below its threshold, or the vote.
        int stoppedAt[kCascadeStageCount + 2] = {};
        Count gate[2];
        for (const Sample& s : warm) {
            if (!s.heldOut) continue;
            gate[s.cls].Add(s.a.analysis.castGatePassed != 0);
            if (s.cls != 1 || !s.a.analysis.castGatePassed) continue;
            const std::vector<double> p = AllPosteriors(s.a.analysis, evaluate);
            uint32_t t = 0;
            while (t < kCascadeStageCount && p[t] >= kStageThresholds[t]) ++t;
            ++stoppedAt[t < kCascadeStageCount ? t : (p[13] > kVoteThreshold ? t + 1 : t)];
        }
        PrintCount("gate alone", gate[1], gate[0]);
        std::printf("  casts past the gate, stopped at stage:");
        for (uint32_t t = 0; t < kCascadeStageCount; ++t)
            if (stoppedAt[t]) std::printf(" %u:%d", t, stoppedAt[t]);
        std::printf("; vote <= 0.5: %d, detected: %d\n", stoppedAt[kCascadeStageCount],
                    stoppedAt[kCascadeStageCount + 1]);
    }

    std::printf("\nnoise, held-out samples (posterior above 0.5 counts as noisy)\n");
    for (int which = 0; which < 2; ++which) {
        std::printf("%s models:\n", which == 0 ? "compiled" : "fitted");
        for (size_t k = 0; k < kNoiseCount; ++k) {
            Count noisyHits, cleanHits;
            const Model& m = which == 0 ? compiledNoise[k] : fittedNoise[k];
            for (const Sample& s : noisy)
                if (s.heldOut) (s.cls == 1 ? noisyHits : cleanHits).Add(Posterior(m, s.a.noise[k]) > 0.5);
            const std::string label = "noise type " + std::to_string(kNoiseTypes[k]);
            PrintCount(label.c_str(), noisyHits, cleanHits);
        }
    }
    double probability[2] = {0, 0};
    int count[2] = {0, 0};
    for (const Sample& s : noisy)
        if (s.heldOut) {
            probability[s.cls] += s.a.compiledNoise;
            ++count[s.cls];
        }
    std::printf("compiled noise estimation, mean probability: clean %.3f, noisy %.3f\n",
                count[0] ? probability[0] / count[0] : 0.0, count[1] ? probability[1] / count[1] : 0.0);

    // ---- shared photos -------------------------------------------------------------
    const std::string photos[] = {shared + "/testdata/photos/astronaut.png",
                                  shared + "/testdata/photos/path-forest.jpg"};
    for (const std::string& path : photos) {
        const cv::Mat photo = ReadPhoto(path, maxSide);
        if (photo.empty()) {
            std::printf("\n%s: not found, sweep skipped\n", path.c_str());
            continue;
        }
        std::printf("\ncast sweep on %s (gate, compiled cascade, fitted cascade)\n", path.c_str());
        for (int step = 0; step <= 10; ++step) {
            const Analysed a = Analyse(WarmCast(photo, step / 10.0));
            std::printf("  strength %.1f  gate %d  compiled %.4f  fitted %.4f\n", step / 10.0,
                        int(a.analysis.castGatePassed), a.compiledCast, Cascade(a.analysis, EvaluateFitted));
        }
        std::mt19937 noiseRng(8);
        std::printf("compiled noise probability: clean %.3f, sigma 8 %.3f\n", Analyse(photo).compiledNoise,
                    Analyse(SensorNoise(photo, 8.0, noiseRng)).compiledNoise);
    }
    {
        // A flat grey is monochrome, which keeps the initial probability; as
        // a colour image it goes through the models.
        std::mt19937 noiseRng(9);
        const cv::Mat grey = FlatGrey(640, 480);
        const cv::Mat noisyGrey = SensorNoise(grey, 8.0, noiseRng);
        std::printf(
            "\ncompiled noise probability of a flat grey: clean %.3f, sigma 8 %.3f; as colour: %.3f, %.3f\n",
            Analyse(grey).compiledNoise, Analyse(noisyGrey).compiledNoise, Analyse(grey, true).compiledNoise,
            Analyse(noisyGrey, true).compiledNoise);
    }

    if (!output.empty()) {
        if (!WriteSource(output, fitted, fittedNoise, pictures, pictures - heldPictures)) {
            std::fprintf(stderr, "model_fit: cannot write %s\n", output.c_str());
            return 1;
        }
        std::printf("\nwrote %s\n", output.c_str());
    }
    return 0;
}
