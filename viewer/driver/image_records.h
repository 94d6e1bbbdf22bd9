// Record-level routines beneath the viewer's image-file reading and writing:
// allocation, freeing and copying of pixel buffers, alpha planes and ICC
// profiles; the red/blue swap and the conversion into the wanted layout; a
// whole file read into the context; the colour space of an ICC profile;
// whether an output profile is embedded; the resolution written on saving.
//
// Every buffer hung on a record here comes from the C heap and is released
// by FreeImageMemory or replaced by the next allocation. Routines return 0 or
// a negative code with the text in the context's error text, unless a line
// says otherwise.
#pragma once

#include <cstdint>

#include "viewer/driver/image_file_context.h"
#include "zarada_64.h"

namespace viewer {

// Pixel buffer (zero-filled; pixel lines of width x 3 bytes, x 4 for CMYK and
// the alpha orders, rounded up to 16) and alpha plane of width x height
// bytes. A buffer of the needed size is kept with its contents. -8 (size,
// memory) or -19 (alpha order not pixel-interleaved); the geometry is
// written on success only.
int32_t AllocateMemory(ImageFileContext& context, AV_Image& img, int32_t width, int32_t height,
                       int32_t interleave, int32_t colorOrder, bool withAlpha);
// Frees pixels, profiles, alpha plane and the face results' landmark
// arrays, clears size and file name and resets the EXIF facts; colour order
// and interleave stay.
void FreeImageMemory(ImageFileContext& context, AV_Image& img);
// Everything but the pixels: file name, engine back pointer, EXIF facts,
// alpha plane, both profiles, resolution and source format.
int32_t CopyMetaData(ImageFileContext& context, const AV_Image& source, AV_Image& destination);
// Pixels, geometry and layout, then CopyMetaData.
int32_t CreateCopy(ImageFileContext& context, const AV_Image& source, AV_Image& destination);
// Copies `length` bytes into the input (`input` true) or output profile
// slot; a length of 0 or less empties the slot.
int32_t SetImageIccProfile(ImageFileContext& context, AV_Image& img, bool input, const unsigned char* data,
                           int32_t length);
// Lengthens pixel lines to bytesPerPixel x width. -19 (no text) unless
// pixel-interleaved.
int32_t WidenImageLines(ImageFileContext& context, AV_Image& img, int32_t bytesPerPixel);
// 1 when swapped or nothing to swap (grey, CMYK, Lab), 0 when refused (a
// red/blue order that is not pixel-interleaved, or lines too short).
int32_t SwapRedBlue(ImageFileContext& context, AV_Image& img);
// Brings a decoded pixel-interleaved image into the context's colour order
// and interleave. 0, -1 (empty, not pixel-interleaved, swap refused) or the
// layout conversion's code.
int32_t ConvertToWantedLayout(ImageFileContext& context, AV_Image& img);
// The colour order a profile's colour space stands for: CMYK 3, grey 2, Lab
// 4, RGB the context's colour order. False for other spaces and for bytes
// that are not a profile.
bool GetProfileColorOrder(ImageFileContext& context, const unsigned char* profile, int32_t length,
                          int32_t& colorOrder);
// 1 when the output profile is to be embedded in a saved file: bytes
// present, no colour-management error, not a default-profile keyword.
int32_t ShouldEmbedOutputProfile(ImageFileContext& context, const AV_Image& img);
// The resolution to write under the context's save mode and default: the
// unit (1 inch, 2 centimetre) with x and y, or -32768 (x and y -1) when none
// is written.
int32_t GetSaveResolution(ImageFileContext& context, const AV_Image& img, double& x, double& y);
// Reads the whole file into the context's buffer (one zero byte more), which
// stays until the next call. 0 or -7 (no text; no buffer then).
int32_t ReadFileToMemory(ImageFileContext& context, const char16_t* path, const unsigned char*& data,
                         uint64_t& length);

}  // namespace viewer
