/*
 * Steps shared by the encoders, and the choice of one. PrepareImageForEncoding brings a record
 * into pixel interleave and checks that it can be encoded before an encoder reads it.
 * SaveImageToMemory builds the codec object for the format and reports whether its encoder
 * returned 0.
 */
#include "imageio/image_encoders.h"

#include "imageio/encode_support.h"

int32_t PrepareImageForEncoding(CAE_LoadImage& codec, AV_Image& img, const char* encoder, int32_t failure) {
    int32_t result = 0;
    // Both checks run in turn. A record already in pixel interleave needs neither conversion, and
    // `result` stays 0. A failed conversion returns its own code before the encodability check.
    if (codec.m_requestedInterleave == AV_LineInt) result = codec.LineToPixelInt(img);
    if (codec.m_requestedInterleave == AV_PlaneInt) result = codec.PlaneToPixelInt(img);
    if (result != 0) return result;
    if (!IsEncodableImage(img)) {
        codec.SetMessage("Image without pixels, with a wrong size or in a layout %s cannot encode. ",
                         encoder);
        return failure;
    }
    return 0;
}

bool SaveImageToMemory(unsigned char*& buffer, uint64_t& size, AV_Image& img, int32_t format) {
    switch (format) {
        case AV_FormatJPEG: {
            CAE_LoadJPG codec;
            return codec.SaveImageFile_IJG(buffer, size, img) == 0;
        }
        case AV_FormatTIFF: {
            CAE_LoadTiff codec;
            return codec.SaveImageFile_TIFF(buffer, size, img) == 0;
        }
        case AV_FormatPNG: {
            CAE_LoadPNG codec;
            return codec.SaveImageFile_PNG(buffer, size, img) == 0;
        }
        default:
            return false;
    }
}
