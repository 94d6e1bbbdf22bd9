// A block of memory kept between photos that working matrices of any size
// up to the block's are laid over. The block comes from AllocateFrame, so a
// large one sits on huge pages where the kernel offers them: the first
// photo pays a fault per 2 MiB rather than per 4 KiB page, and later photos
// of no larger size touch no fresh memory at all.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

#include <opencv2/core.hpp>

class AE_KeptFrame {
  public:
    // A continuous matrix of `dims` dimensions of the given sizes and type
    // over the start of the block, which grows (its contents lost) when it
    // is too small. The matrix does not own the memory: it is valid until
    // the next call or the block's end. Throws std::bad_alloc when the block
    // cannot grow.
    cv::Mat Matrix(int dims, const int* sizes, int type);
    cv::Mat Matrix(int rows, int cols, int type);

    size_t Bytes() const { return bytes_; }

  private:
    struct Free {
        void operator()(void* p) const { std::free(p); }
    };
    std::unique_ptr<void, Free> block_;
    size_t bytes_ = 0;
};
