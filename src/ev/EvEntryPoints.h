// Entry points of the nonsymmetric eigensolver that vexa.h does not export: the device
// bodies of every precision over element pointers, and the C forms (device and host).
// Real precisions spell the Q routine orghr, complex ones unghr. Arrays are device
// memory in the device forms and host memory in the others.
#ifndef VEXA_EV_EVENTRYPOINTS_H
#define VEXA_EV_EVENTRYPOINTS_H

#include "runtime/Types.h"
#include "vexa.h"

namespace vexa {

// Declares the device bodies of the Q routine and of gehrd for one precision. P is pasted into the
// names, and gen supplies the only routine name that differs between real and complex: (S, float,
// orghr) yields deviceSorghrImpl and deviceSgehrdImpl. In LAPACK's scheme gehrd leaves its
// reflectors in a and tau, and the Q routine builds Q from them, so gehrd runs first and both
// calls take the same n, ilo and ihi.
#define VEXA_EV_STATUS_FRAMES(P, T, gen)                                                                      \
    vexaStatus device##P##gen##Impl(int n, int ilo, int ihi, T* a, int lda, T* tau);                          \
    vexaStatus device##P##gehrdImpl(int n, int ilo, int ihi, T* a, int lda, T* tau);
// One macro serves all four precisions because the argument lists differ only in the element type.
// The geev frames further down need two: a real matrix can have complex eigenvalues, returned as
// separate arrays wr and wi, while the complex forms return one array w.
VEXA_EV_STATUS_FRAMES(S, float, orghr)
VEXA_EV_STATUS_FRAMES(D, double, orghr)
VEXA_EV_STATUS_FRAMES(C, Complex<float>, unghr)
VEXA_EV_STATUS_FRAMES(Z, Complex<double>, unghr)
#undef VEXA_EV_STATUS_FRAMES

#define VEXA_EV_REAL_GEEV_FRAME(P, T)                                                                          \
    vexaStatus device##P##geevImpl(char jobvl, char jobvr, int n, T* a, int lda, T* wr, T* wi, T* vl, int ldvl, \
                                   T* vr, int ldvr);
#define VEXA_EV_COMPLEX_GEEV_FRAME(P, T)                                                                        \
    vexaStatus device##P##geevImpl(char jobvl, char jobvr, int n, T* a, int lda, T* w, T* vl, int ldvl, T* vr,  \
                                   int ldvr);
VEXA_EV_REAL_GEEV_FRAME(S, float)
VEXA_EV_REAL_GEEV_FRAME(D, double)
VEXA_EV_COMPLEX_GEEV_FRAME(C, Complex<float>)
VEXA_EV_COMPLEX_GEEV_FRAME(Z, Complex<double>)
#undef VEXA_EV_REAL_GEEV_FRAME
#undef VEXA_EV_COMPLEX_GEEV_FRAME

// The body of the host form of Sgeev.
vexaStatus hostSgeevImpl(char jobvl, char jobvr, int n, float* a, int lda, float* wr, float* wi, float* vl,
                         int ldvl, float* vr, int ldvr);

}  // namespace vexa

extern "C" {

// Declares four C functions for one precision, a device and a host form of each routine: (S,
// float, orghr) yields vexaDeviceSorghr, vexaSorghr, vexaDeviceSgehrd and vexaSgehrd. C linkage
// allows no overloading, so the precision letter and the word Device must keep the names apart.
// The two forms have identical parameter lists, so the compiler cannot notice a host pointer
// passed to a device form.
#define VEXA_EV_FORMS(P, Public, gen)                                                                          \
    vexaStatus vexaDevice##P##gen(int n, int ilo, int ihi, Public* a, int lda, Public* tau);                   \
    vexaStatus vexa##P##gen(int n, int ilo, int ihi, Public* a, int lda, Public* tau);                         \
    vexaStatus vexaDevice##P##gehrd(int n, int ilo, int ihi, Public* a, int lda, Public* tau);                 \
    vexaStatus vexa##P##gehrd(int n, int ilo, int ihi, Public* a, int lda, Public* tau);
// The complex lines use the public C structs here, where the bodies above take Complex<float> and
// Complex<double>; the pointers therefore have to be converted between a C form and its body. The
// real types are the same on both sides.
VEXA_EV_FORMS(S, float, orghr)
VEXA_EV_FORMS(D, double, orghr)
VEXA_EV_FORMS(C, vexaFloatComplex, unghr)
VEXA_EV_FORMS(Z, vexaDoubleComplex, unghr)
#undef VEXA_EV_FORMS

#define VEXA_EV_REAL_GEEV_FORMS(P, T)                                                                           \
    vexaStatus vexaDevice##P##geev(char jobvl, char jobvr, int n, T* a, int lda, T* wr, T* wi, T* vl, int ldvl, \
                                   T* vr, int ldvr);                                                            \
    vexaStatus vexa##P##geev(char jobvl, char jobvr, int n, T* a, int lda, T* wr, T* wi, T* vl, int ldvl, T* vr, \
                             int ldvr);
#define VEXA_EV_COMPLEX_GEEV_FORMS(P, Public)                                                                   \
    vexaStatus vexaDevice##P##geev(char jobvl, char jobvr, int n, Public* a, int lda, Public* w, Public* vl,    \
                                   int ldvl, Public* vr, int ldvr);                                             \
    vexaStatus vexa##P##geev(char jobvl, char jobvr, int n, Public* a, int lda, Public* w, Public* vl, int ldvl, \
                             Public* vr, int ldvr);
VEXA_EV_REAL_GEEV_FORMS(S, float)
VEXA_EV_REAL_GEEV_FORMS(D, double)
VEXA_EV_COMPLEX_GEEV_FORMS(C, vexaFloatComplex)
VEXA_EV_COMPLEX_GEEV_FORMS(Z, vexaDoubleComplex)
#undef VEXA_EV_REAL_GEEV_FORMS
#undef VEXA_EV_COMPLEX_GEEV_FORMS
}

#endif
