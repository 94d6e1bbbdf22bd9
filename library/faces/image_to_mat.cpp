/*
 * Presents the engine image's pixel buffer to OpenCV as a red, green, blue matrix.
 * ConvertImageToMat wraps pixel-interleaved buffers directly and first merges line- or
 * plane-interleaved ones into a pixel-interleaved matrix. ConvertMatByOrder then puts either into
 * red, green, blue order by a colour conversion or a channel copy, or, for RGB, by sharing the
 * source.
 */
#include "image_to_mat.h"

#include <vector>

#include <opencv2/imgproc.hpp>

#include "pipeline/engine_image.h"

namespace {

// Any order not listed, Lab included, counts as three bytes per pixel.
int ChannelsOfOrder(int32_t order) {
    switch (order) {
        case AV_Gray:
            return 1;
        case AV_CMYK:
        case AV_BGRA:
        case AV_RGBA:
        case AV_ABGR:
        case AV_ARGB:
            return 4;
        default:
            return 3;
    }
}

}  // namespace

void ConvertMatByOrder(const cv::Mat& source, cv::Mat& color, cv::Mat& alpha, int32_t colorOrder) {
    // Copies three chosen source channels into a new colour matrix and one into the alpha matrix;
    // for BGRA, source channel 2 (red) lands in colour channel 0.
    auto pick = [&](int c0, int c1, int c2, int a) {
        color.create(source.rows, source.cols, CV_8UC3);
        const int fromTo[] = {c0, 0, c1, 1, c2, 2};
        cv::mixChannels(&source, 1, &color, 1, fromTo, 3);
        alpha.create(source.rows, source.cols, CV_8UC1);
        const int alphaFromTo[] = {a, 0};
        cv::mixChannels(&source, 1, &alpha, 1, alphaFromTo, 1);
    };
    switch (colorOrder) {
        case AV_RGB:
            color = source;
            break;
        case AV_BGR:
            cv::cvtColor(source, color, cv::COLOR_BGR2RGB);
            break;
        case AV_Gray:
            cv::cvtColor(source, color, cv::COLOR_GRAY2RGB);
            break;
        case AV_Lab:
            cv::cvtColor(source, color, cv::COLOR_Lab2RGB);
            break;
        case AV_BGRA:
            pick(2, 1, 0, 3);
            break;
        case AV_RGBA:
            pick(0, 1, 2, 3);
            break;
        case AV_ABGR:
            pick(3, 2, 1, 0);
            break;
        case AV_ARGB:
            pick(1, 2, 3, 0);
            break;
        default:  // CMYK: no colour picture is defined
            color.release();
            break;
    }
}

int32_t ConvertImageToMat(const AE_Image& image, cv::Mat& color, cv::Mat& alpha) {
    if (image.data == nullptr || image.width == 0 || image.height == 0) {
        color.release();
        return 0;
    }
    const int rows = int(image.height);
    const int cols = int(image.width);
    const size_t line = size_t(image.bytesPerLine);
    const int channels = ChannelsOfOrder(image.colorOrder);
    // A grey image marked line-interleaved has a single line per row.
    const int32_t interleave =
        channels == 1 && image.interleave == AV_LineInt ? AV_PixelInt : image.interleave;
    if (interleave == AV_PixelInt) {
        const cv::Mat source(rows, cols, CV_MAKETYPE(CV_8U, channels), image.data, line);
        ConvertMatByOrder(source, color, alpha, image.colorOrder);
        return 0;
    }
    // Line-interleaved rows hold one line per channel; plane-interleaved
    // images one plane of `rows` lines per channel. Both are gathered into a
    // pixel-interleaved matrix of their own.
    std::vector<cv::Mat> planes;
    for (int c = 0; c < channels; ++c) {
        // Example with three channels: line-interleaved channel 1 starts one line in and steps
        // three lines per row, while plane-interleaved channel 1 starts `rows` lines in and steps
        // one line.
        uint8_t* first = interleave == AV_LineInt ? image.data + size_t(c) * line
                                                  : image.data + size_t(c) * size_t(rows) * line;
        const size_t step = interleave == AV_LineInt ? line * size_t(channels) : line;
        planes.emplace_back(rows, cols, CV_8UC1, first, step);
    }
    cv::Mat merged;
    // merge copies the samples, so the result no longer shares the image buffer.
    cv::merge(planes, merged);
    ConvertMatByOrder(merged, color, alpha, image.colorOrder);
    return 0;
}
