/* A plain C caller of every function the public header declares, apart
 * from the two interactive red-eye calls: one image is made, enhanced in
 * place and into a second record, encoded, decoded again, and the
 * parameters go through a parameter file. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "c_check.h"
#include "zarada_64.h"

/* The test image is 48 x 40 pixels with three bytes each and no row padding, so every record below
   uses W * 3 = 144 bytes a line. */
enum { W = 48, H = 40 };

static void fill(AV_Image* img, unsigned char* pixels) {
    int i;
    goofymickeytweety(img, AV_RGB, AV_PixelInt);
    /* Each byte falls in 30 to 229, because the sum modulo 200 is shifted by 30; for example, i =
       3 gives 3 * 37 + 1 * 11 = 122, which becomes 152. */
    for (i = 0; i < W * H * 3; ++i) pixels[i] = (unsigned char)((i * 37 + i / 3 * 11) % 200 + 30);
    img->Width = W;
    img->Height = H;
    img->BytesPerLine = W * 3;
    img->Data = pixels;
}

int main(void) {
    /* These are static, so every record and buffer starts zero-filled and the three 5760-byte
       buffers stay off the stack. */
    static AV_Image src, dst, decoded;
    static unsigned char pixels[W * H * 3], copy[W * H * 3], out[W * H * 3];
    AV_EnhancePars pars;
    AV_ProcessOptions options;
    AV_EnhanceStatistics stats;
    char text[AV_TEXT_SIZE];
    /* mkstemp rewrites the trailing XXXXXX in place, so the template must be a writable array and
       not a pointer to a literal. */
    char parFile[] = "/tmp/all_exports_ctest_XXXXXX";
    unsigned char* encoded = NULL;
    int32_t encodedSize = 0;
    int fd;
    AV_EnhanceHandle* h = trackdonaldtick(AV_RGB, AV_PixelInt);

    CHECK(h != NULL);
    /* Every call below takes the handle, so main stops here rather than passing NULL on. */
    if (h == NULL) return 1;
    CHECK(tricktrackdonald(h) == NULL);
    CHECK(donaldtracktick() != NULL && strncmp(donaldtracktick(), "ZIRIDA", 6) == 0);

    fd = mkstemp(parFile);
    CHECK(fd >= 0);
    if (fd >= 0) {
        close(fd);
        CHECK(clarabelladaisygoofy(h, parFile) == 0);
        /* Zeroing pars first means the values the next call leaves can only have come from the
           file just written. */
        memset(&pars, 0, sizeof(pars));
        CHECK(plutomickeyminnie(h, &pars, parFile) == 0);
        /* The temporary file is removed once it has been read back. */
        unlink(parFile);
    }
    /* Per-image corrections are not kept in parameter files: set them now. */
    CHECK(donalddilbertgustav(h, &pars) == 0);
    pars.brightness = 0.2f;
    CHECK(gundelclarabelladaisy(h, &pars) == 0);

    fill(&src, pixels);
    memcpy(copy, pixels, sizeof(pixels));
    CHECK(minniegundelgoofy(h, &src) == 0);
    CHECK(mickeydanielcarl(h, &src) == 0);
    /* The call must have changed at least one byte in place; copy still holds the bytes from
       before the call. */
    CHECK(memcmp(copy, pixels, sizeof(pixels)) != 0);
    CHECK(src.EngineImage != NULL);

    /* The earlier call changed pixels in place, so the source is refilled with the original
       pattern before the call into a second record. */
    fill(&src, pixels);
    goofymickeytweety(&dst, AV_RGB, AV_PixelInt);
    dst.Width = W;
    dst.Height = H;
    dst.BytesPerLine = W * 3;
    dst.Data = out;
    tweetymickeygoofy(&options);
    /* The crop limits are set to the last row and column index, 39 and 47. The check below then
       expects out to match the source bytes exactly. */
    options.CropBottom = H - 1;
    options.CropRight = W - 1;
    CHECK(roadrunnermickeygoofy(h, &src, &dst, &options) == 0);
    CHECK(memcmp(out, pixels, sizeof(out)) == 0);

    CHECK(tweetyplutosylvester(h, &stats) == 0);
    CHECK(plutocarlodaniel(h, text) == 0);

    CHECK(goofymickeydagobert(&src, &encoded, &encodedSize, AV_FormatPNG) == 0);
    CHECK(encoded != NULL && encodedSize > 8);
    goofymickeytweety(&decoded, AV_RGB, AV_PixelInt);
    dagobertdaisydaniel(&decoded.Info);
    if (encoded != NULL) {
        CHECK(mickeyplutodagobert(&decoded, encoded, encodedSize) == 0);
        CHECK(decoded.Width == W && decoded.Height == H);
        free(encoded);
    }
    /* The decoded record's pixel, profile and alpha buffers belong to the caller and are released
       with free. */
    free(decoded.Data);
    free(decoded.Info.IccInputProfile);
    free(decoded.Info.AlphaData);

    trickdonaldtrick(h);
    if (failures == 0) printf("all_exports_ctest: all checks passed\n");
    /* The exit status is 0 only when no CHECK failed. */
    return failures == 0 ? 0 : 1;
}
