// Entry points of potrf, potrs and posv (S, D, C, Z), none exported: the status frames
// over element pointers, and the device and host forms of the C interface.
#ifndef VEXA_SOLVERS_CHOLESKYENTRYPOINTS_H
#define VEXA_SOLVERS_CHOLESKYENTRYPOINTS_H

#include "runtime/Types.h"
#include "vexa.h"

namespace vexa {

// potrs takes a as a plain T* although the solve only reads it, which gives it the same parameter
// list as posv. Changing a signature here means changing the macro of the same name in the source
// file too.
#define VEXA_CHOLESKY_FRAMES(P, T)                                                                   \
    vexaStatus device##P##potrfImpl(char uplo, int n, T* a, int lda);                                \
    vexaStatus device##P##potrsImpl(char uplo, int n, int nrhs, T* a, int lda, T* b, int ldb);       \
    vexaStatus device##P##posvImpl(char uplo, int n, int nrhs, T* a, int lda, T* b, int ldb);
// The complex frames take the library's own Complex type, not the public structs of the C forms
// below. The macro is undefined afterwards so that the source file can define it again with
// bodies.
VEXA_CHOLESKY_FRAMES(S, float)
VEXA_CHOLESKY_FRAMES(D, double)
VEXA_CHOLESKY_FRAMES(C, Complex<float>)
VEXA_CHOLESKY_FRAMES(Z, Complex<double>)
#undef VEXA_CHOLESKY_FRAMES

}  // namespace vexa

extern "C" {
// The two forms of a routine have identical parameters, so the compiler cannot catch a host
// pointer passed to a Device form or the reverse. C linkage rules out overloading, hence precision
// and form are both spelled in the name.
#define VEXA_CHOLESKY_FORMS(P, Public)                                                                         \
    vexaStatus vexaDevice##P##potrf(char uplo, int n, Public* a, int lda);                                     \
    vexaStatus vexa##P##potrf(char uplo, int n, Public* a, int lda);                                           \
    vexaStatus vexaDevice##P##potrs(char uplo, int n, int nrhs, Public* a, int lda, Public* b, int ldb);       \
    vexaStatus vexa##P##potrs(char uplo, int n, int nrhs, Public* a, int lda, Public* b, int ldb);             \
    vexaStatus vexaDevice##P##posv(char uplo, int n, int nrhs, Public* a, int lda, Public* b, int ldb);        \
    vexaStatus vexa##P##posv(char uplo, int n, int nrhs, Public* a, int lda, Public* b, int ldb);
VEXA_CHOLESKY_FORMS(S, float)
VEXA_CHOLESKY_FORMS(D, double)
VEXA_CHOLESKY_FORMS(C, vexaFloatComplex)
VEXA_CHOLESKY_FORMS(Z, vexaDoubleComplex)
#undef VEXA_CHOLESKY_FORMS
}

#endif
