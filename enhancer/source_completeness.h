// Whether an image file held in memory is complete, before it is enhanced.
// The decoders paper over a JPEG that ends early or holds corrupt data (made
// up rows, libjpeg's warnings), and a PNG, TIFF or WebP cut short, or an
// empty file, only fails to decode: either way a file still being uploaded
// would be enhanced, or moved unprocessed, while its writer goes on. The
// enhancer refuses such a source with a code that leaves it where it is.
#pragma once

#include <cstddef>
#include <string>

#include "imageio/decode_limits.h"

// Empty when the file is complete, of a format not checked here, or one the
// library's decoder refuses whole (too large, not an image); else why it is
// not complete. Every file: not empty, not ending inside an image format's
// signature. JPEG: an entropy decode at 1/8 scale, under the library's own
// memory cap and scan limit, that raises no libjpeg warning. PNG: every
// chunk present up to IEND. TIFF, and the camera raw files built on its
// structure (DNG, CR2, NEF, ORF, RW2, ...): every directory of the chain,
// every sub-directory and EXIF directory, their values and every strip,
// tile or embedded JPEG they point at inside the file (a camera writes a
// small preview first and the raw data last). CR3: every top-level box
// inside the file. WebP: the size of the RIFF header inside the file.
// BigTIFF: a header that names its first directory inside the file, and
// every strip or tile of the first image inside it.
std::string IncompleteSourceReason(const unsigned char* data, size_t size);

// The check under the deadline of the source's decode, a point on the
// processor-time clock of the calling thread (WorkDeadlineFromNow): the
// walks read the clock as they go and stop once it has passed (`tooSlow`;
// the reason is then empty), so that no file makes the check outlast the
// time bound of the decode that follows it.
struct SourceCheck {
    std::string incomplete;  // as IncompleteSourceReason
    bool tooSlow = false;
};
SourceCheck CheckSource(const unsigned char* data, size_t size, WorkDeadline deadline);
