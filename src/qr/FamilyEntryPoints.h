// Entry points of the LQ, QL and RQ factorisations, the generation and application of
// their Q, the least-squares solve from a QR factorisation and the generalized RQ
// factorisation: the status frames of every precision over element pointers and the C
// forms, none exported. Real precisions spell the Q routines org.. and orm.., complex
// ones ung.. and unm... Arrays are device memory in the device forms and host memory in
// the others.
#ifndef VEXA_QR_FAMILYENTRYPOINTS_H
#define VEXA_QR_FAMILYENTRYPOINTS_H

#include "runtime/Types.h"
#include "vexa.h"

namespace vexa {

// The six lower-case parameters carry the names that differ between real and complex types; names
// that are the same in every precision are written out. With P = S and lq = orglq the paste yields
// deviceSorglqImpl. The pointers are not const even where a routine only reads the array, as the
// application of Q does with a and tau. tau has min(m, n) elements for a factorisation and k for
// the generation or application of Q.
#define VEXA_QR_FAMILY_FRAMES(P, T, lq, ql, rq, mlq, mql, mrq)                                                         \
    vexaStatus device##P##gelqfImpl(int m, int n, T* a, int lda, T* tau);                                              \
    vexaStatus device##P##geqlfImpl(int m, int n, T* a, int lda, T* tau);                                              \
    vexaStatus device##P##gerqfImpl(int m, int n, T* a, int lda, T* tau);                                              \
    vexaStatus device##P##lq##Impl(int m, int n, int k, T* a, int lda, T* tau);                                        \
    vexaStatus device##P##ql##Impl(int m, int n, int k, T* a, int lda, T* tau);                                        \
    vexaStatus device##P##rq##Impl(int m, int n, int k, T* a, int lda, T* tau);                                        \
    vexaStatus device##P##mlq##Impl(char side, char trans, int m, int n, int k, T* a, int lda, T* tau, T* c, int ldc); \
    vexaStatus device##P##mql##Impl(char side, char trans, int m, int n, int k, T* a, int lda, T* tau, T* c, int ldc); \
    vexaStatus device##P##mrq##Impl(char side, char trans, int m, int n, int k, T* a, int lda, T* tau, T* c, int ldc); \
    vexaStatus device##P##geqrsImpl(int m, int n, int nrhs, T* a, int lda, T* tau, T* b, int ldb);                     \
    vexaStatus device##P##ggrqfImpl(int m, int p, int n, T* a, int lda, T* taua, T* b, int ldb, T* taub);
// The first three names receive the generation argument list and the last three the application
// list with side and trans, so a name must stay within its own group of three.
VEXA_QR_FAMILY_FRAMES(S, float, orglq, orgql, orgrq, ormlq, ormql, ormrq)
VEXA_QR_FAMILY_FRAMES(D, double, orglq, orgql, orgrq, ormlq, ormql, ormrq)
VEXA_QR_FAMILY_FRAMES(C, Complex<float>, unglq, ungql, ungrq, unmlq, unmql, unmrq)
VEXA_QR_FAMILY_FRAMES(Z, Complex<double>, unglq, ungql, ungrq, unmlq, unmql, unmrq)
#undef VEXA_QR_FAMILY_FRAMES

}  // namespace vexa

