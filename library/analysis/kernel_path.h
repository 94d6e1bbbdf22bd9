// Choice between the scalar reference of a line kernel and its 128-bit
// vector form.  Both give identical bytes; the vector form is used wherever
// the processor has it (SSE2 on x86-64) and falls back to the scalar
// reference elsewhere.
#pragma once

#if defined(__SSE2__)
#define ZIRIDA_HAVE_SSE2 1
#else
#define ZIRIDA_HAVE_SSE2 0
#endif

enum class KernelPath { Scalar, Vector };
