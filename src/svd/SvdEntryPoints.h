// Entry points of gesvd, bdsqr, gebrd and orgbr/ungbr that vexa.h does not export: the
// status frames of every precision over element pointers, and the C forms other than
// the exported S and C forms of gesvd. Real precisions spell the generation orgbr,
// complex ones ungbr. Arrays are device memory in the device forms and host memory in
// the others.
#ifndef VEXA_SVD_SVDENTRYPOINTS_H
#define VEXA_SVD_SVDENTRYPOINTS_H

#include "runtime/Types.h"
#include "vexa.h"

namespace vexa {

// The frames take element pointers (T, such as Complex<float>), not the public complex types, and
// have C++ linkage inside the namespace. gen is pasted into the last name, so S with orgbr
// declares deviceSorgbrImpl and C with ungbr declares deviceCungbrImpl.
#define VEXA_SVD_STATUS_FRAMES(P, T, gen)                                                                          \
    vexaStatus device##P##gesvdImpl(char jobu, char jobvt, int m, int n, T* a, int lda, RealOf<T>* s, T* u,       \
                                    int ldu, T* vt, int ldvt);                                                    \
    vexaStatus device##P##bdsqrImpl(char uplo, int n, int ncvt, int nru, int ncc, RealOf<T>* d, RealOf<T>* e,      \
                                    T* vt, int ldvt, T* u, int ldu, T* c, int ldc);                               \
    vexaStatus device##P##gebrdImpl(int m, int n, T* a, int lda, RealOf<T>* d, RealOf<T>* e, T* tauq, T* taup);  \
    vexaStatus device##P##gen##Impl(char vect, int m, int n, int k, T* a, int lda, T* tau);
// The gesvd frames are defined by a macro in GesvdEntryPoints.cpp, so a change to their parameters
// has to be made in both places.
VEXA_SVD_STATUS_FRAMES(S, float, orgbr)
VEXA_SVD_STATUS_FRAMES(D, double, orgbr)
VEXA_SVD_STATUS_FRAMES(C, Complex<float>, ungbr)
VEXA_SVD_STATUS_FRAMES(Z, Complex<double>, ungbr)
#undef VEXA_SVD_STATUS_FRAMES

}  // namespace vexa

extern "C" {

// Kept apart from the other forms because it is expanded for D and Z only; the S and C forms of
// gesvd come from vexa.h. Real is spelled out per precision and has to be the same type as
// RealOf<T> in the definitions.
#define VEXA_SVD_GESVD_FORMS(P, Public, Real)                                                                     \
    vexaStatus vexaDevice##P##gesvd(char jobu, char jobvt, int m, int n, Public* a, int lda, Real* s, Public* u,  \
                                    int ldu, Public* vt, int ldvt);                                               \
    vexaStatus vexa##P##gesvd(char jobu, char jobvt, int m, int n, Public* a, int lda, Real* s, Public* u,        \
                              int ldu, Public* vt, int ldvt);
// In bdsqr, ncvt counts the columns of VT and nru the rows of U. The gesvd driver, reducing a 5 x
// 4 matrix with both letters 'S', passes n = 4, ncvt = 4, nru = 5 and ncc = 0 with a null c. In
// the generation, k is the column count ('Q') or row count ('P') of the matrix gebrd reduced: for
// 'Q' with m = 5 and k = 4, n may be 4 or 5.
#define VEXA_SVD_FORMS(P, Public, Real, gen)                                                                      \
    vexaStatus vexaDevice##P##bdsqr(char uplo, int n, int ncvt, int nru, int ncc, Real* d, Real* e, Public* vt,   \
                                    int ldvt, Public* u, int ldu, Public* c, int ldc);                            \
    vexaStatus vexa##P##bdsqr(char uplo, int n, int ncvt, int nru, int ncc, Real* d, Real* e, Public* vt,         \
                              int ldvt, Public* u, int ldu, Public* c, int ldc);                                  \
    vexaStatus vexaDevice##P##gebrd(int m, int n, Public* a, int lda, Real* d, Real* e, Public* tauq,             \
                                    Public* taup);                                                                \
    vexaStatus vexa##P##gebrd(int m, int n, Public* a, int lda, Real* d, Real* e, Public* tauq, Public* taup);    \
    vexaStatus vexaDevice##P##gen(char vect, int m, int n, int k, Public* a, int lda, Public* tau);              \
    vexaStatus vexa##P##gen(char vect, int m, int n, int k, Public* a, int lda, Public* tau);

// These expansions stay inside the extern "C" block, which gives the later definitions their
// unmangled names: D yields vexaDeviceDgesvd and vexaDgesvd.
VEXA_SVD_GESVD_FORMS(D, double, double)
VEXA_SVD_GESVD_FORMS(Z, vexaDoubleComplex, double)
VEXA_SVD_FORMS(S, float, float, orgbr)
VEXA_SVD_FORMS(D, double, double, orgbr)
VEXA_SVD_FORMS(C, vexaFloatComplex, float, ungbr)
VEXA_SVD_FORMS(Z, vexaDoubleComplex, double, ungbr)

#undef VEXA_SVD_GESVD_FORMS
#undef VEXA_SVD_FORMS
}

#endif
