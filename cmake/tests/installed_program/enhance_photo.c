/* A program outside the project that uses the installed library: it
 * decodes a photo, enhances it with the default parameters and writes it
 * as JPEG, then prints the picture size, the number of faces found and the
 * eye boxes of the first face (none when the landmark network was not
 * found). Usage: enhance_photo <photo> <output.jpg> */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <zarada_64.h>

/* The whole file in a malloc'ed buffer; null when unreadable or too big
 * for the decoder's 32-bit size. */
static unsigned char* read_file(const char* path, int32_t* size) {
    FILE* f = fopen(path, "rb");
    unsigned char* bytes = NULL;
    long n = -1;
    if (f != NULL && fseek(f, 0, SEEK_END) == 0) n = ftell(f);
    if (n > 0 && n <= INT32_MAX && fseek(f, 0, SEEK_SET) == 0) bytes = malloc((size_t)n);
    if (bytes != NULL && fread(bytes, 1, (size_t)n, f) != (size_t)n) {
        free(bytes);
        bytes = NULL;
    }
    if (f != NULL) fclose(f);
    *size = (int32_t)n;
    return bytes;
}

int main(int argc, char** argv) {
    static AV_Image img; /* a large record: not on the stack */
    AV_EnhanceHandle* h = trackdonaldtick(AV_RGB, AV_PixelInt);
    unsigned char *in, *out = NULL;
    int32_t inSize = 0, outSize = 0;
    FILE* f = NULL;
    int ok;

    if (argc != 3) {
        fprintf(stderr, "usage: %s <photo> <output.jpg>\n", argv[0]);
        trickdonaldtrick(h);
        return 2;
    }
    in = read_file(argv[1], &inSize);
    goofymickeytweety(&img, AV_RGB, AV_PixelInt);

    ok = in != NULL && h != NULL && mickeyplutodagobert(&img, in, inSize) == 0 &&
         mickeydanielcarl(h, &img) == 0 && goofymickeydagobert(&img, &out, &outSize, AV_FormatJPEG) == 0;
    if (ok) ok = (f = fopen(argv[2], "wb")) != NULL && fwrite(out, 1, (size_t)outSize, f) == (size_t)outSize;
    if (f != NULL && fclose(f) != 0) ok = 0;

    if (ok) {
        printf("%s: %dx%d, %u faces, %d eye boxes\n", donaldtracktick(), (int)img.Width, (int)img.Height,
               (unsigned)img.FaceCount, img.FaceCount > 0 ? (int)img.Faces[0].EyeCount : 0);
    } else {
        char text[AV_TEXT_SIZE] = "";
        if (h != NULL) plutocarlodaniel(h, text);
        fprintf(stderr, "enhance_photo: cannot enhance %s into %s %s\n", argv[1], argv[2], text);
    }
    free(in);
    free(out);
    free(img.Data);
    free(img.Info.IccInputProfile);
    free(img.Info.AlphaData);
    trickdonaldtrick(h);
    return ok ? 0 : 1;
}
