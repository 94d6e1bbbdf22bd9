/* A plain C caller of the two record initialisers: includes only the public
 * header and links the shared library. Prints nothing on success. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "c_check.h"
#include "zarada_64.h"

/* Every byte of a record is set to MARK before an initialiser runs, so any byte still equal to
   MARK afterwards was left unwritten. */
#define MARK 0xA5

/* Returns 1 only when each of the n bytes at p equals MARK. An n of zero also gives 1. */
static int all_marked(const void* p, size_t n) {
    const unsigned char* b = (const unsigned char*)p;
    for (size_t i = 0; i < n; ++i)
        if (b[i] != MARK) return 0;
    return 1;
}

/* Holds the values an initialised info block must show. Integer and float fields read -32768 as
   "absent", except the two resolutions at -1 and AlreadyProcessed, InfoReserved and FileFormat at
   0. The two-byte Reserved14 and Reserved38 must still carry the marker. */
static void check_info_absent(const AV_ImageInfo* info) {
    CHECK(info->Orientation == -32768);
    CHECK(info->Flash == -32768);
    CHECK(info->LightSource == -32768);
    CHECK(info->Sharpness == -32768);
    CHECK(info->Contrast == -32768);
    CHECK(info->Saturation == -32768);
    CHECK(info->ISOSpeedRatings == -32768);
    CHECK(info->ShutterSpeedValue == -32768.0f);
    CHECK(info->ExposureTime == -32768.0f);
    CHECK(info->ApertureValue == -32768.0f);
    CHECK(info->FNumber == -32768.0f);
    CHECK(info->BrightnessValue == -32768.0f);
    CHECK(info->AlreadyProcessed == 0);
    CHECK(info->InfoReserved == 0);
    CHECK(info->SharpeningScale == -32768.0f);
    CHECK(info->ResolutionUnit == -32768);
    CHECK(info->ResolutionX == -1.0f);
    CHECK(info->ResolutionY == -1.0f);
    CHECK(info->FileFormat == 0);
    CHECK(all_marked(&info->Reserved14, 2));
    CHECK(all_marked(&info->Reserved38, 2));
}

/* The record is heap-allocated, filled with MARK and initialised as RGB plane-interleaved. The
   checks then cover the cleared fields, the defaults and every reserved word, which must stay
   untouched. */
static void check_image_record(void) {
    AV_Image* img = (AV_Image*)malloc(sizeof(AV_Image));
    /* A failed allocation counts as one failure, so main still exits with 1. */
    if (img == NULL) {
        failures++;
        return;
    }
    memset(img, MARK, sizeof(AV_Image));
    goofymickeytweety(img, AV_RGB, AV_PlaneInt);

    CHECK(img->Width == 0 && img->Height == 0 && img->BytesPerLine == 0);
    CHECK(img->Data == NULL);
    CHECK(img->ColorOrder == AV_RGB);
    CHECK(img->Interleave == AV_PlaneInt);
    CHECK(img->InputColorSpace == AV_RGB);
    CHECK(img->EngineImage == NULL);
    check_info_absent(&img->Info);
    CHECK(img->Info.IccInputProfile == NULL && img->Info.IccInputProfileSize == 0);
    CHECK(img->Info.IccOutputProfile == NULL && img->Info.IccOutputProfileSize == 0);
    CHECK(img->Info.AlphaData == NULL && img->Info.AlphaSize == 0 && img->Info.AlphaPresent == 0);
    /* Only the first and last bytes of each text field are checked, which is enough to show that
       both ends were cleared. */
    CHECK(img->FileName[0] == 0 && img->FileName[AV_TEXT_SIZE - 1] == 0);
    CHECK(img->IccInputText[0] == 0 && img->IccInfoText[AV_TEXT_SIZE - 1] == 0);
    /* Bottom and right at -1 mark a region with no extent yet; top and left start at 0. */
    CHECK(img->RoiTop == 0 && img->RoiLeft == 0 && img->RoiBottom == -1 && img->RoiRight == -1);
    /* Each of the four orientation likelihoods starts at 0.25, an even split that sums to 1. */
    for (int i = 0; i < 4; ++i) CHECK(img->OrientationLikelihood[i] == 0.25);
    CHECK(img->ResizeFactorX == 1.0 && img->ResizeFactorY == 1.0);
    CHECK(img->Seconds == 0.0);
    CHECK(img->FaceCount == 0 && img->RedEyeCount == 0 && img->RedEyeProcessedCount == 0);
    CHECK(img->Faces[127].Landmarks == NULL && img->Faces[127].LandmarkCount == 0);
    CHECK(img->RedEyes[255].Reliability == 0.0);

    /* Reserved bytes are never written. */
    CHECK(all_marked(&img->Reserved12, 4));
    CHECK(all_marked(&img->Info.Reserved60, 4));
    CHECK(all_marked(&img->Info.Reserved76, 4));
    CHECK(all_marked(&img->Reserved4332, 4));
    /* Each face and red-eye entry has its own reserved words, so every element of both arrays is
       checked, not just one. */
    for (int i = 0; i < AV_MAX_FACES; ++i) {
        CHECK(all_marked(&img->Faces[i].Reserved68, 4));
        CHECK(all_marked(&img->Faces[i].Reserved84, 4));
    }
    for (int i = 0; i < AV_MAX_REDEYES; ++i) {
        CHECK(all_marked(&img->RedEyes[i].Reserved12, 4));
        CHECK(all_marked(&img->RedEyes[i].Reserved28, 4));
    }

    /* A null record is ignored. */
    goofymickeytweety(NULL, AV_BGR, AV_PixelInt);
    free(img);
}

/* The profile and alpha pointers and sizes are first set to real local buffers. The initialiser
   must reset all other fields but hand these back exactly as given. */
static void check_info_block(void) {
    AV_ImageInfo info;
    unsigned char profile[16];
    unsigned char alpha[4];
    memset(&info, MARK, sizeof info);
    info.IccInputProfile = profile;
    info.IccInputProfileSize = 16;
    info.IccOutputProfile = profile;
    info.IccOutputProfileSize = 8;
    info.AlphaData = alpha;
    info.AlphaSize = 4;
    info.AlphaPresent = 1;
    /* Only the info block is initialised here, without a surrounding record. */
    dagobertdaisydaniel(&info);
    check_info_absent(&info);
    CHECK(info.IccInputProfile == profile && info.IccInputProfileSize == 16);
    CHECK(info.IccOutputProfile == profile && info.IccOutputProfileSize == 8);
    CHECK(info.AlphaData == alpha && info.AlphaSize == 4 && info.AlphaPresent == 1);
    CHECK(all_marked(&info.Reserved60, 4));
    CHECK(all_marked(&info.Reserved76, 4));

    /* A null block must be accepted and ignored. */
    dagobertdaisydaniel(NULL);
}

/* The exit status is 0 only when no check failed. */
int main(void) {
    check_image_record();
    check_info_block();
    return failures == 0 ? 0 : 1;
}
