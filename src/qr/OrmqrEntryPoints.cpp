// ormqr (S, D) and unmqr (C, Z) in device and host form; none exported.
#include "blas/BlasEntry.h"
#include "qr/FamilyEntry.h"
#include "qr/Ormqr.h"
#include "qr/QrEntryPoints.h"

namespace vexa {

// side and trans are taken by value, so the upper-casing that ormqrCheckArgs does in place inside
// ormqr never reaches the caller. a and tau are non-const here, but ormqr takes both as pointers
// to const and writes its result to c alone.
#define VEXA_ORMQR_STATUS_FRAME(P, T, name)                                                                   \
    vexaStatus device##P##name##Impl(char side, char trans, int m, int n, int k, T* a, int lda, T* tau, T* c, \
                                     int ldc) {                                                               \
        return qr::deviceApplication<T, ormqr<T>>(side, trans, m, n, k, a, lda, tau, c, ldc);                 \
    }
// The complex pair differs in the pasted name only: Z with unmqr gives deviceZunmqrImpl, which
// still runs ormqr, on Complex<double>.
VEXA_ORMQR_STATUS_FRAME(S, float, ormqr)
VEXA_ORMQR_STATUS_FRAME(D, double, ormqr)
VEXA_ORMQR_STATUS_FRAME(C, Complex<float>, unmqr)
VEXA_ORMQR_STATUS_FRAME(Z, Complex<double>, unmqr)
#undef VEXA_ORMQR_STATUS_FRAME

}  // namespace vexa

// Both forms end in the same ormqr<T>, the device one by way of the Impl function. The pointers
// pass through fromPublic because the public element type can differ from T, while the dimensions
// and letters go on unchanged, leaving their tests to ormqrCheckArgs.
#define VEXA_ORMQR_FORMS(P, T, Public, name)                                                                         \
    vexaStatus vexaDevice##P##name(char side, char trans, int m, int n, int k, Public* a, int lda, Public* tau,      \
                                   Public* c, int ldc) {                                                             \
        return vexa::device##P##name##Impl(side, trans, m, n, k, vexa::fromPublic(a), lda, vexa::fromPublic(tau),    \
                                           vexa::fromPublic(c), ldc);                                                \
    }                                                                                                                \
    vexaStatus vexa##P##name(char side, char trans, int m, int n, int k, Public* a, int lda, Public* tau, Public* c, \
                             int ldc) {                                                                              \
        return vexa::qr::hostApplication<T, vexa::ormqrCheckArgs, vexa::ormqr<T>, false>(                            \
            side, trans, m, n, k, vexa::fromPublic(a), lda, vexa::fromPublic(tau), vexa::fromPublic(c), ldc);        \
    }
// T and Public are the same type for S and D; only C and Z pair two distinct type names.
VEXA_ORMQR_FORMS(S, float, float, ormqr)
VEXA_ORMQR_FORMS(D, double, double, ormqr)
VEXA_ORMQR_FORMS(C, vexa::Complex<float>, vexaFloatComplex, unmqr)
VEXA_ORMQR_FORMS(Z, vexa::Complex<double>, vexaDoubleComplex, unmqr)
#undef VEXA_ORMQR_FORMS
