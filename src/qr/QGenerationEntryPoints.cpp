// orglq, orgql, orgrq (S, D) and unglq, ungql, ungrq (C, Z) in device and host form;
// none exported.
#include "blas/BlasEntry.h"
#include "qr/FamilyEntry.h"
#include "qr/FamilyEntryPoints.h"
#include "qr/Orglq.h"
#include "qr/Orgql.h"
#include "qr/Orgrq.h"

namespace vexa {

// Same scheme as the application frames, without side, trans and c: a holds the reflectors on
// entry and, as in LAPACK, receives Q on return, so there is no separate output argument.
#define VEXA_GENERATION_STATUS_FRAME(P, T, name, driver)                           \
    vexaStatus device##P##name##Impl(int m, int n, int k, T* a, int lda, T* tau) { \
        return qr::deviceGeneration<T, driver<T>>(m, n, k, a, lda, tau);           \
    }
// The name changes with the precision while the driver does not: Z with ungql defines
// deviceZungqlImpl over orgql<Complex<double>>.
#define VEXA_GENERATION_STATUS_FRAMES(P, T, lq, ql, rq) \
    VEXA_GENERATION_STATUS_FRAME(P, T, lq, orglq)       \
    VEXA_GENERATION_STATUS_FRAME(P, T, ql, orgql)       \
    VEXA_GENERATION_STATUS_FRAME(P, T, rq, orgrq)
VEXA_GENERATION_STATUS_FRAMES(S, float, orglq, orgql, orgrq)
VEXA_GENERATION_STATUS_FRAMES(D, double, orglq, orgql, orgrq)
VEXA_GENERATION_STATUS_FRAMES(C, Complex<float>, unglq, ungql, ungrq)
VEXA_GENERATION_STATUS_FRAMES(Z, Complex<double>, unglq, ungql, ungrq)
#undef VEXA_GENERATION_STATUS_FRAMES
#undef VEXA_GENERATION_STATUS_FRAME

}  // namespace vexa

// The check function is not a template, so one orglqCheckArgs serves all four precisions, while
// the driver is instantiated for T. No row or column flag is needed here, since a is m by n for
// LQ, QL and RQ alike.
#define VEXA_GENERATION_FORM(P, T, Public, name, driver)                                                           \
    vexaStatus vexaDevice##P##name(int m, int n, int k, Public* a, int lda, Public* tau) {                         \
        return vexa::device##P##name##Impl(m, n, k, vexa::fromPublic(a), lda, vexa::fromPublic(tau));              \
    }                                                                                                              \
    vexaStatus vexa##P##name(int m, int n, int k, Public* a, int lda, Public* tau) {                               \
        return vexa::qr::hostGeneration<T, vexa::driver##CheckArgs, vexa::driver<T>>(m, n, k, vexa::fromPublic(a), \
                                                                                     lda, vexa::fromPublic(tau));  \
    }
// The driver names have to stay in step with the lq, ql, rq order of the parameters; exchanging
// two arguments at a call would still compile but bind a public name to another factorization's
// driver.
#define VEXA_GENERATION_FORMS(P, T, Public, lq, ql, rq) \
    VEXA_GENERATION_FORM(P, T, Public, lq, orglq)       \
    VEXA_GENERATION_FORM(P, T, Public, ql, orgql)       \
    VEXA_GENERATION_FORM(P, T, Public, rq, orgrq)
VEXA_GENERATION_FORMS(S, float, float, orglq, orgql, orgrq)
VEXA_GENERATION_FORMS(D, double, double, orglq, orgql, orgrq)
VEXA_GENERATION_FORMS(C, vexa::Complex<float>, vexaFloatComplex, unglq, ungql, ungrq)
VEXA_GENERATION_FORMS(Z, vexa::Complex<double>, vexaDoubleComplex, unglq, ungql, ungrq)
#undef VEXA_GENERATION_FORMS
#undef VEXA_GENERATION_FORM
