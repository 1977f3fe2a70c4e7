// Entry points of the indefinite solve families A and B (symmetric S, D, C, Z and
// Hermitian-named C, Z), none exported: the status frames over element pointers, and
// the device and host forms of the C interface. Every call that passes the frame's
// start-up and precision tests returns status 7 with error info -1.
#ifndef VEXA_SOLVERS_INDEFINITESOLVEENTRYPOINTS_H
#define VEXA_SOLVERS_INDEFINITESOLVEENTRYPOINTS_H

#include "runtime/Types.h"
#include "vexa.h"

namespace vexa {

#define VEXA_INDEF_FRAME(P, T, routine)                                                                    \
    vexaStatus device##P##routine##Impl(char uplo, int n, int nrhs, T* a, int lda, int* ipiv, T* b, int ldb);
#define VEXA_INDEF_FRAMES(family)                                        \
    VEXA_INDEF_FRAME(S, float, symIndefSolve##family)                    \
    VEXA_INDEF_FRAME(D, double, symIndefSolve##family)                   \
    VEXA_INDEF_FRAME(C, Complex<float>, symIndefSolve##family)           \
    VEXA_INDEF_FRAME(Z, Complex<double>, symIndefSolve##family)          \
    VEXA_INDEF_FRAME(C, Complex<float>, hermIndefSolve##family)          \
    VEXA_INDEF_FRAME(Z, Complex<double>, hermIndefSolve##family)
VEXA_INDEF_FRAMES(A)
VEXA_INDEF_FRAMES(B)
#undef VEXA_INDEF_FRAMES
#undef VEXA_INDEF_FRAME

}  // namespace vexa

extern "C" {
#define VEXA_INDEF_FORMS(P, Public, routine)                                                                       \
    vexaStatus vexaDevice##P##routine(char uplo, int n, int nrhs, Public* a, int lda, int* ipiv, Public* b,       \
                                      int ldb);                                                                    \
    vexaStatus vexa##P##routine(char uplo, int n, int nrhs, Public* a, int lda, int* ipiv, Public* b, int ldb);
#define VEXA_INDEF_FAMILY_FORMS(family)                                  \
    VEXA_INDEF_FORMS(S, float, symIndefSolve##family)                    \
    VEXA_INDEF_FORMS(D, double, symIndefSolve##family)                   \
    VEXA_INDEF_FORMS(C, vexaFloatComplex, symIndefSolve##family)         \
    VEXA_INDEF_FORMS(Z, vexaDoubleComplex, symIndefSolve##family)        \
    VEXA_INDEF_FORMS(C, vexaFloatComplex, hermIndefSolve##family)        \
    VEXA_INDEF_FORMS(Z, vexaDoubleComplex, hermIndefSolve##family)
VEXA_INDEF_FAMILY_FORMS(A)
VEXA_INDEF_FAMILY_FORMS(B)
#undef VEXA_INDEF_FAMILY_FORMS
#undef VEXA_INDEF_FORMS
}

#endif
