// The instance's resize object: crops the working image to a rectangle and
// resamples it to the size of a destination image, together with the two
// companion buffers of an engine image (its alpha plane and the residual of
// colour management), so that they keep matching the pixels.
//
// InitResizeInfo writes the geometry of a call (mode, crop rectangle, scale,
// what is needed); Process consumes it. The weight and index tables of the
// separable resampling belong to the object and are rebuilt by every
// resampling, so one object serves one resize at a time.
#pragma once

#include <cstdint>

#include "analysis/aligned_memory.h"
#include "analysis/kernel_path.h"

class AE_Image;
struct ImageView;

// ResizeMode values.
enum ResizeMode : int32_t {
    kResizeDefault = 0,  // kernel chosen from the mean scale factor
    kResizeBicubic = 1,
    kResizeBiquadratic = 2,
    kResizeBilinear = 3,
    kResizeNearest = 4,
};

class CAE_Resize {
  public:
    CAE_Resize() = default;
    ~CAE_Resize() = default;
    CAE_Resize(const CAE_Resize&) = delete;
    CAE_Resize& operator=(const CAE_Resize&) = delete;

    // The resize step: a plain copy when neither crop nor scale is needed, a
    // crop, or a resampling of the crop into `dst` by the mode (a mode
    // outside 0..4 counts as 0). 0; -1 for mismatched images, a source
    // without colour management set up, a failed allocation or resampling;
    // -2 when the alpha plane of the temporary crop cannot be allocated; -31
    // when a residual buffer cannot be allocated. Marks both images resized
    // (except after the plain copy) and fills their resize records. After a
    // crop or a scaling the source's residual buffer is freed with
    // std::free: the images must own their residual buffers.
    int32_t Process(AE_Image& src, AE_Image& dst);

    // Copies the crop rectangle of `src` (pixels, residual and alpha plane
    // where both images have them) into `dst` of the crop's size. 0 or -1.
    int32_t CropImage(const AE_Image& src, AE_Image& dst) const;
    // Nearest neighbour from the crop rectangle of `src` onto all of `dst`.
    // 0 or -1.
    int32_t ResampleNearest(const AE_Image& src, AE_Image& dst) const;

    // Separable resampling of all of `src` onto all of `dst` with one kernel
    // (0 cubic, 1 quadratic, 2 linear, 3 windowed sine) on both axes; for the
    // cubic kernel a negative parameter stands for the object's. 0 or -1.
    int32_t Resample(AE_Image& src, AE_Image& dst, int32_t kernel, double parameter);
    // The default mode: each axis gets the kernel of its own scale factor
    // (windowed sine below 0.75, cubic up to 2.5, a cubic that sharpens
    // towards parameter 0.8 up to 3.99, linear above), and an enlargement by
    // at least 3.99 on both axes of a colour image is refined. 0 or -1.
    int32_t ResampleDefault(AE_Image& src, AE_Image& dst);

    // Builds one axis's tables from `sourceSize` to `destinationSize`
    // (the old ones are freed) and returns the taps, 0 on failure.
    int32_t ComputeWeights(int32_t sourceSize, int32_t destinationSize, AlignedArray<int16_t>& weights,
                           AlignedArray<int32_t>& indices, int32_t kernel, double parameter);
    // Horizontal pass over one single-channel line into `width` outputs.
    void FilterRowH(const uint8_t* source, uint8_t* output, int32_t width) const;
    // Vertical pass: destination line `row` from the filtered rows of its
    // taps (rows[k] for tap k).
    void FilterRowsV(const uint8_t* const* rows, uint8_t* output, int32_t width, int32_t row) const;

    double cubicParameter = 0.5;
    AlignedArray<int16_t> horizontalWeights;  // destination width x horizontal taps
    AlignedArray<int16_t> verticalWeights;    // destination height x vertical taps
    int32_t horizontalTaps = 0;
    int32_t verticalTaps = 0;
    AlignedArray<int32_t> horizontalIndices;  // source column of each weight
    AlignedArray<int32_t> verticalIndices;    // source row of each weight
    int32_t kernel = 0;                       // kernel of the last resampling (of the horizontal axis)

    // Geometry of the current call, written by InitResizeInfo.
    int32_t mode = 0;                                                  // ResizeMode
    int32_t cropTop = 0, cropLeft = 0, cropBottom = 0, cropRight = 0;  // inclusive
    double scaleX = 1.0;                                               // destination width / crop width
    double scaleY = 1.0;
    double inputMegapixels = -1.0;
    int32_t cropNeeded = 0;
    int32_t scaleNeeded = 0;

    // Scalar reference or vector form of the vertical pass (same bytes).
    KernelPath path = KernelPath::Vector;

  private:
    int32_t CopyPlain(AE_Image& src, AE_Image& dst) const;
    int32_t Scale(AE_Image& src, AE_Image& dst);
    // The method of `mode` from `from` (the crop, or the source itself) or,
    // for nearest neighbour, from the crop rectangle of `uncropped`.
    int32_t WithMode(int32_t mode, const ImageView& from, const ImageView& uncropped, const ImageView& dst,
                     bool* alphaResampled);
    int32_t CropView(const ImageView& src, const ImageView& dst) const;
    int32_t NearestView(const ImageView& src, const ImageView& dst) const;
    // Both axes with their own kernel and parameter; *alphaResampled tells
    // whether the alpha byte of four-byte pixels was one of the channels.
    int32_t ResampleView(const ImageView& src, const ImageView& dst, int32_t kernelX, double parameterX,
                         int32_t kernelY, double parameterY, bool* alphaResampled);
    int32_t DefaultView(const ImageView& src, const ImageView& dst, bool* alphaResampled);
};

// A new resize object, or null when it cannot be allocated.
CAE_Resize* CreateResize();
