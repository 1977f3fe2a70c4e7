// Exported trmm and trsm (S, D, C, Z) in device and host form. The two share their
// entry points: only the check and the device routine differ.
#include "blas/BlasEntry.h"
#include "blas/Trmm.h"
#include "blas/Trsm.h"
#include "runtime/EntryFrame.h"

namespace vexa {

namespace {

// trmm<T> and trsm<T> both have exactly this signature, which is what lets one pair of templates
// serve them. Changing the parameters of either one alone stops it from matching.
template <class T>
using TriangularRoutine = void (*)(char, char, char, char, int, int, T, const T*, int, T*, int);
using TriangularCheck = void (*)(char&, char&, char&, char&, int, int, const void*, int, const void*, int);

// The routine is a template argument, so each instance is bound to its product or solve at compile
// time. There is no check parameter as in the host form, because the routine checks its own
// arguments.
template <class T, TriangularRoutine<T> routine>
vexaStatus deviceTriangular(char side, char uplo, char transa, char diag, int m, int n, T alpha, const T* a, int lda,
                            T* b, int ldb) {
    return deviceEntry<T>([&] { routine(side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb); });
}

// Host form: A (of order m for side 'L', n for side 'R') uploaded; B uploaded and copied
// back with the result.
template <class T, TriangularCheck check, TriangularRoutine<T> routine>
vexaStatus hostTriangular(char side, char uplo, char transa, char diag, int m, int n, T alpha, const T* a, int lda,
                          T* b, int ldb) {
    return hostEntry<T>([&](Staging& staging) {
        // Has to run first: it upper-cases side, which the next line compares with 'L', and it
        // refuses bad sizes before anything is staged. The two checks are not interchangeable,
        // since trmm refuses lda = 0 while trsm accepts it for an empty solve.
        check(side, uplo, transa, diag, m, n, a, lda, b, ldb);
        // For m = 4 and n = 7, A is 4 x 4 on side 'L' and 7 x 7 on side 'R'.
        const int order = side == 'L' ? m : n;
        // The whole square is staged, whichever triangle uplo selects, so one transfer shape fits
        // both.
        const auto dA = staging.operand(order, order, a, lda, Read);
        // B is input and result in the same storage, so it needs both directions.
        const auto dB = staging.operand(m, n, b, ldb, ReadWrite);
        return deviceTriangular<T, routine>(side, uplo, transa, diag, m, n, alpha, dA.data, dA.ld, dB.data, dB.ld);
    });
}

}  // namespace

}  // namespace vexa

// The argument name is used in three ways: pasted into the exported names, as the routine
// vexa::name<T>, and as the prefix of its check. Passing trmm therefore requires both vexa::trmm
// and vexa::trmmCheckArgs to exist with the signatures above.
#define VEXA_TRIANGULAR_EXPORTS(P, T, Public, name)                                                                \
    vexaStatus vexaDevice##P##name(char side, char uplo, char transa, char diag, int m, int n, Public alpha,       \
                                   const Public* a, int lda, Public* b, int ldb) {                                \
        return vexa::deviceTriangular<T, vexa::name<T>>(side, uplo, transa, diag, m, n, vexa::fromPublic(alpha),  \
                                                        vexa::fromPublic(a), lda, vexa::fromPublic(b), ldb);       \
    }                                                                                                              \
    vexaStatus vexa##P##name(char side, char uplo, char transa, char diag, int m, int n, Public alpha,             \
                             const Public* a, int lda, Public* b, int ldb) {                                      \
        return vexa::hostTriangular<T, vexa::name##CheckArgs, vexa::name<T>>(                                      \
            side, uplo, transa, diag, m, n, vexa::fromPublic(alpha), vexa::fromPublic(a), lda, vexa::fromPublic(b), \
            ldb);                                                                                                  \
    }
// The precision list supplies just P, T and Public, so this wrapper and the next fix the fourth
// argument.
#define VEXA_TRMM_EXPORTS(P, T, Public) VEXA_TRIANGULAR_EXPORTS(P, T, Public, trmm)
#define VEXA_TRSM_EXPORTS(P, T, Public) VEXA_TRIANGULAR_EXPORTS(P, T, Public, trsm)
VEXA_BLAS_PRECISIONS(VEXA_TRMM_EXPORTS)
VEXA_BLAS_PRECISIONS(VEXA_TRSM_EXPORTS)
#undef VEXA_TRSM_EXPORTS
#undef VEXA_TRMM_EXPORTS
#undef VEXA_TRIANGULAR_EXPORTS
