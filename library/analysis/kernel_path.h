// Choice between the scalar reference of a line kernel and its vector forms.
// Every form gives identical bytes; the tests compare each form the
// processor can run with the scalar reference.
//
// Dispatch: the 128-bit form (SSE2) is compiled in whenever the target has
// it (always on x86-64).  Kernels that also have a 256-bit form (AVX2) keep
// it in functions compiled with __attribute__((target("avx2"))) (the macro
// ZIRIDA_AVX2_TARGET), so the rest of the build stays baseline x86-64; the
// form is chosen at run time: `KernelPath::Wide` takes it when
// CpuHasAvx2() (the processor's own answer, asked once) and falls back to
// the 128-bit form otherwise.  The target names AVX2 alone, without FMA, so
// the compiler cannot fuse a multiply and an add into one rounding where the
// scalar reference rounds twice.  Kernels without a 256-bit form treat
// `Wide` as `Vector`.
#pragma once

#if defined(__SSE2__)
#define ZIRIDA_HAVE_SSE2 1
#else
#define ZIRIDA_HAVE_SSE2 0
#endif

#if ZIRIDA_HAVE_SSE2 && (defined(__x86_64__) || defined(__i386__)) && \
    (defined(__GNUC__) || defined(__clang__))
#define ZIRIDA_HAVE_AVX2_FORMS 1
#define ZIRIDA_AVX2_TARGET __attribute__((target("avx2")))
#else
#define ZIRIDA_HAVE_AVX2_FORMS 0
#define ZIRIDA_AVX2_TARGET
#endif

// Scalar: the reference.  Vector: the 128-bit form.  Wide: the 256-bit form
// where the kernel and the processor have it, else the 128-bit form.
enum class KernelPath { Scalar, Vector, Wide };

// True when the processor runs AVX2 (and the build has the 256-bit forms).
inline bool CpuHasAvx2() {
#if ZIRIDA_HAVE_AVX2_FORMS
    static const bool has = __builtin_cpu_supports("avx2") != 0;
    return has;
#else
    return false;
#endif
}

// The form a kernel with a 256-bit form runs for `path`.
inline bool UseAvx2(KernelPath path) { return path == KernelPath::Wide && CpuHasAvx2(); }
// The form a kernel runs for `path` when only its 128-bit form exists.
inline bool UseSse2(KernelPath path) { return ZIRIDA_HAVE_SSE2 && path != KernelPath::Scalar; }
