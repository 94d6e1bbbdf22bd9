// Writing a public image record as a JPEG, PNG or TIFF file. The encoding is
// the enhancement library's; what the viewer adds is the choice of the
// format by the wanted path, the save settings of its context, the copy of
// the markers of the photo's own JPEG file, and writing the file so that a
// failed save leaves no partial file (a new file renamed into place).
//
// Every file carries the library's version text; the image's output profile
// is embedded when ShouldEmbedOutputProfile says so and the resolution is the
// one GetSaveResolution chooses. The image keeps its pixels and colour order;
// when the context's interleave is 1 or 2 it is converted to
// pixel-interleaved in place first and stays so. Formats that cannot hold the
// image's colour space refuse it: Lab in JPEG and PNG, grey and CMYK in PNG.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "viewer/driver/image_file_context.h"
#include "zarada_64.h"

namespace viewer {

// Characters SaveImageFile may append to a path: the image's own extension
// (at most five) and ".tif".
constexpr size_t kSaveNameGrowth = 9;

// The path SaveImageFile writes for the wanted path (or file name): the
// wanted one when it ends in ".jpg", ".jpeg", ".tif", ".tiff" or ".png" (any
// case), else with the extension of the image's own file name appended, and
// ".tif" after that when still none of them ends it.
std::u16string PathAsWritten(const std::u16string& wanted, const AV_Image& img);

// Writes the path PathAsWritten gives, choosing the writer by its
// extension. `path` is a buffer of `capacity` characters holding the wanted
// path; on return it holds the path written. -6 when the final path does not
// fit the buffer (nothing written), else the writer's result. The context's
// saveError is then the system's error code of a file that could not be
// written (ENAMETOOLONG for a path over the buffer), else 0.
int32_t SaveImageFile(ImageFileContext& context, char16_t* path, size_t capacity, AV_Image& img);

// -6 file not written; -8 layout conversion, memory, libjpeg failure or an
// image JPEG cannot hold.
int32_t SaveImageFile_IJG(ImageFileContext& context, const char16_t* path, AV_Image& img);
// -6 file not written; -18 libpng failure or an image PNG cannot hold; -8
// layout conversion.
int32_t SaveImageFile_PNG(ImageFileContext& context, const char16_t* path, AV_Image& img);
// -6 file not written; -17 libtiff failure; -8 layout conversion.
int32_t SaveImageFile_TIFF(ImageFileContext& context, const char16_t* path, AV_Image& img);

}  // namespace viewer
