// ormlq, ormql, ormrq (S, D) and unmlq, unmql, unmrq (C, Z) in device and host form;
// none exported.
#include "blas/BlasEntry.h"
#include "qr/FamilyEntry.h"
#include "qr/FamilyEntryPoints.h"
#include "qr/Ormlq.h"
#include "qr/Ormql.h"
#include "qr/Ormrq.h"

namespace vexa {

// The driver is passed to qr::deviceApplication as a template argument and is not called here, so
// the frame itself only fixes the element type and the name. P and name are pasted together: S
// with ormlq gives deviceSormlqImpl.
#define VEXA_APPLICATION_STATUS_FRAME(P, T, name, driver)                                                     \
    vexaStatus device##P##name##Impl(char side, char trans, int m, int n, int k, T* a, int lda, T* tau, T* c, \
                                     int ldc) {                                                               \
        return qr::deviceApplication<T, driver<T>>(side, trans, m, n, k, a, lda, tau, c, ldc);                \
    }
// Takes three spellings for the function names but fixes the drivers, because real and complex
// types share one driver template. C with unmlq therefore defines deviceCunmlqImpl over
// ormlq<Complex<float>>.
#define VEXA_APPLICATION_STATUS_FRAMES(P, T, lq, ql, rq) \
    VEXA_APPLICATION_STATUS_FRAME(P, T, lq, ormlq)       \
    VEXA_APPLICATION_STATUS_FRAME(P, T, ql, ormql)       \
    VEXA_APPLICATION_STATUS_FRAME(P, T, rq, ormrq)
VEXA_APPLICATION_STATUS_FRAMES(S, float, ormlq, ormql, ormrq)
VEXA_APPLICATION_STATUS_FRAMES(D, double, ormlq, ormql, ormrq)
VEXA_APPLICATION_STATUS_FRAMES(C, Complex<float>, unmlq, unmql, unmrq)
VEXA_APPLICATION_STATUS_FRAMES(Z, Complex<double>, unmlq, unmql, unmrq)
#undef VEXA_APPLICATION_STATUS_FRAMES
#undef VEXA_APPLICATION_STATUS_FRAME

}  // namespace vexa

// Expanded outside namespace vexa, hence the qualified names. The device form goes through the
// status frame above; the host form bypasses it and gives hostApplication the argument check,
// pasted as ormlqCheckArgs for ormlq, together with the driver.
#define VEXA_APPLICATION_FORM(P, T, Public, name, driver, rowwise)                                                   \
    vexaStatus vexaDevice##P##name(char side, char trans, int m, int n, int k, Public* a, int lda, Public* tau,      \
                                   Public* c, int ldc) {                                                             \
        return vexa::device##P##name##Impl(side, trans, m, n, k, vexa::fromPublic(a), lda, vexa::fromPublic(tau),    \
                                           vexa::fromPublic(c), ldc);                                                \
    }                                                                                                                \
    vexaStatus vexa##P##name(char side, char trans, int m, int n, int k, Public* a, int lda, Public* tau, Public* c, \
                             int ldc) {                                                                              \
        return vexa::qr::hostApplication<T, vexa::driver##CheckArgs, vexa::driver<T>, rowwise>(                      \
            side, trans, m, n, k, vexa::fromPublic(a), lda, vexa::fromPublic(tau), vexa::fromPublic(c), ldc);        \
    }
// The last argument follows the LAPACK storage of the reflectors: LQ and RQ keep them in the rows
// of a, QL in its columns. A wrong flag would describe a with its two dimensions exchanged.
#define VEXA_APPLICATION_FORMS(P, T, Public, lq, ql, rq)  \
    VEXA_APPLICATION_FORM(P, T, Public, lq, ormlq, true)  \
    VEXA_APPLICATION_FORM(P, T, Public, ql, ormql, false) \
    VEXA_APPLICATION_FORM(P, T, Public, rq, ormrq, true)
// T and Public coincide for real types and differ for complex ones, where fromPublic bridges the
// two pointer types.
VEXA_APPLICATION_FORMS(S, float, float, ormlq, ormql, ormrq)
VEXA_APPLICATION_FORMS(D, double, double, ormlq, ormql, ormrq)
VEXA_APPLICATION_FORMS(C, vexa::Complex<float>, vexaFloatComplex, unmlq, unmql, unmrq)
VEXA_APPLICATION_FORMS(Z, vexa::Complex<double>, vexaDoubleComplex, unmlq, unmql, unmrq)
#undef VEXA_APPLICATION_FORMS
#undef VEXA_APPLICATION_FORM
