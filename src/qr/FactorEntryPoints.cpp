// gelqf, geqlf and gerqf in device and host form, all four precisions; none exported.
#include "blas/BlasEntry.h"
#include "qr/FamilyEntry.h"
#include "qr/FamilyEntryPoints.h"
#include "qr/Gelqf.h"
#include "qr/Geqlf.h"
#include "qr/Gerqf.h"

namespace vexa {

// Each frame fixes its driver as a template argument of qr::deviceFactor, so S with float gives
// deviceSgelqfImpl running gelqf<float>. The driver makes its own argument check, inside
// deviceEntry. Public goes unused here; it is present because VEXA_BLAS_PRECISIONS hands the same
// three arguments to VEXA_FACTOR_EXPORTS.
#define VEXA_FACTOR_STATUS_FRAMES(P, T, Public)                            \
    vexaStatus device##P##gelqfImpl(int m, int n, T* a, int lda, T* tau) { \
        return qr::deviceFactor<T, gelqf<T>>(m, n, a, lda, tau);           \
    }                                                                      \
    vexaStatus device##P##geqlfImpl(int m, int n, T* a, int lda, T* tau) { \
        return qr::deviceFactor<T, geqlf<T>>(m, n, a, lda, tau);           \
    }                                                                      \
    vexaStatus device##P##gerqfImpl(int m, int n, T* a, int lda, T* tau) { \
        return qr::deviceFactor<T, gerqf<T>>(m, n, a, lda, tau);           \
    }
VEXA_BLAS_PRECISIONS(VEXA_FACTOR_STATUS_FRAMES)
#undef VEXA_FACTOR_STATUS_FRAMES

}  // namespace vexa

// The definitions carry no extern "C": they take C linkage from their declarations in
// qr/FamilyEntryPoints.h, so both parameter lists must stay identical, or a separate C++ overload
// would be defined instead. The host form checks the caller's own pointers and lda before staging;
// the driver then checks the device copies again.
#define VEXA_FACTOR_FORMS(P, T, Public, name)                                                                \
    vexaStatus vexaDevice##P##name(int m, int n, Public* a, int lda, Public* tau) {                          \
        return vexa::device##P##name##Impl(m, n, vexa::fromPublic(a), lda, vexa::fromPublic(tau));           \
    }                                                                                                        \
    vexaStatus vexa##P##name(int m, int n, Public* a, int lda, Public* tau) {                                \
        return vexa::qr::hostFactor<T, vexa::name##CheckArgs, vexa::name<T>>(m, n, vexa::fromPublic(a), lda, \
                                                                             vexa::fromPublic(tau));         \
    }
// The bare routine name is pasted into four identifiers, for example vexaDeviceSgelqf, vexaSgelqf,
// deviceSgelqfImpl and gelqfCheckArgs.
#define VEXA_FACTOR_EXPORTS(P, T, Public)  \
    VEXA_FACTOR_FORMS(P, T, Public, gelqf) \
    VEXA_FACTOR_FORMS(P, T, Public, geqlf) \
    VEXA_FACTOR_FORMS(P, T, Public, gerqf)
VEXA_BLAS_PRECISIONS(VEXA_FACTOR_EXPORTS)
#undef VEXA_FACTOR_EXPORTS
#undef VEXA_FACTOR_FORMS
