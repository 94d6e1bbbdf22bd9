/*
 * Finds the photo files of a corpus and decodes them into 8-bit BGR matrices. CorpusFiles walks
 * each root, keeps JPEG and PNG files, groups them by PictureKey, keeps the largest file of each
 * group and sorts the chosen paths. ReadPhoto picks the decoder by extension and shrinks any
 * result still above the limit by area averaging. Every decode error ends in an empty matrix.
 */
#include "corpus.h"

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <map>

#include <opencv2/imgproc.hpp>

namespace fs = std::filesystem;

namespace {

// Works byte by byte; the unsigned char cast keeps tolower defined for bytes above 127, so the
// extension and "screenshot" tests ignore case.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The picture a file shows: the wallpaper folder for packages that ship
// sizes under contents/images/, else the name without a size suffix.
std::string PictureKey(const fs::path& p) {
    const std::string s = p.string();
    // Example: "w/pkg/contents/images/1920x1080.jpg" gives "w/pkg", so every size in that package
    // shares one key.
    const auto at = s.find("/contents/images");
    if (at != std::string::npos) return s.substr(0, at);
    // Drop a trailing "_<digits>x<digits>".
    std::string stem = p.stem().string();
    const auto under = stem.rfind('_');
    if (under != std::string::npos) {
        const std::string size = stem.substr(under + 1);
        const auto x = size.find('x');
        // The suffix must be digits with exactly one 'x' and digits on both sides:
        // "sunset_1920x1080" becomes "sunset", while "photo_x12" or "a_1x2x3" stay as they are.
        // The extension is dropped as well, so sunset.jpg and sunset_800x600.png share a key.
        const bool digits = x != std::string::npos && x > 0 && x + 1 < size.size() &&
                            std::all_of(size.begin(), size.end(),
                                        [](char c) { return std::isdigit((unsigned char)c) || c == 'x'; }) &&
                            size.find('x', x + 1) == std::string::npos;
        if (digits) stem.resize(under);
    }
    return (p.parent_path() / stem).string();
}

// base must stay the first member: libjpeg hands a pointer to it back as cinfo->err, and JpegFail
// casts that pointer to the whole struct to reach jump.
struct JpegError {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// Replaces libjpeg's default error_exit, which ends the process, with a jump back to the setjmp in
// ReadJpeg.
void JpegFail(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1); }

// Decodes with the decoder's own downscaling (1/2, 1/4, 1/8) to the
// smallest size that still has a side of at least `maxSide`.
cv::Mat ReadJpeg(const std::string& path, int maxSide) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return {};
    jpeg_decompress_struct cinfo{};
    JpegError err{};
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = JpegFail;
    cv::Mat out;
    // Any libjpeg error after this point returns here with a nonzero value. The decoder and the
    // file are released, and an empty matrix is returned.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::fclose(f);
        return {};
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    const unsigned side = std::max(cinfo.image_width, cinfo.image_height);
    // The denominator doubles while the halved image still has a side of at least maxSide, up to
    // 8. For example, a 4000-pixel side with maxSide 640 stops at 4 (1000 pixels), since 1/8 would
    // give 500.
    unsigned denom = 1;
    while (denom < 8 && side / (denom * 2) >= unsigned(maxSide)) denom *= 2;
    cinfo.scale_num = 1;
    cinfo.scale_denom = denom;
    cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    out.create(int(cinfo.output_height), int(cinfo.output_width), CV_8UC3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.ptr<uint8_t>(int(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
    return out;
}

cv::Mat ReadPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_BGR;
    // A picture with transparency is composited onto the buffer's contents:
    // black, so that every run reads the same pixels.
    cv::Mat out = cv::Mat::zeros(int(image.height), int(image.width), CV_8UC3);
    if (!png_image_finish_read(&image, nullptr, out.data, int(out.step[0]), nullptr)) {
        png_image_free(&image);
        return {};
    }
    return out;
}

}  // namespace

std::vector<std::string> CorpusFiles(const std::vector<std::string>& roots) {
    std::map<std::string, std::pair<uintmax_t, std::string>> largest;
    for (const std::string& root : roots) {
        std::error_code ec;
        if (!fs::is_directory(root, ec)) continue;
        for (auto it = fs::recursive_directory_iterator(root, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            const fs::path& p = it->path();
            const std::string ext = Lower(p.extension().string());
            if (ext != ".jpg" && ext != ".jpeg" && ext != ".png") continue;
            if (Lower(p.string()).find("screenshot") != std::string::npos) continue;
            const uintmax_t size = it->file_size(ec);
            // Strictly greater replaces the holder, so among equal sizes the file met first stays.
            auto& slot = largest[PictureKey(p)];
            if (size > slot.first) slot = {size, p.string()};
        }
    }
    std::vector<std::string> files;
    for (const auto& entry : largest) files.push_back(entry.second.second);
    // The map is ordered by picture key, not by the chosen path; this sort gives the path order
    // the header promises.
    std::sort(files.begin(), files.end());
    return files;
}

cv::Mat ReadPhoto(const std::string& path, int maxSide) {
    const std::string ext = Lower(fs::path(path).extension().string());
    // Only ".png" goes to the PNG reader; every other extension, .jpg and .jpeg included, is
    // decoded as JPEG.
    cv::Mat img = ext == ".png" ? ReadPng(path) : ReadJpeg(path, maxSide);
    if (img.empty()) return img;
    const int side = std::max(img.cols, img.rows);
    if (side > maxSide) {
        // Example: 1000 x 750 with maxSide 640 gives f = 0.64 and 640 x 480. Each side is rounded
        // and kept at least 1.
        const double f = double(maxSide) / side;
        cv::Mat small;
        cv::resize(img, small,
                   cv::Size(std::max(1, int(img.cols * f + 0.5)), std::max(1, int(img.rows * f + 0.5))), 0, 0,
                   cv::INTER_AREA);
        return small;
    }
    return img;
}
