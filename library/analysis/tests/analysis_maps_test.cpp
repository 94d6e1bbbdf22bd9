/*
 * Checks BuildAnalysisMaps, which reduces a picture to three small colour planes, an alpha mask,
 * statistics and zone data, and copies results into the image's analysis record. A Picture helper
 * writes one smooth synthetic picture in any colour order, alpha placement and layout, with padded
 * lines. With it, the tests show that every form matches the BGR copy, that map size follows
 * orientation, that transparent cells are filled, and that refusals reset results. Further tests
 * cover the 4 × 4 sampling helpers, the optional debug dumps and the confinement of caller-given
 * names to a Maps folder.
 */
#include "analysis/analysis_maps.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "api/image_record.h"
#include "imageio/tests/image_fixtures.h"
#include "pipeline/analysis_sampling.h"
#include "pipeline/engine_image.h"
#include "zarada_64.h"

namespace {

namespace fs = std::filesystem;

// A smooth colourful test picture: (r, g, b) of pixel (x, y).
void PictureAt(uint64_t x, uint64_t y, uint64_t w, uint64_t h, uint8_t rgb[3]) {
    // Red rises across the picture, green rises down it, and blue wraps every 256 steps of 7x +
    // 3y. For example, pixel (70, 50) of a 640 × 480 picture has red 20 + 14000 / 640 = 41.
    rgb[0] = static_cast<uint8_t>(20 + 200 * x / w);
    rgb[1] = static_cast<uint8_t>(30 + 180 * y / h);
    rgb[2] = static_cast<uint8_t>((x * 7 + y * 3) % 256);
}

// Pixels of the picture in one colour order and layout, and a working image
// describing them.
struct Picture {
    // Pixel-interleaved lines are w × 3 or w × 4 bytes plus 5 bytes of padding. Line- and
    // plane-interleaved lines are w + 3 bytes over 3h rows. Padding stays zero. For example, 333
    // BGR pixels give 1004-byte lines, while the same width line-interleaved gives 336-byte lines
    // over 666 rows.
    Picture(uint64_t w, uint64_t h, int32_t order, int32_t layout = AV_PixelInt, uint8_t alpha = 255) {
        const bool hasAlpha = AE_Image::AlphaPlacement(order) != 0;
        const uint64_t step = hasAlpha ? 4 : 3;
        const uint64_t bpl = layout == AV_PixelInt ? w * step + 5 : w + 3;  // lines with padding
        const uint64_t rows = layout == AV_PixelInt ? h : 3 * h;
        pixels.assign(bpl * rows, 0);
        for (uint64_t y = 0; y < h; ++y)
            for (uint64_t x = 0; x < w; ++x) {
                uint8_t rgb[3];
                PictureAt(x, y, w, h, rgb);
                const bool redFirst = order == AV_RGB || order == AV_RGBA || order == AV_ARGB;
                // c holds the three colour bytes in storage order: red first for RGB, RGBA and
                // ARGB, and blue first for every other order.
                const uint8_t c[3] = {redFirst ? rgb[0] : rgb[2], rgb[1], redFirst ? rgb[2] : rgb[0]};
                if (layout == AV_PixelInt) {
                    uint8_t* p = pixels.data() + y * bpl + x * step;
                    // Alpha-first orders put alpha in byte 0 and shift the colour one byte along;
                    // the other four-byte orders put alpha in byte 3.
                    const bool alphaFirst = order == AV_ABGR || order == AV_ARGB;
                    if (hasAlpha) p[alphaFirst ? 0 : 3] = alpha;
                    if (alphaFirst) ++p;
                    std::memcpy(p, c, 3);
                } else {
                    for (int k = 0; k < 3; ++k) {
                        // Line-interleaved storage puts the three channels of image row y on rows
                        // 3y, 3y + 1 and 3y + 2. Planar storage puts all h rows of channel k
                        // together, starting at row k × h.
                        const uint64_t row = layout == AV_LineInt ? 3 * y + k : k * h + y;
                        pixels[row * bpl + x] = c[k];
                    }
                }
            }
        image.width = w;
        image.height = h;
        image.bytesPerLine = bpl;
        image.data = pixels.data();
        image.colorOrder = order;
        image.interleave = layout;
        // Four-byte orders get alphaMode 1. Tests that want a separate alpha plane set mode 2 and
        // alphaData themselves.
        image.alphaMode = hasAlpha ? 1 : 0;
    }
    // Passes the image's own layout and the alpha placement of its order, with a null pointer as
    // the fifth argument.
    int32_t Build(AE_AnalysisMaps& maps, int32_t flags = 0) {
        return BuildAnalysisMaps(maps, image, image.interleave, AE_Image::AlphaPlacement(image.colorOrder),
                                 nullptr, flags);
    }
    std::vector<uint8_t> pixels;
    AE_Image image;
};

// The three colour planes as one vector of 3 × kMapCells bytes, so whole maps can be compared with
// one check.
std::vector<uint8_t> Planes(const AE_AnalysisMaps& maps) {
    return std::vector<uint8_t>(maps.planes, maps.planes + 3 * kMapCells);
}

struct SizeCase {
    const char* name;
    uint64_t width, height;
    int32_t mapWidth, mapHeight;
};

class MapSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(MapSize, FollowsTheOrientation) {
    const SizeCase& c = GetParam();
    Picture pic(c.width, c.height, AV_BGR);
    auto maps = std::make_unique<AE_AnalysisMaps>();
    ASSERT_EQ(pic.Build(*maps), 0);
    EXPECT_EQ(maps->mapWidth, c.mapWidth);
    EXPECT_EQ(maps->mapHeight, c.mapHeight);
}

// A wider picture gets a 64-wide, 48-high map. Taller pictures, squares and even a single pixel
// get the 48 × 64 form, so only a width greater than the height selects the first.
INSTANTIATE_TEST_SUITE_P(
    AnalysisMaps, MapSize,
    ::testing::Values(SizeCase{"landscape", 3000, 2000, 64, 48}, SizeCase{"portrait", 2000, 3000, 48, 64},
                      SizeCase{"square", 500, 500, 48, 64}, SizeCase{"one_pixel", 1, 1, 48, 64},
                      SizeCase{"one_line", 300, 1, 64, 48}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

struct OrderCase {
    const char* name;
    int32_t order;
    int32_t layout;
};

class ChannelOrder : public ::testing::TestWithParam<OrderCase> {};

// Every order and layout of one picture gives the planes of its BGR copy.
TEST_P(ChannelOrder, GivesTheSameMap) {
    const OrderCase& c = GetParam();
    auto reference = std::make_unique<AE_AnalysisMaps>();
    auto maps = std::make_unique<AE_AnalysisMaps>();
    // 333 × 222 is not a multiple of the sampling grid, and each order and layout has its own line
    // padding.
    Picture bgr(333, 222, AV_BGR);
    Picture other(333, 222, c.order, c.layout);
    ASSERT_EQ(bgr.Build(*reference), 0);
    ASSERT_EQ(other.Build(*maps), 0);
    EXPECT_EQ(Planes(*maps), Planes(*reference));
    // Besides the planes, the statistics block must match byte for byte and the hue-class share
    // exactly.
    EXPECT_EQ(0, std::memcmp(&maps->stats, &reference->stats, sizeof maps->stats));
    EXPECT_EQ(other.image.analysis.hueClassShare, bgr.image.analysis.hueClassShare);
}

INSTANTIATE_TEST_SUITE_P(
    AnalysisMaps, ChannelOrder,
    ::testing::Values(OrderCase{"rgb", AV_RGB, AV_PixelInt}, OrderCase{"bgra", AV_BGRA, AV_PixelInt},
                      OrderCase{"rgba", AV_RGBA, AV_PixelInt}, OrderCase{"abgr", AV_ABGR, AV_PixelInt},
                      OrderCase{"argb", AV_ARGB, AV_PixelInt}, OrderCase{"bgr_lines", AV_BGR, AV_LineInt},
                      OrderCase{"rgb_planes", AV_RGB, AV_PlaneInt}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

// A 640 × 480 picture gives a 64 × 48 map from a 256 × 192 sample grid, four samples per cell each
// way. Sample column j is taken at x = j × 639 / 255 and row i at y = i × 479 / 191, so both ends
// reach the picture edges. Column 28, row 20 reads pixel (70, 50), whose red is 41.
TEST(AnalysisMaps, PlanesAreTheTruncatedBlockMeansOfTheGrid) {
    Picture pic(640, 480, AV_BGR);
    auto maps = std::make_unique<AE_AnalysisMaps>();
    ASSERT_EQ(pic.Build(*maps), 0);
    // Cell (row 5, column 7), plane 2 (red): samples at rows 20..23, columns 28..31.
    unsigned sum = 0;
    for (int i = 20; i < 24; ++i)
        for (int j = 28; j < 32; ++j) {
            uint8_t rgb[3];
            PictureAt(uint64_t(j) * 639 / 255, uint64_t(i) * 479 / 191, 640, 480, rgb);
            sum += rgb[0];
        }
    // Plane 2 is red in BGR order, and the shift truncates the mean of the 16 samples.
    EXPECT_EQ(maps->planes[2 * kMapCells + 5 * 64 + 7], sum >> 4);
}

// Every plane byte must be 100, so cells under fully transparent red take the colour of the opaque
// part rather than red. The mask is 0 in the top-left cell and 255 in the top-right one.
TEST(AnalysisMaps, TransparentCellsTakeTheMeanColour) {
    // Left half transparent red, right half opaque grey 100.
    Picture pic(640, 480, AV_BGRA);
    const uint64_t bpl = pic.image.bytesPerLine;
    std::vector<uint8_t> alphaPlane(640 * 480);
    for (uint64_t y = 0; y < 480; ++y)
        for (uint64_t x = 0; x < 640; ++x) {
            uint8_t* p = pic.pixels.data() + y * bpl + 4 * x;
            const bool left = x < 320;
            p[0] = left ? 0 : 100;
            p[1] = left ? 0 : 100;
            p[2] = left ? 255 : 100;
            p[3] = left ? 0 : 255;
            alphaPlane[y * 640 + x] = p[3];
        }
    auto maps = std::make_unique<AE_AnalysisMaps>();
    ASSERT_EQ(pic.Build(*maps), 0);
    for (int i = 0; i < 3 * kMapCells; ++i) ASSERT_EQ(maps->planes[i], 100) << "byte " << i;
    EXPECT_EQ(maps->mask[0], 0);
    EXPECT_EQ(maps->mask[63], 255);

    // The same with a separate alpha plane on BGR pixels.
    Picture bgr(640, 480, AV_BGR);
    for (uint64_t y = 0; y < 480; ++y)
        for (uint64_t x = 0; x < 640; ++x) {
            uint8_t* p = bgr.pixels.data() + y * bgr.image.bytesPerLine + 3 * x;
            p[0] = p[1] = x < 320 ? 0 : 100;
            p[2] = x < 320 ? 255 : 100;
        }
    // Mode 2 makes the builder take alpha from alphaData, a 640-byte-per-line plane built from the
    // same alpha values, and it must give the same planes.
    bgr.image.alphaMode = 2;
    bgr.image.alphaData = alphaPlane.data();
    auto maps2 = std::make_unique<AE_AnalysisMaps>();
    ASSERT_EQ(bgr.Build(*maps2), 0);
    EXPECT_EQ(Planes(*maps2), Planes(*maps));
}

TEST(AnalysisMaps, OpaqueOrPartlyOpaqueCellsKeepTheirColour) {
    // Alpha of 128 everywhere does not change the colour: the planes must equal those of the
    // opaque RGB copy, and the mask carries the 128.
    Picture pic(300, 200, AV_RGBA, AV_PixelInt, 128);
    Picture reference(300, 200, AV_RGB);
    auto maps = std::make_unique<AE_AnalysisMaps>();
    auto expected = std::make_unique<AE_AnalysisMaps>();
    ASSERT_EQ(pic.Build(*maps), 0);
    ASSERT_EQ(reference.Build(*expected), 0);
    EXPECT_EQ(Planes(*maps), Planes(*expected));
    EXPECT_EQ(maps->mask[100], 128);
}

TEST(AnalysisMaps, ResultsAreResetAndCopied) {
    Picture pic(300, 200, AV_BGR);
    // Stale values are planted first so the test can see the build reset them: zclass becomes
    // kAbsentInt16, zclass8 becomes 100, zclassdist[3] becomes 1 and veg becomes -1.
    pic.image.analysis.zclassdist[3] = 7.0f;
    pic.image.analysis.zclass8 = 3;
    pic.image.analysis.veg = 5.0f;
    auto maps = std::make_unique<AE_AnalysisMaps>();
    // kMapsKeepZoneFeatures makes the results keep a pointer to the maps' zone features. The
    // pointer refers into maps, so it is only checked while maps exists.
    ASSERT_EQ(pic.Build(*maps, kMapsKeepZoneFeatures), 0);
    const AE_AnalysisResults& r = pic.image.analysis;
    EXPECT_EQ(pic.image.zclass, kAbsentInt16);
    EXPECT_EQ(r.zclass8, 100);
    EXPECT_EQ(r.zclassdist[3], 1.0f);
    EXPECT_EQ(pic.image.meanBrightness, maps->stats.xyzmeans[2]);
    EXPECT_EQ(0, std::memcmp(r.secthist, maps->stats.secthist, sizeof r.secthist));
    EXPECT_EQ(r.sectmaxix2, maps->stats.sectmaxix2);
    EXPECT_EQ(r.bgrsigmas[1], maps->stats.bgrsigmas[1]);
    EXPECT_EQ(r.satmax, maps->stats.satmax);
    EXPECT_EQ(r.bandMinSat[2], maps->stats.bandMinSat[2]);
    EXPECT_EQ(r.veg, -1.0f);
    // The skin-hue share is the score of a copy with planes red, green, blue.
    AE_Image copy(64, 48, AV_RGB);
    for (int p = 0; p < 3; ++p)
        std::memcpy(copy.data + p * 48 * 64, maps->planes + (2 - p) * kMapCells, kMapCells);
    EXPECT_EQ(r.hueClassShare, HueClassScore(&copy));
    EXPECT_EQ(r.castGatePassed, 0);
    EXPECT_EQ(r.castProbability, 0.0f);
    EXPECT_EQ(r.zoneFeatures, &maps->zones.zoneFeatures);
    // The curves of the second pass, blue first in a BGR image.
    EXPECT_EQ(maps->curves[0], maps->toneLut[0]);
    EXPECT_EQ(maps->curves[2], maps->toneLut[2]);
    EXPECT_EQ(r.rangeClass, maps->rangeClass);
    EXPECT_GT(r.whiteLevel, r.blackLevel);
    // These checks pin where the classifier input takes its values from: the CL_Exp feature, class
    // share [5][6] at index 28 + 56 = 84, and zone mean [5][2] at index 105.
    EXPECT_EQ(maps->zones.classifierInput[CL_Exp], maps->zones.zoneFeatures.features[CL_Exp]);
    EXPECT_EQ(maps->zones.classifierInput[28 + 5 * 10 + 6], maps->zones.zoneFeatures.classShare[5][6]);
    EXPECT_EQ(maps->zones.classifierInput[105], maps->zones.zoneFeatures.zoneMean[5][2]);

    // Rebuilding into the same maps without the flag clears the kept pointer again.
    ASSERT_EQ(pic.Build(*maps), 0);
    EXPECT_EQ(pic.image.analysis.zoneFeatures, nullptr) << "kept only on request";
}

struct RefusedCase {
    const char* name;
    void (*spoil)(AE_Image&);
};

class Refused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(Refused, NotAnalysable) {
    Picture pic(64, 48, AV_BGR);
    // bgrmeans[0] is planted before the image is spoiled, so the test sees results reset even
    // though the build refuses. meanBrightness is left at -1.
    pic.image.analysis.bgrmeans[0] = 9.0f;
    GetParam().spoil(pic.image);
    auto maps = std::make_unique<AE_AnalysisMaps>();
    EXPECT_EQ(pic.Build(*maps), kMapsNotAnalysable);
    EXPECT_EQ(pic.image.analysis.bgrmeans[0], 0.0f) << "results are reset first";
    EXPECT_EQ(pic.image.meanBrightness, -1.0f);
}

// Each case spoils one thing: a non-zero status2, a null pixel pointer, zero width, a grey order,
// or lines of 191 bytes, one short of the 192 that 64 BGR pixels need.
INSTANTIATE_TEST_SUITE_P(
    AnalysisMaps, Refused,
    ::testing::Values(RefusedCase{"status_word", [](AE_Image& i) { i.status2 = 1; }},
                      RefusedCase{"no_pixels", [](AE_Image& i) { i.data = nullptr; }},
                      RefusedCase{"no_width", [](AE_Image& i) { i.width = 0; }},
                      RefusedCase{"grey_order", [](AE_Image& i) { i.colorOrder = AV_Gray; }},
                      RefusedCase{"short_lines", [](AE_Image& i) { i.bytesPerLine = 3 * 64 - 1; }}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// Both samplers must give the same map from the same values. One reads interleaved four-byte
// pixels starting at their fourth byte, and the other reads a separate plane.
TEST(AnalysisSampling, AlphaSamplersUseTheMapGrid) {
    // 640 x 480 four-byte pixels whose fourth byte is the column index / 3.
    const uint64_t w = 640, h = 480, bpl = 4 * w;
    std::vector<uint8_t> pixels(bpl * h);
    std::vector<uint8_t> plane(w * h);
    for (uint64_t y = 0; y < h; ++y)
        for (uint64_t x = 0; x < w; ++x)
            pixels[y * bpl + 4 * x + 3] = plane[y * w + x] = uint8_t((x + y) / 5);
    uint8_t fromPixels[kMapCells], fromPlane[kMapCells];
    SampleAnalysisImage(pixels.data() + 3, w, h, bpl, fromPixels);
    SampleAnalysisPlane(plane.data(), w, h, w, fromPlane);
    EXPECT_EQ(0, std::memcmp(fromPixels, fromPlane, kMapCells));
    // Cell (row 2, column 3): grid columns 12..15 at x = c x 639 div 255, rows 8..11.
    unsigned sum = 0;
    // Grid column 12, row 8 reads pixel (30, 20), whose value is 50 / 5 = 10. The cell holds the
    // truncated mean of sixteen such values.
    for (uint64_t i = 8; i < 12; ++i)
        for (uint64_t j = 12; j < 16; ++j) sum += uint8_t((j * 639 / 255 + i * 479 / 191) / 5);
    EXPECT_EQ(fromPlane[2 * 64 + 3], sum >> 4);
}

TEST(AnalysisSampling, Reduce4x4) {
    std::vector<uint16_t> samples(256 * 192);
    // In each 256-sample row the first four samples are 17 and the rest 255, so cell 0 of map rows
    // 0 and 1 averages only 17s and cell 1 only 255s.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint16_t(i % 256 < 4 ? 17 : 255);
    uint8_t out[kMapCells];
    Reduce4x4To64x48(samples.data(), out, 1);
    EXPECT_EQ(out[0], 17);
    EXPECT_EQ(out[1], 255);
    EXPECT_EQ(out[64], 17);
    samples[1] = 18;  // sum 273 -> 17 (truncated)
    Reduce4x4To64x48(samples.data(), out, 1);
    EXPECT_EQ(out[0], 17);
    Reduce4x4To48x64(samples.data(), out, 1);
    EXPECT_EQ(out[47], 255);
}

// Runs each test in a fresh temporary directory and returns to the previous one.
class MapDumps : public ::testing::Test {
  protected:
    // Each test's root is named after the process id and the test name so that concurrent runs and
    // reruns do not collide. Any leftover root is removed, and the test then runs inside root/work
    // so that relative dump paths land there.
    void SetUp() override {
        previous_ = fs::current_path();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ =
            fs::temp_directory_path() / ("zirida_dumps_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(root_);
        work_ = root_ / "work";
        fs::create_directories(work_);
        fs::current_path(work_);
    }
    void TearDown() override {
        // The previous directory is restored before the root is removed, so the process never
        // stays inside a deleted directory.
        fs::current_path(previous_);
        fs::remove_all(root_);
    }
    int32_t Build(const char* name, bool mapsFolder) {
        // The Maps folder is only created on request, since the dumps are only written into an
        // existing folder.
        if (mapsFolder) fs::create_directory(work_ / "Maps");
        Picture pic(320, 200, AV_RGB);
        std::snprintf(pic.image.fileName, sizeof pic.image.fileName, "%s", name);
        auto maps = std::make_unique<AE_AnalysisMaps>();
        const int32_t result = pic.Build(*maps, kMapsDebugDumps);
        // The planes, the classifier map and the expected text of the second LUT file are captured
        // while maps is still alive. That text has one tab-separated line per index with toneLut
        // 2, 1 and 0, matching the file's red, green and blue columns.
        planes_ = Planes(*maps);
        classifierMap_.assign(maps->zones.classifierMap, maps->zones.classifierMap + 3 * kMapCells);
        secondLuts_.clear();
        for (int i = 0; i < 256; ++i)
            secondLuts_ += std::to_string(i) + "\t" + std::to_string(maps->toneLut[2][i]) + "\t" +
                           std::to_string(maps->toneLut[1][i]) + "\t" + std::to_string(maps->toneLut[0][i]) +
                           "\n";
        return result;
    }
    // Every file below the test's root, as paths relative to it.
    std::vector<std::string> Files() const {
        // Paths keep the work/ prefix because they are relative to the root. They are sorted so
        // the comparison does not depend on directory iteration order.
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(root_))
            if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), root_).string());
        std::sort(files.begin(), files.end());
        return files;
    }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        // Reads the whole file as bytes; a file that cannot be opened gives an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path previous_, root_, work_;
    std::vector<uint8_t> planes_, classifierMap_;
    std::string secondLuts_;
};

TEST_F(MapDumps, WrittenIntoTheMapsFolder) {
    ASSERT_EQ(Build("holiday.jpg", true), 0);
    EXPECT_EQ(Files(), (std::vector<std::string>{
                           "work/Maps/holiday.jpg_48x64_Classifier_Map.raw",
                           "work/Maps/holiday.jpg_48x64_Map.raw", "work/Maps/holiday.jpg_48x64_Map0.raw",
                           "work/Maps/holiday.jpg_BGRLuts0.xls", "work/Maps/holiday.jpg_BGRLuts1.xls"}));
    // Map0 holds three 64 × 48 planes, 9216 bytes. Its first plane equals plane 2 of the maps and
    // its third equals plane 0, because the maps store blue first.
    const std::string map0 = Read(work_ / "Maps/holiday.jpg_48x64_Map0.raw");
    ASSERT_EQ(map0.size(), 9216u);
    // Planes in the order red, green, blue.
    EXPECT_EQ(0, std::memcmp(map0.data(), planes_.data() + 2 * kMapCells, kMapCells));
    EXPECT_EQ(0, std::memcmp(map0.data() + 2 * kMapCells, planes_.data(), kMapCells));
    const std::string zones = Read(work_ / "Maps/holiday.jpg_48x64_Classifier_Map.raw");
    ASSERT_EQ(zones.size(), 9216u);
    EXPECT_EQ(0, std::memcmp(zones.data(), classifierMap_.data(), zones.size()));
    EXPECT_EQ(Read(work_ / "Maps/holiday.jpg_48x64_Map.raw").size(), 9216u);
    // 256 lines "index, red, green, blue" of the curves after each pass.
    for (const char* luts : {"Maps/holiday.jpg_BGRLuts0.xls", "Maps/holiday.jpg_BGRLuts1.xls"}) {
        std::ifstream in(work_ / luts);
        std::string line;
        int lines = 0;
        while (std::getline(in, line)) {
            int i, r, g, b;
            // Each line must parse as four tab-separated integers, and the first integer must
            // count up from 0.
            ASSERT_EQ(std::sscanf(line.c_str(), "%d\t%d\t%d\t%d", &i, &r, &g, &b), 4) << line;
            EXPECT_EQ(i, lines);
            ++lines;
        }
        EXPECT_EQ(lines, 256) << luts;
    }
    EXPECT_EQ(Read(work_ / "Maps/holiday.jpg_BGRLuts1.xls"), secondLuts_);
}

TEST_F(MapDumps, NothingWithoutTheFolder) {
    // Without a Maps folder, no file appears anywhere under the root and the folder is not created
    // by the build.
    ASSERT_EQ(Build("holiday.jpg", false), 0);
    EXPECT_TRUE(Files().empty());
    EXPECT_FALSE(fs::exists(work_ / "Maps"));
}

struct NameCase {
    const char* name;
    const char* dumpBase;  // null: nothing is written
};

class DumpNames : public MapDumps, public ::testing::WithParamInterface<NameCase> {};

// Names from the caller never lead outside the Maps folder.
TEST_P(DumpNames, StayInsideMaps) {
    const NameCase& c = GetParam();
    // The name @probe is replaced by an absolute path under /tmp carrying the process id. Its
    // expected base is that path without the leading /tmp/, and the test also checks that nothing
    // was written next to the absolute path itself.
    const std::string probe = "/tmp/zirida_probe_" + std::to_string(::getpid());
    const std::string name = std::string(c.name) == "@probe" ? probe : c.name;
    ASSERT_EQ(Build(name.c_str(), true), 0);
    std::vector<std::string> expected;
    if (c.dumpBase != nullptr) {
        const std::string base = std::string(c.dumpBase) == "@probe" ? probe.substr(5) : c.dumpBase;
        const std::string dir = "work/Maps/" + base;
        expected = {dir + "_48x64_Classifier_Map.raw", dir + "_48x64_Map.raw", dir + "_48x64_Map0.raw",
                    dir + "_BGRLuts0.xls", dir + "_BGRLuts1.xls"};
    }
    EXPECT_EQ(Files(), expected);
    EXPECT_FALSE(fs::exists(probe + "_48x64_Map0.raw"));
}

// Directory parts are dropped, including backslash-separated ones, so ../x becomes x and
// C:\photos\y.tif becomes y.tif. Names with no file part left (.., empty, dir/, a/..) write
// nothing. Instances are numbered because the raw names hold characters that gtest does not allow
// in test names.
INSTANTIATE_TEST_SUITE_P(AnalysisMaps, DumpNames,
                         ::testing::Values(NameCase{"../x", "x"}, NameCase{"@probe", "@probe"},
                                           NameCase{"C:\\photos\\y.tif", "y.tif"}, NameCase{"..", nullptr},
                                           NameCase{"", nullptr}, NameCase{"dir/", nullptr},
                                           NameCase{"a/..", nullptr}),
                         [](const ::testing::TestParamInfo<NameCase>& info) {
                             return "case" + std::to_string(info.index);
                         });

// A 600-character name still gives all five files, with each file name cut to at most 255 bytes.
TEST_F(MapDumps, LongNamesAreCutToAFileName) {
    const std::string name(600, 'n');
    ASSERT_EQ(Build(name.c_str(), true), 0);
    const auto files = Files();
    ASSERT_EQ(files.size(), 5u);
    for (const auto& f : files) EXPECT_LE(fs::path(f).filename().string().size(), 255u);
}

struct PhotoCase {
    const char* file;
    int32_t mapWidth, mapHeight;
};

class RealPhotos : public ::testing::TestWithParam<PhotoCase> {};

TEST_P(RealPhotos, BuildMaps) {
    const std::string dir = fixtures::SharedDir();
    const std::string path = dir + "/testdata/photos/" + GetParam().file;
    if (dir.empty() || !fs::exists(path)) GTEST_SKIP() << "shared test photo not found: " << path;
    // The photo is decoded and converted to an engine image the same way the driver tests do, then
    // built with zone features kept.
    fixtures::Bytes bytes = fixtures::ReadFileBytes(path);
    fixtures::Record record(GetParam().file);
    ASSERT_EQ(mickeyplutodagobert(&record.img, bytes.data(), int32_t(bytes.size())), 0);
    AE_Image engine;
    CopyImageToEngine(AV_PixelInt, engine, record.img);
    auto maps = std::make_unique<AE_AnalysisMaps>();
    ASSERT_EQ(BuildAnalysisMaps(*maps, engine, AV_PixelInt, AE_Image::AlphaPlacement(engine.colorOrder),
                                nullptr, kMapsKeepZoneFeatures),
              0);
    EXPECT_EQ(maps->mapWidth, GetParam().mapWidth);
    EXPECT_EQ(maps->mapHeight, GetParam().mapHeight);
    float histSum = 0.0f;
    for (float v : engine.analysis.secthist) histSum += v;
    // secthist must sum to 1 within 1e-4.
    EXPECT_NEAR(histSum, 1.0f, 1e-4f);
    // Broad bounds for a real photograph: mean brightness strictly between 10 and 245, and a green
    // spread above 5.
    EXPECT_GT(engine.meanBrightness, 10.0f);
    EXPECT_LT(engine.meanBrightness, 245.0f);
    EXPECT_GT(engine.analysis.bgrsigmas[1], 5.0f) << "a photograph is not flat";
    ASSERT_NE(engine.analysis.zoneFeatures, nullptr);
    int cells = 0;
    // The five zone counts must add up to exactly the number of map cells.
    for (int p = 0; p < 5; ++p) cells += maps->zones.zoneCounts[p];
    EXPECT_EQ(cells, kMapCells);
    EXPECT_GE(engine.analysis.hueClassShare, 0.0f);
}

// By the orientation rule above, the forest photo is wider than it is tall and gives 64 × 48,
// while the astronaut photo is not and gives 48 × 64.
INSTANTIATE_TEST_SUITE_P(AnalysisMaps, RealPhotos,
                         ::testing::Values(PhotoCase{"path-forest.jpg", 64, 48},
                                           PhotoCase{"astronaut.png", 48, 64}),
                         [](const ::testing::TestParamInfo<PhotoCase>& info) {
                             return info.index == 0 ? std::string("forest") : std::string("astronaut");
                         });

}  // namespace
