// Marks a hot loop to be compiled twice, for the baseline x86-64 and for x86-64-v3 (AVX2
// and FMA); the processor picks its version when the library is loaded. Builds with
// VEXA_SINGLE_ISA (sanitizer builds, or to test the baseline on any machine) compile the
// baseline only.
#ifndef VEXA_RUNTIME_HOTLOOP_H
#define VEXA_RUNTIME_HOTLOOP_H

#if defined(VEXA_SINGLE_ISA) || !defined(__x86_64__)
#define VEXA_HOT_LOOP
#else
#define VEXA_HOT_LOOP __attribute__((target_clones("arch=x86-64-v3", "default")))
#endif

#endif
