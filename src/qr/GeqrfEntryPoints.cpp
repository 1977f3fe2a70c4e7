// geqrf in device and host form, all four precisions (S and C exported).
#include "blas/BlasEntry.h"
#include "qr/Geqrf.h"
#include "qr/QrEntryPoints.h"
#include "runtime/EntryFrame.h"

#include <algorithm>

namespace vexa {

namespace {

template <class T>
vexaStatus deviceGeqrf(int m, int n, T* a, int lda, T* tau) {
    return deviceEntry<T>([&] { geqrf<T>(m, n, a, lda, tau); });
}

// A read and written, tau only written; both copied back whatever the status.
template <class T>
vexaStatus hostGeqrf(int m, int n, T* a, int lda, T* tau) {
    return hostEntry<T>([&](Staging& staging) {
        geqrfCheckArgs(m, n, a, lda, tau);
        const auto dA = staging.operand(m, n, a, lda, ReadWrite);
        T* const dTau = staging.vector(std::min(m, n), tau, Write);
        return deviceGeqrf<T>(m, n, dA.data, dA.ld, dTau);
    });
}

}  // namespace

#define VEXA_GEQRF_STATUS_FRAME(P, T, Public)                                \
    vexaStatus device##P##geqrfImpl(int m, int n, T* a, int lda, T* tau) {   \
        return deviceGeqrf<T>(m, n, a, lda, tau);                            \
    }
VEXA_BLAS_PRECISIONS(VEXA_GEQRF_STATUS_FRAME)
#undef VEXA_GEQRF_STATUS_FRAME

}  // namespace vexa

#define VEXA_GEQRF_EXPORTS(P, T, Public)                                                              \
    vexaStatus vexaDevice##P##geqrf(int m, int n, Public* a, int lda, Public* tau) {                  \
        return vexa::device##P##geqrfImpl(m, n, vexa::fromPublic(a), lda, vexa::fromPublic(tau));     \
    }                                                                                                 \
    vexaStatus vexa##P##geqrf(int m, int n, Public* a, int lda, Public* tau) {                        \
        return vexa::hostGeqrf<T>(m, n, vexa::fromPublic(a), lda, vexa::fromPublic(tau));             \
    }
VEXA_BLAS_PRECISIONS(VEXA_GEQRF_EXPORTS)
#undef VEXA_GEQRF_EXPORTS
