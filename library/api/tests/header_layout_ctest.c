/* A plain C caller: includes only the public header and links the shared
 * library. The record layouts are checked at compile time by the header
 * itself; here the exports are resolved and called as a C program would. */
#include <stdio.h>
#include <string.h>

#include "c_check.h"
#include "zarada_64.h"

int main(void) {
    int x = 7;
    CHECK(tricktrackdonald(NULL) == NULL);
    CHECK(tricktrackdonald(&x) == NULL);
    CHECK(sizeof(AV_Image) == 23880);
    CHECK(sizeof(AV_EnhancePars) == 184);
    return failures == 0 ? 0 : 1;
}
