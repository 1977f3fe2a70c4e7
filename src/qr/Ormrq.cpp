// Application of Q for the layout that the factorisation leaves; the blocked work is
// the shared scheme of QApplication.
#include "qr/Ormrq.h"

#include "hostlapack/HostReflector.h"
#include "qr/QApplication.h"
#include "runtime/Exceptions.h"
#include "runtime/Tuning.h"
#include "runtime/Types.h"

namespace vexa {

namespace {
constexpr qr::ReflectorLayout kLayout = {true, true};
}  // namespace

void ormrqCheckArgs(char& side, char& trans, int m, int n, int k, const void* A, int lda, const void* tau,
                    const void* C, int ldc) {
    qr::qApplicationCheckArgs(kLayout, true, side, trans, m, n, k, A, lda, tau, C, ldc);
}

template <class T>
void ormrq(char side, char trans, int m, int n, int k, const T* A, int lda, const T* tau, T* C, int ldc) {
    ormrqCheckArgs(side, trans, m, n, k, A, lda, tau, C, ldc);
    if (m == 0 || n == 0 || k == 0) return;
    qr::applyQ<T>(kLayout, ormrqBlockSize<T>(), hostOrmrq<T>, side, trans, m, n, k, A, lda, tau, C, ldc);
}

#define VEXA_INSTANTIATE_ORMRQ(T) template void ormrq<T>(char, char, int, int, int, const T*, int, const T*, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_ORMRQ)
#undef VEXA_INSTANTIATE_ORMRQ

}  // namespace vexa
