/* The decode export called from C through the shared library: a 2 x 1 RGB
 * PNG, refused inputs, and the caller freeing the record's buffers. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "c_check.h"
#include "zarada_64.h"

static const unsigned char kPng[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D,
                                     0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01,
                                     0x08, 0x02, 0x00, 0x00, 0x00, 0x7B, 0x40, 0xE8, 0xDD, 0x00, 0x00, 0x00,
                                     0x0F, 0x49, 0x44, 0x41, 0x54, 0x08, 0x99, 0x63, 0xE4, 0x12, 0x91, 0x93,
                                     0x93, 0x93, 0x03, 0x00, 0x01, 0xDA, 0x00, 0x98, 0x56, 0x7C, 0xDA, 0x28,
                                     0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

int main(void) {
    /* The record is allocated and zeroed by hand. Only FileName is set before decoding, and it
       must survive the decode. */
    AV_Image* img = (AV_Image*)malloc(sizeof(AV_Image));
    unsigned char bmp[16] = {'B', 'M'};
    if (img == NULL) return 1;
    memset(img, 0, sizeof *img);
    strcpy(img->FileName, "tiny.png");

    /* Each refusal returns -1: a null record, null data with a size, a four-byte buffer, and 16
       bytes starting with B and M. */
    CHECK(mickeyplutodagobert(NULL, kPng, (int32_t)sizeof kPng) == -1);
    CHECK(mickeyplutodagobert(img, NULL, 100) == -1);
    CHECK(mickeyplutodagobert(img, kPng, 4) == -1);
    CHECK(mickeyplutodagobert(img, bmp, (int32_t)sizeof bmp) == -1);
    /* After the refusals the record still has no pixel buffer. Its colour order and interleave
       show it was initialised as RGB pixel-interleaved. */
    CHECK(img->Data == NULL && img->ColorOrder == AV_RGB && img->Interleave == AV_PixelInt);

    CHECK(mickeyplutodagobert(img, kPng, (int32_t)sizeof kPng) == 0);
    CHECK(strcmp(img->FileName, "tiny.png") == 0);
    /* BytesPerLine is 16, more than the 6 bytes two RGB pixels take, so rows must be stepped by
       BytesPerLine rather than Width * 3. */
    CHECK(img->Width == 2 && img->Height == 1 && img->BytesPerLine == 16);
    CHECK(img->Info.FileFormat == AV_FormatPNG);
    CHECK(img->Data != NULL && img->Data[0] == 10 && img->Data[5] == 60);
    /* Every buffer the decode allocated is released by the caller with free, and the record too. */
    free(img->Data);
    free(img->Info.IccInputProfile);
    free(img->Info.AlphaData);
    free(img);
    if (failures == 0) printf("decode export from C: ok\n");
    return failures == 0 ? 0 : 1;
}
