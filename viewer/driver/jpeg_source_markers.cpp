#include "viewer/driver/jpeg_source_markers.h"

#include <cstring>

namespace viewer {

namespace {

bool Begins(const jpeg_marker_struct& m, const char* prefix, size_t length) {
    return m.data_length >= length && std::memcmp(m.data, prefix, length) == 0;
}

// Bytes of the APP1 header "Exif\0\0" before the TIFF block the thumbnail
// offset counts from.
constexpr unsigned int kExifHeader = 6;

}  // namespace

std::vector<CAE_LoadJPG::ExtraMarker> SelectSourceMarkers(const ImageFileContext& context,
                                                          const AV_Image& img) {
    std::vector<CAE_LoadJPG::ExtraMarker> out;
    if (!context.jpeg || !context.jpeg->m_decompressCreated || context.jpegSource.empty()) return out;
    if (std::strncmp(context.jpegSource.c_str(), img.FileName, sizeof img.FileName) != 0) return out;
    for (jpeg_saved_marker_ptr m = context.jpeg->m_decompress.marker_list; m != nullptr; m = m->next) {
        const int code = m->marker;
        // The encoder writes its own JFIF or Adobe marker for the colour
        // space it writes, and the output profile; a source's would
        // contradict them.
        if (code == JPEG_APP0 + 2) continue;
        if (code == JPEG_APP0 && Begins(*m, "JFIF", 5)) continue;
        if (code == JPEG_APP0 + 14 && Begins(*m, "Adobe", 5)) continue;
        unsigned int length = m->data_length;
        if (code == JPEG_APP0 + 1 && Begins(*m, "Exif", 5) && context.thumbnailLength > 0 &&
            uint64_t(length) ==
                uint64_t(context.thumbnailLength) + uint64_t(context.thumbnailOffset) + kExifHeader)
            length -= unsigned(context.thumbnailLength);
        out.push_back({code, m->data, length});
    }
    return out;
}

}  // namespace viewer
