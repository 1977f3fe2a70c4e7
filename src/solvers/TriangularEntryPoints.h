// Entry points of trtri, triangularInverse and trtrs (S, D, C, Z), none exported: the
// status frames over element pointers, and the device and host forms of the C interface.
#ifndef VEXA_SOLVERS_TRIANGULARENTRYPOINTS_H
#define VEXA_SOLVERS_TRIANGULARENTRYPOINTS_H

#include "runtime/Types.h"
#include "vexa.h"

namespace vexa {

// Declares the frames in terms of the internal element types, such as Complex<float>. The source
// file defines a macro of the same name with bodies, which is why this one has to be undefined
// after use.
#define VEXA_TRIANGULAR_FRAMES(P, T)                                                                          \
    vexaStatus device##P##trtriImpl(char uplo, char diag, int n, T* a, int lda);                              \
    vexaStatus device##P##triangularInverseImpl(char uplo, int n, T* a, int lda);                             \
    vexaStatus device##P##trtrsImpl(char uplo, char trans, char diag, int n, int nrhs, T* a, int lda, T* b,   \
                                    int ldb);
// Three frames for each of four precisions give twelve declarations.
VEXA_TRIANGULAR_FRAMES(S, float)
VEXA_TRIANGULAR_FRAMES(D, double)
VEXA_TRIANGULAR_FRAMES(C, Complex<float>)
VEXA_TRIANGULAR_FRAMES(Z, Complex<double>)
#undef VEXA_TRIANGULAR_FRAMES

}  // namespace vexa

extern "C" {
// C linkage allows no overloading, so the precision letter in the name is what tells the variants
// apart: vexaStrtri and vexaDtrtri are the host forms for float and double, and vexaDeviceStrtri
// is the device form for float.
#define VEXA_TRIANGULAR_FORMS(P, Public)                                                                         \
    vexaStatus vexaDevice##P##trtri(char uplo, char diag, int n, Public* a, int lda);                            \
    vexaStatus vexa##P##trtri(char uplo, char diag, int n, Public* a, int lda);                                  \
    vexaStatus vexaDevice##P##triangularInverse(char uplo, int n, Public* a, int lda);                           \
    vexaStatus vexa##P##triangularInverse(char uplo, int n, Public* a, int lda);                                 \
    vexaStatus vexaDevice##P##trtrs(char uplo, char trans, char diag, int n, int nrhs, Public* a, int lda,       \
                                    Public* b, int ldb);                                                         \
    vexaStatus vexa##P##trtrs(char uplo, char trans, char diag, int n, int nrhs, Public* a, int lda, Public* b,  \
                              int ldb);
// The complex precisions name the public types here, since C callers cannot use the Complex
// template.
VEXA_TRIANGULAR_FORMS(S, float)
VEXA_TRIANGULAR_FORMS(D, double)
VEXA_TRIANGULAR_FORMS(C, vexaFloatComplex)
VEXA_TRIANGULAR_FORMS(Z, vexaDoubleComplex)
#undef VEXA_TRIANGULAR_FORMS
}

#endif
