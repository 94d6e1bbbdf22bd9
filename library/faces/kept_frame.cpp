/*
 * Hands out matrices over one kept memory block that only grows: a request that fits reuses the
 * block, and a larger one replaces it. The matrix does not own the block, so it stays valid only
 * until a larger request replaces it.
 */
#include "kept_frame.h"

#include <new>

#include "imageio/frame_memory.h"

cv::Mat AE_KeptFrame::Matrix(int dims, const int* sizes, int type) {
    size_t bytes = CV_ELEM_SIZE(type);
    for (int d = 0; d < dims; ++d) bytes *= size_t(sizes[d] > 0 ? sizes[d] : 0);
    if (bytes > bytes_) {
        block_.reset();
        bytes_ = 0;
        block_.reset(AllocateFrame(bytes));
        if (block_ == nullptr) throw std::bad_alloc();
        bytes_ = bytes;
    }
    return cv::Mat(dims, sizes, type, block_.get());
}

cv::Mat AE_KeptFrame::Matrix(int rows, int cols, int type) {
    const int sizes[2] = {rows, cols};
    return Matrix(2, sizes, type);
}
