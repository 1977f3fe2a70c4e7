// gesvd in device and host form, all four precisions (S and C exported).
#include "blas/BlasEntry.h"
#include "runtime/EntryFrame.h"
#include "svd/Gesvd.h"
#include "svd/SvdEntryPoints.h"

#include <algorithm>

namespace vexa {

namespace {

// Shared by the device frames, which pass the caller's pointers, and by hostGesvd, which passes
// the arrays it staged. Letters may come in either case, since gesvd upper-cases its own by-value
// copies.
template <class T>
vexaStatus deviceGesvd(char jobu, char jobvt, int m, int n, T* a, int lda, RealOf<T>* s, T* u, int ldu, T* vt,
                       int ldvt) {
    // gesvd returns nothing and signals failure by throwing, so the status comes from deviceEntry.
    return deviceEntry<T>([&] { gesvd<T>(jobu, jobvt, m, n, a, lda, s, u, ldu, vt, ldvt); });
}

// A read and written; S, and U and VT where the letters ask for them, only written;
// an array the letters do not ask for is not staged. Empty problems stage nothing.
template <class T>
vexaStatus hostGesvd(char jobu, char jobvt, int m, int n, T* a, int lda, RealOf<T>* s, T* u, int ldu, T* vt,
                     int ldvt) {
    return hostEntry<T>([&](Staging& staging) {
        // Must precede the staging: the sizes below need checked dimensions and upper-case
        // letters. A lower-case 's' would match neither 'A' nor 'S', and U would be marked Absent.
        gesvdCheckArgs(&jobu, &jobvt, m, n, a, lda, s, u, ldu, vt, ldvt);
        if (m == 0 || n == 0) return vexaNoError;
        const int k = std::min(m, n);
        const bool wantU = jobu == 'A' || jobu == 'S', wantVT = jobvt == 'A' || jobvt == 'S';
        // ReadWrite even without an 'O' letter, because the factorisation works in place in A.
        const auto dA = staging.matrix(m, n, a, lda, ReadWrite);
        RealOf<T>* const dS = staging.vector(k, s, Write);
        // For m = 5, n = 3, U is 5 x 5 with 'A' and 5 x 3 with 'S'.
        const auto dU = staging.matrix(m, jobu == 'A' ? m : wantU ? k : 1, u, ldu, wantU ? Write : Absent);
        // For m = 3, n = 5, VT is 3 x 5 with 'S' and 5 x 5 with 'A'.
        const auto dVT = staging.matrix(jobvt == 'S' ? k : n, n, vt, ldvt, wantVT ? Write : Absent);
        return deviceGesvd<T>(jobu, jobvt, m, n, dA.data, dA.ld, dS, dU.data, dU.ld, dVT.data, dVT.ld);
    });
}

}  // namespace

#define VEXA_GESVD_STATUS_FRAME(P, T, Public)                                                                   \
    vexaStatus device##P##gesvdImpl(char jobu, char jobvt, int m, int n, T* a, int lda, RealOf<T>* s, T* u,     \
                                    int ldu, T* vt, int ldvt) {                                                 \
        return deviceGesvd<T>(jobu, jobvt, m, n, a, lda, s, u, ldu, vt, ldvt);                                  \
    }
VEXA_BLAS_PRECISIONS(VEXA_GESVD_STATUS_FRAME)
#undef VEXA_GESVD_STATUS_FRAME

}  // namespace vexa

// No extern "C" here: C linkage comes from the earlier declarations in the headers. A parameter
// list that differs from them would define a separate C++ overload and leave the C symbol
// undefined.
#define VEXA_GESVD_EXPORTS(P, T, Public)                                                                          \
    vexaStatus vexaDevice##P##gesvd(char jobu, char jobvt, int m, int n, Public* a, int lda,                      \
                                    vexa::RealOf<T>* s, Public* u, int ldu, Public* vt, int ldvt) {               \
        return vexa::device##P##gesvdImpl(jobu, jobvt, m, n, vexa::fromPublic(a), lda, s, vexa::fromPublic(u),    \
                                          ldu, vexa::fromPublic(vt), ldvt);                                       \
    }                                                                                                             \
    vexaStatus vexa##P##gesvd(char jobu, char jobvt, int m, int n, Public* a, int lda, vexa::RealOf<T>* s,        \
                              Public* u, int ldu, Public* vt, int ldvt) {                                         \
        return vexa::hostGesvd<T>(jobu, jobvt, m, n, vexa::fromPublic(a), lda, s, vexa::fromPublic(u), ldu,       \
                                  vexa::fromPublic(vt), ldvt);                                                    \
    }
VEXA_BLAS_PRECISIONS(VEXA_GESVD_EXPORTS)
#undef VEXA_GESVD_EXPORTS
