// Whether an image file held in memory is complete, before it is enhanced.
// The decoders paper over a JPEG that ends early or holds corrupt data (made
// up rows, libjpeg's warnings), and a PNG or TIFF cut short only fails to
// decode: either way a file still being uploaded would be enhanced, or moved
// unprocessed, while its writer goes on. The enhancer refuses such a source
// with a code that leaves it where it is.
#pragma once

#include <cstddef>
#include <string>

// Empty when the file is complete, or of a format not checked here; else
// why it is not. JPEG: a full entropy decode at 1/8 scale that raises no
// libjpeg warning. PNG: every chunk present up to IEND. TIFF: every strip
// or tile of the first image inside the file.
std::string IncompleteSourceReason(const unsigned char* data, size_t size);
