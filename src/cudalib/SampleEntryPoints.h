// A small routine in both entry-point forms, built on the common frame and staging:
// the pattern every routine's entry points follow. Internal, not exported.
//   copy:  B := A          (A read, B written)
//   swap:  A <-> B         (both read and written; uses a pooled work buffer)
// Arguments in LAPACK order (m, n, A, lda, B, ldb); argument errors carry minus the
// one-based position.
#ifndef VEXA_CUDALIB_SAMPLEENTRYPOINTS_H
#define VEXA_CUDALIB_SAMPLEENTRYPOINTS_H

#include "vexa.h"

namespace vexa {

// T: float, double, vexa::Complex<float>, vexa::Complex<double>.
template <class T>
vexaStatus deviceSampleCopy(int m, int n, const T* a, int lda, T* b, int ldb);
template <class T>
vexaStatus hostSampleCopy(int m, int n, const T* a, int lda, T* b, int ldb);
template <class T>
vexaStatus deviceSampleSwap(int m, int n, T* a, int lda, T* b, int ldb);
template <class T>
vexaStatus hostSampleSwap(int m, int n, T* a, int lda, T* b, int ldb);

}  // namespace vexa

#endif
