// geqrf in device and host form, all four precisions (S and C exported).
#include "blas/BlasEntry.h"
#include "qr/FamilyEntry.h"
#include "qr/Geqrf.h"
#include "qr/QrEntryPoints.h"

namespace vexa {

// geqrf returns nothing and raises its argument errors, so it is bound as a template argument of
// deviceFactor, whose return value becomes the status.
#define VEXA_GEQRF_STATUS_FRAME(P, T, Public)                              \
    vexaStatus device##P##geqrfImpl(int m, int n, T* a, int lda, T* tau) { \
        return qr::deviceFactor<T, geqrf<T>>(m, n, a, lda, tau);           \
    }
VEXA_BLAS_PRECISIONS(VEXA_GEQRF_STATUS_FRAME)
#undef VEXA_GEQRF_STATUS_FRAME

}  // namespace vexa

// The device export goes through the Impl frame above. The host export gives hostFactor both the
// checker and geqrf itself, because geqrf works on device arrays only. The macro is expanded
// outside the namespace, hence the vexa:: qualifiers.
#define VEXA_GEQRF_EXPORTS(P, T, Public)                                                                     \
    vexaStatus vexaDevice##P##geqrf(int m, int n, Public* a, int lda, Public* tau) {                         \
        return vexa::device##P##geqrfImpl(m, n, vexa::fromPublic(a), lda, vexa::fromPublic(tau));            \
    }                                                                                                        \
    vexaStatus vexa##P##geqrf(int m, int n, Public* a, int lda, Public* tau) {                               \
        return vexa::qr::hostFactor<T, vexa::geqrfCheckArgs, vexa::geqrf<T>>(m, n, vexa::fromPublic(a), lda, \
                                                                             vexa::fromPublic(tau));         \
    }
VEXA_BLAS_PRECISIONS(VEXA_GEQRF_EXPORTS)
#undef VEXA_GEQRF_EXPORTS
