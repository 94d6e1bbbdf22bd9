/* The check used by the plain C caller programs: a failed condition is
 * printed with its place and counted; main returns failures == 0 ? 0 : 1. */
#ifndef ZARADA_TESTS_C_CHECK_H
#define ZARADA_TESTS_C_CHECK_H

#include <stdio.h>

static int failures = 0;

#define CHECK(cond)                                                                  \
    do {                                                                             \
        if (!(cond)) {                                                               \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            failures++;                                                              \
        }                                                                            \
    } while (0)

#endif