extern "C" {

// Both forms have the same signature, so the compiler can't tell a device pointer passed to the
// host form from a correct call; only the name separates them. The parameter order also fixes the
// reported error positions: lda comes fourth, hence info -4.
#define VEXA_QR_FAMILY_FACTOR_FORMS(P, Public, name)                               \
    vexaStatus vexaDevice##P##name(int m, int n, Public* a, int lda, Public* tau); \
    vexaStatus vexa##P##name(int m, int n, Public* a, int lda, Public* tau);
// k is the number of reflectors stored in a, with one scalar each in tau. The host form copies a
// back but not tau, and with k = 0 it still runs the device routine, since a has to receive its
// result even then.
#define VEXA_QR_FAMILY_GEN_FORMS(P, Public, name)                                         \
    vexaStatus vexaDevice##P##name(int m, int n, int k, Public* a, int lda, Public* tau); \
    vexaStatus vexa##P##name(int m, int n, int k, Public* a, int lda, Public* tau);
// The order nq of Q is m for side 'L' and n for side 'R'. With m = 5, n = 3, k = 2 and side 'L', a
// is 2 x 5 when the reflectors lie in rows and 5 x 2 when they lie in columns; side 'R' makes
// these 2 x 3 and 3 x 2. The host form returns before staging when m, n or k is 0, but only after
// the argument check.
#define VEXA_QR_FAMILY_APP_FORMS(P, Public, name)                                                                    \
    vexaStatus vexaDevice##P##name(char side, char trans, int m, int n, int k, Public* a, int lda, Public* tau,      \
                                   Public* c, int ldc);                                                              \
    vexaStatus vexa##P##name(char side, char trans, int m, int n, int k, Public* a, int lda, Public* tau, Public* c, \
                             int ldc);
// The three helper macros are expanded where this one is used, not here, so they have to stay
// defined until after the last use below. geqrs and ggrqf are spelled out because their argument
// lists match none of the helpers.
#define VEXA_QR_FAMILY_FORMS(P, Public, lq, ql, rq, mlq, mql, mrq)                                                \
    VEXA_QR_FAMILY_FACTOR_FORMS(P, Public, gelqf)                                                                 \
    VEXA_QR_FAMILY_FACTOR_FORMS(P, Public, geqlf)                                                                 \
    VEXA_QR_FAMILY_FACTOR_FORMS(P, Public, gerqf)                                                                 \
    VEXA_QR_FAMILY_GEN_FORMS(P, Public, lq)                                                                       \
    VEXA_QR_FAMILY_GEN_FORMS(P, Public, ql)                                                                       \
    VEXA_QR_FAMILY_GEN_FORMS(P, Public, rq)                                                                       \
    VEXA_QR_FAMILY_APP_FORMS(P, Public, mlq)                                                                      \
    VEXA_QR_FAMILY_APP_FORMS(P, Public, mql)                                                                      \
    VEXA_QR_FAMILY_APP_FORMS(P, Public, mrq)                                                                      \
    vexaStatus vexaDevice##P##geqrs(int m, int n, int nrhs, Public* a, int lda, Public* tau, Public* b, int ldb); \
    vexaStatus vexa##P##geqrs(int m, int n, int nrhs, Public* a, int lda, Public* tau, Public* b, int ldb);       \
    vexaStatus vexaDevice##P##ggrqf(int m, int p, int n, Public* a, int lda, Public* taua, Public* b, int ldb,    \
                                    Public* taub);                                                                \
    vexaStatus vexa##P##ggrqf(int m, int p, int n, Public* a, int lda, Public* taua, Public* b, int ldb, Public* taub);

// Functions with C linkage can't be overloaded, so the precision letter has to be part of each
// name, as in vexaDeviceSorglq and vexaZunglq. Complex elements appear here as the public structs,
// while the frames above take Complex<T>; the definitions convert the pointers with fromPublic.
VEXA_QR_FAMILY_FORMS(S, float, orglq, orgql, orgrq, ormlq, ormql, ormrq)
VEXA_QR_FAMILY_FORMS(D, double, orglq, orgql, orgrq, ormlq, ormql, ormrq)
VEXA_QR_FAMILY_FORMS(C, vexaFloatComplex, unglq, ungql, ungrq, unmlq, unmql, unmrq)
VEXA_QR_FAMILY_FORMS(Z, vexaDoubleComplex, unglq, ungql, ungrq, unmlq, unmql, unmrq)

#undef VEXA_QR_FAMILY_FACTOR_FORMS
#undef VEXA_QR_FAMILY_GEN_FORMS
#undef VEXA_QR_FAMILY_APP_FORMS
#undef VEXA_QR_FAMILY_FORMS
}

#endif
