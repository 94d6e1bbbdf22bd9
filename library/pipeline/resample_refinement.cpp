#include "resample_refinement.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "image_view.h"

namespace {

constexpr int32_t kFailed = -1;
// Below this spread of the twelve outer neighbours a cell is flat enough for
// the bilinear blend.
constexpr int kFlatContrast = 20;

// Quadratic surface c0 + cx x + cy y + cxx x^2 + cxy x y + cyy y^2 around a
// source pixel, x to the right and y downwards in source pixels.
struct Quadratic {
    double c0, cx, cy, cxx, cxy, cyy;
    double At(double x, double y) const {
        return c0 + cx * x + cy * y + cxx * x * x + cxy * x * y + cyy * y * y;
    }
};

// Samples of one channel with clamped coordinates.
class ChannelReader {
  public:
    ChannelReader(const ImageView& v, int32_t channel) : v_(v), channel_(channel), step_(v.Step()) {}
    int operator()(int64_t row, int64_t column) const {
        row = std::min<int64_t>(std::max<int64_t>(row, 0), v_.height - 1);
        column = std::min<int64_t>(std::max<int64_t>(column, 0), v_.width - 1);
        return v_.Row(row, channel_)[column * step_];
    }

  private:
    const ImageView& v_;
    int32_t channel_;
    int32_t step_;
};

// The fit around (row, column) from its 3 x 3 neighbourhood; the divisions
// are 32-bit integer divisions truncating toward zero.
Quadratic Fit(const ChannelReader& p, int64_t row, int64_t column) {
    const int32_t z = p(row, column);
    const int32_t l = p(row, column - 1), r = p(row, column + 1);
    const int32_t u = p(row - 1, column), d = p(row + 1, column);
    const int32_t ul = p(row - 1, column - 1), ur = p(row - 1, column + 1);
    const int32_t dl = p(row + 1, column - 1), dr = p(row + 1, column + 1);
    const int32_t s4 = l + r + u + d, sd = ul + ur + dl + dr;
    Quadratic q;
    q.c0 = double((10 * s4 + 72 * z - 5 * sd) / 92);
    q.cx = double((5 * r + ur + dr - 5 * l - ul - dl) / 14);
    q.cy = double((5 * d + dl + dr - 5 * u - ul - ur) / 14);
    q.cxx = double((56 * (l + r) - 36 * (u + d) + 18 * sd - 112 * z) / 184);
    q.cyy = double((56 * (u + d) - 36 * (l + r) + 18 * sd - 112 * z) / 184);
    q.cxy = double((ul + dr - ur - dl) / 4);
    return q;
}

// Cell borders along one axis: cell j covers destination indices
// borders[j] .. borders[j + 1] - 1.
std::vector<int64_t> CellBorders(int64_t source, int64_t destination, double scale) {
    std::vector<int64_t> borders(size_t(source) + 2);
    borders[0] = 0;
    for (int64_t k = 0; k < source; ++k) borders[size_t(k) + 1] = int64_t((k + 0.5) * scale + 0.5);
    borders[size_t(source) + 1] = destination;
    return borders;
}

double Local(int64_t index, double scale, int64_t cell) {
    const double v = (index + 0.5) / scale - double(cell) + 0.5;
    return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
}

}  // namespace

int32_t RefineUpscaledImage(const ImageView& src, const ImageView& dst) {
    if (dst.width <= src.width || dst.height <= src.height || src.width <= 0 || src.height <= 0 ||
        src.colorOrder != dst.colorOrder || src.interleave != dst.interleave || src.colorOrder == AV_Gray ||
        src.data == nullptr || dst.data == nullptr)
        return kFailed;
    const double sx = double(dst.width) / double(src.width), sy = double(dst.height) / double(src.height);
    std::vector<int64_t> columns, rows;
    try {
        columns = CellBorders(src.width, dst.width, sx);
        rows = CellBorders(src.height, dst.height, sy);
    } catch (...) {
        return kFailed;
    }
    // The first three channels: the colour bytes of four-byte pixels (after
    // the alpha byte for the orders that put it first), or three lines or
    // planes.
    const int32_t first =
        src.interleave == AV_PixelInt && AE_Image::AlphaPlacement(src.colorOrder) == 2 ? 1 : 0;
    const int32_t step = dst.Step();
    for (int32_t channel = first; channel < first + 3; ++channel) {
        const ChannelReader p(src, channel);
        for (int64_t i = 0; i <= src.height; ++i) {
            const int64_t y0 = rows[size_t(i)], y1 = rows[size_t(i) + 1];
            if (y0 >= y1) continue;
            for (int64_t j = 0; j <= src.width; ++j) {
                const int64_t x0 = columns[size_t(j)], x1 = columns[size_t(j) + 1];
                if (x0 >= x1) continue;
                int lo = 255, hi = 0;
                for (int64_t r = i - 2; r <= i + 1; ++r)
                    for (int64_t c = j - 2; c <= j + 1; ++c) {
                        const bool corner = (r == i - 1 || r == i) && (c == j - 1 || c == j);
                        if (corner) continue;
                        const int v = p(r, c);
                        lo = std::min(lo, v);
                        hi = std::max(hi, v);
                    }
                if (hi - lo < kFlatContrast) continue;
                const Quadratic k = Fit(p, i - 1, j - 1), l = Fit(p, i - 1, j);
                const Quadratic n = Fit(p, i, j - 1), o = Fit(p, i, j);
                for (int64_t y = y0; y < y1; ++y) {
                    const double b = Local(y, sy, i);
                    uint8_t* out = dst.Row(y, channel);
                    for (int64_t x = x0; x < x1; ++x) {
                        const double a = Local(x, sx, j);
                        const double v = (1 - a) * (1 - b) * k.At(a, b) + (1 - a) * b * n.At(a, b - 1) +
                                         a * (1 - b) * l.At(a - 1, b) + a * b * o.At(a - 1, b - 1);
                        out[x * step] = v > 255.5 ? 255 : (v < 0.0 ? 0 : static_cast<uint8_t>(v));
                    }
                }
            }
        }
    }
    return 0;
}
