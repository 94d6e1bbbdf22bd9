/* A plain C caller of the instance exports: creation and deletion, and the
 * handle checks every export that takes a handle runs first. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "c_check.h"
#include "zarada_64.h"

/* Something that is not an instance: big enough for any read of a check,
 * aligned like a real allocation. */
typedef union FakeHandle {
    unsigned char bytes[8192];
    long double align;
} FakeHandle;

/* Runs every export that takes a handle on h and checks the expected code;
 * the record and buffer arguments are valid, so only the handle decides. */
static void check_handle_exports(AV_EnhanceHandle* h, int32_t expected) {
    AV_EnhancePars pars;
    char text[AV_TEXT_SIZE];
    memset(&pars, 0x5A, sizeof(pars));
    memset(text, 0x5A, sizeof(text));
    CHECK(gundelclarabelladaisy(h, &pars) == expected);
    CHECK(donalddilbertgustav(h, &pars) == expected);
    CHECK(plutocarlodaniel(h, text) == expected);
    /* Nothing may have been written into the arguments either. */
    for (size_t i = 0; i < sizeof(pars); ++i) CHECK(((unsigned char*)&pars)[i] == 0x5A);
    for (size_t i = 0; i < sizeof(text); ++i) CHECK((unsigned char)text[i] == 0x5A);
}

static void check_fake(const unsigned char* head, size_t headLength) {
    static FakeHandle fake, copy;
    memset(&fake, 0, sizeof(fake));
    memcpy(fake.bytes, head, headLength);
    copy = fake;
    check_handle_exports((AV_EnhanceHandle*)&fake, AV_ErrInvalidHandle);
    trickdonaldtrick((AV_EnhanceHandle*)&fake);
    CHECK(memcmp(&fake, &copy, sizeof(fake)) == 0);
}

int main(void) {
    int x = 7;
    int32_t order;

    for (order = AV_BGR; order <= AV_RGB; ++order) {
        AV_EnhanceHandle* h = trackdonaldtick(order, AV_PixelInt);
        char text[AV_TEXT_SIZE];
        CHECK(h != NULL);
        if (h == NULL) continue;
        memset(text, 1, sizeof(text));
        CHECK(plutocarlodaniel(h, text) == 0);
        CHECK(text[0] == 0 && text[AV_TEXT_SIZE - 1] == 0);
        trickdonaldtrick(h);
    }
    CHECK(trackdonaldtick(AV_Gray, AV_PixelInt) == NULL);
    CHECK(trackdonaldtick(-1, AV_PixelInt) == NULL);

    CHECK(tricktrackdonald(NULL) == NULL);
    CHECK(tricktrackdonald(&x) == NULL);

    trickdonaldtrick(NULL);
    check_handle_exports(NULL, AV_ErrNullHandle);

    {
        const unsigned char zero[1] = {0};
        const unsigned char wrongVersion[8] = {'A', 'R', 'V', 'L', 2, 0, 0, 0};
        const unsigned char wrongMagic[8] = {'A', 'R', 'V', 'X', 1, 0, 0, 0};
        check_fake(zero, sizeof(zero));
        check_fake(wrongVersion, sizeof(wrongVersion));
        check_fake(wrongMagic, sizeof(wrongMagic));
    }

    if (failures == 0) printf("instance_ctest: all checks passed\n");
    return failures == 0 ? 0 : 1;
}
