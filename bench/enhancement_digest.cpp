// Fingerprints of the default enhancement's output, for checking that a
// change to the library leaves its bytes as they were.
//
// For every photo of the shared photo folder and a 4000 x 3000 enlargement
// of the forest photo (the one enhancement_bench measures), in both colour
// orders, with one thread and with OpenCV's default threads, the program
// decodes, enhances with the default options and encodes as JPEG through the
// library's exports, and prints one line per run:
//   <photo> <order> <threads> <width>x<height> pixels=<hash> jpeg=<hash>
// One instance per colour order and thread setting serves all photos in
// turn, as in a batch, so buffers kept from an earlier photo are exercised.
//
// usage: enhancement_digest [--check FILE]
//   without --check the lines go to standard output (save them as the
//   reference); with it every line is compared with FILE's and the program
//   exits 1 when one differs or is missing.
#include <dirent.h>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <opencv2/core/utility.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench_photos.h"
#include "testing/shared_data.h"
#include "zarada_64.h"

namespace {

using bench_photos::Bytes;
using bench_photos::ReadFile;

uint64_t Fnv1a(uint64_t h, const unsigned char* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}
constexpr uint64_t kFnvStart = 14695981039346656037ull;

std::string Hex(uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

int BytesPerPixel(int32_t order) {
    switch (order) {
        case AV_BGR:
        case AV_RGB:
            return 3;
        case AV_BGRA:
        case AV_RGBA:
            return 4;
        default:
            return 1;
    }
}

struct Record {
    AV_Image img;
    explicit Record(int32_t order) { goofymickeytweety(&img, order, AV_PixelInt); }
    ~Record() {
        std::free(img.Data);
        std::free(img.Info.IccInputProfile);
        std::free(img.Info.AlphaData);
        for (AV_FaceResult& face : img.Faces) std::free(face.Landmarks);
    }
};

// One run's line, or an error text in its place.
std::string Run(AV_EnhanceHandle* handle, const Bytes& file, int32_t order) {
    Record r(order);
    AV_Image& img = r.img;
    if (mickeyplutodagobert(&img, file.data(), int32_t(file.size())) != 0) return "decode-failed";
    // The decoder gives red first; a blue-first instance gets the bytes
    // swapped, as a caller working in that order would hand them over.
    if (order == AV_BGR && img.ColorOrder == AV_RGB) {
        for (int32_t y = 0; y < img.Height; ++y) {
            unsigned char* p = img.Data + size_t(y) * size_t(img.BytesPerLine);
            for (int32_t x = 0; x < img.Width; ++x) std::swap(p[3 * x], p[3 * x + 2]);
        }
        img.ColorOrder = AV_BGR;
    }
    if (bench_photos::EnhanceInPlace(handle, img) != 0) return "enhance-failed";
    uint64_t pixels = kFnvStart;
    const size_t rowBytes =
        std::min<size_t>(size_t(img.BytesPerLine), size_t(img.Width) * BytesPerPixel(img.ColorOrder));
    for (int32_t y = 0; y < img.Height; ++y)
        pixels = Fnv1a(pixels, img.Data + size_t(y) * size_t(img.BytesPerLine), rowBytes);
    unsigned char* out = nullptr;
    int32_t size = 0;
    if (goofymickeydagobert(&img, &out, &size, AV_FormatJPEG) != 0) return "encode-failed";
    const uint64_t jpeg = Fnv1a(kFnvStart, out, size_t(size));
    std::free(out);
    return std::to_string(img.Width) + "x" + std::to_string(img.Height) + " pixels=" + Hex(pixels) +
           " jpeg=" + Hex(jpeg);
}

}  // namespace

int main(int argc, char** argv) {
    std::string checkFile;
    if (argc == 3 && std::strcmp(argv[1], "--check") == 0) {
        checkFile = argv[2];
    } else if (argc != 1) {
        std::cerr << "usage: enhancement_digest [--check FILE]\n";
        return 2;
    }
    bench_photos::UseBuildModels();
    const std::string dir = testing_support::SharedDir();
    const std::string photoDir = dir + "/testdata/photos";
    std::vector<std::pair<std::string, Bytes>> photos;
    if (DIR* d = dir.empty() ? nullptr : opendir(photoDir.c_str())) {
        std::vector<std::string> names;
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        closedir(d);
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) photos.emplace_back(name, ReadFile(photoDir + "/" + name));
    }
    if (photos.empty()) {
        std::cerr << "enhancement_digest: no shared photos (set ZIRIDA_SHARED_DIR)\n";
        return 2;
    }
    Bytes enlarged;
    for (const auto& p : photos)
        if (p.first == "path-forest.jpg") enlarged = bench_photos::Enlargement(p.second, 4000, 3000);
    if (!enlarged.empty()) photos.emplace_back("path-forest-4000x3000", std::move(enlarged));

    const int defaultThreads = cv::getNumThreads();
    std::vector<std::string> lines;
    for (int32_t order : {AV_BGR, AV_RGB}) {
        for (int threads : {1, defaultThreads}) {
            // Creation sets OpenCV's thread count from ZIRIDA_THREADS (one
            // thread when unset); 0 leaves the count set here.
            cv::setNumThreads(threads);
            setenv("ZIRIDA_THREADS", "0", 1);
            AV_EnhanceHandle* handle = trackdonaldtick(order, AV_PixelInt);
            if (handle == nullptr) {
                std::cerr << "enhancement_digest: no instance\n";
                return 2;
            }
            for (const auto& p : photos) {
                const std::string key = p.first + (order == AV_BGR ? " bgr" : " rgb") +
                                        (threads == 1 ? " one-thread" : " default-threads");
                lines.push_back(key + " " + Run(handle, p.second, order));
            }
            trickdonaldtrick(handle);
        }
    }
    cv::setNumThreads(defaultThreads);

    if (checkFile.empty()) {
        for (const std::string& l : lines) std::cout << l << '\n';
        return 0;
    }
    std::map<std::string, std::string> reference;
    std::ifstream in(checkFile);
    for (std::string l; std::getline(in, l);) {
        std::istringstream words(l);
        std::string a, b, c;
        words >> a >> b >> c;
        reference[a + " " + b + " " + c] = l;
    }
    int differ = 0;
    for (const std::string& l : lines) {
        std::istringstream words(l);
        std::string a, b, c;
        words >> a >> b >> c;
        const auto it = reference.find(a + " " + b + " " + c);
        const bool same = it != reference.end() && it->second == l;
        std::cout << (same ? "same    " : "DIFFERS ") << l << '\n';
        if (!same) {
            ++differ;
            if (it != reference.end()) std::cout << "   was  " << it->second << '\n';
        }
    }
    std::cout << (differ == 0 ? "all outputs as in the reference\n" : "some outputs differ\n");
    return differ == 0 ? 0 : 1;
}
