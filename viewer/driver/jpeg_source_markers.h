// The markers of the last JPEG read that a JPEG save of the same photo
// carries over: its APP and COM markers except the ones the encoder writes
// itself (JFIF, Adobe, ICC profile), with the EXIF thumbnail cut off.
#pragma once

#include <vector>

#include "imageio/load_image.h"
#include "viewer/driver/image_file_context.h"
#include "zarada_64.h"

namespace viewer {

// The markers to copy into a JPEG save of `img`, pointing into the context's
// decompression object (valid until the next JPEG read). None when the
// context holds no markers or they belong to another file than the one the
// image was read from, so that no save carries the EXIF of a different photo.
std::vector<CAE_LoadJPG::ExtraMarker> SelectSourceMarkers(const ImageFileContext& context,
                                                          const AV_Image& img);

}  // namespace viewer
