#pragma once

// The engine's vector code comes in a version for AVX2 beside the baseline where the loader can
// pick one at run time (GCC's function multiversioning on x86-64 ELF). Both versions do the same
// operations in the same order, with nothing fused, so they give the same bits.
// LUMETTO_NO_LAYER_CLONES builds the baseline alone, to measure it.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__ELF__) &&                   \
    !defined(LUMETTO_NO_LAYER_CLONES)
#define LUMETTO_AVX2_VERSION 1
#endif
