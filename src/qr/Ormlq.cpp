// Application of Q for the layout that the factorisation leaves; the blocked work is
// the shared scheme of QApplication.
#include "qr/Ormlq.h"

#include "hostlapack/HostReflector.h"
#include "qr/QApplication.h"
#include "runtime/Exceptions.h"
#include "runtime/Tuning.h"
#include "runtime/Types.h"

namespace vexa {

namespace {
constexpr qr::ReflectorLayout kLayout = {true, false};
}  // namespace

void ormlqCheckArgs(char& side, char& trans, int m, int n, int k, const void* A, int lda, const void* tau,
                    const void* C, int ldc) {
    qr::qApplicationCheckArgs(kLayout, true, side, trans, m, n, k, A, lda, tau, C, ldc);
}

template <class T>
void ormlq(char side, char trans, int m, int n, int k, const T* A, int lda, const T* tau, T* C, int ldc) {
    ormlqCheckArgs(side, trans, m, n, k, A, lda, tau, C, ldc);
    if (m == 0 || n == 0 || k == 0) return;
    // An error pending from earlier GPU work fails the call before C is read.
    cudalib::CudaErrorCheck pending;
    qr::applyQ<T>(kLayout, ormlqBlockSize<T>(), hostOrmlq<T>, side, trans, m, n, k, A, lda, tau, C, ldc);
}

#define VEXA_INSTANTIATE_ORMLQ(T) template void ormlq<T>(char, char, int, int, int, const T*, int, const T*, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_ORMLQ)
#undef VEXA_INSTANTIATE_ORMLQ

}  // namespace vexa
