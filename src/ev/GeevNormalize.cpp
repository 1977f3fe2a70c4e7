/*
 * Scales each eigenvector column to norm 1 and then turns its phase so that the largest component
 * is real. The real form uses wi to tell single columns from conjugate pairs and treats the two
 * columns of a pair as one complex vector; the complex form handles every column alike. Scaling
 * comes first, so the squares compared afterwards are at most about 1.
 */
#include "ev/GeevNormalize.h"

#include "ev/EvSupport.h"
#include "hostlapack/HostRoutines.h"

#include <cmath>
#include <vector>

namespace vexa {

using fortran::Tag;

template <class T>
std::enable_if_t<!isComplex<T>> geevNormalizeVectors(int n, const T* wi, T* V, int ldv) {
    const Tag<T> tag;
    const int one = 1;
    std::vector<T> work(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) {
        T* const vi = ev::at(V, ldv, 1, i);
        if (wi[i - 1] == T(0)) {
            const T scl = T(1) / fortran::nrm2(tag, &n, vi, &one);
            fortran::scal(tag, &n, &scl, vi, &one);
        } else if (wi[i - 1] > T(0)) {
            T* const vj = ev::at(V, ldv, 1, i + 1);
            const T normI = fortran::nrm2(tag, &n, vi, &one);
            const T normJ = fortran::nrm2(tag, &n, vj, &one);
            // Both columns get one common factor, which keeps their ratio: norms 3 and 4 give 1/5.
            const T scl = T(1) / fortran::lapy2(tag, &normI, &normJ);
            fortran::scal(tag, &n, &scl, vi, &one);
            fortran::scal(tag, &n, &scl, vj, &one);
            // work(k) = |component k|^2, formed in double
            for (int k = 0; k < n; ++k)
                work[k] = static_cast<T>(double(vi[k]) * double(vi[k]) + double(vj[k]) * double(vj[k]));
            // iamax returns a one-based index.
            const int k = fortran::iamax(tag, &n, work.data(), &one) - 1;
            T cs, sn, r;
            // The rotation that takes (vi[k], vj[k]) to (r, 0) is applied to both whole columns.
            // That multiplies vi + i vj by cs - i sn, a factor of modulus 1, so the norm stays 1
            // and the vector is still an eigenvector.
            fortran::lartg(tag, &vi[k], &vj[k], &cs, &sn, &r);
            fortran::rot(tag, &n, vi, &one, vj, &one, &cs, &sn);
            vj[k] = T(0);
        }
    }
}

template <class T>
std::enable_if_t<isComplex<T>> geevNormalizeVectors(int n, T* V, int ldv) {
    using R = RealOf<T>;
    const Tag<T> tag;
    const int one = 1;
    std::vector<R> work(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) {
        T* const vi = ev::at(V, ldv, 1, i);
        const R scl = R(1) / fortran::nrm2(tag, &n, vi, &one);
        fortran::realScal(tag, &n, &scl, vi, &one);
        // work(k) = |V(k, i)|^2, formed in double
        for (int k = 0; k < n; ++k)
            work[k] = static_cast<R>(double(vi[k].x) * double(vi[k].x) + double(vi[k].y) * double(vi[k].y));
        const int k = fortran::iamax(Tag<R>{}, &n, work.data(), &one) - 1;
        // work[k] holds the squared modulus, hence the root. For vi[k] = 0.3 + 0.4i it is 0.25,
        // tmp is 0.6 - 0.8i and the component becomes 0.5.
        const T tmp = conj(vi[k]) / std::sqrt(work[k]);
        fortran::scal(tag, &n, &tmp, vi, &one);
        // Rounding may leave a tiny imaginary part, so it is set to exactly zero.
        vi[k].y = R(0);
    }
}

template void geevNormalizeVectors<float>(int, const float*, float*, int);
template void geevNormalizeVectors<double>(int, const double*, double*, int);
template void geevNormalizeVectors<Complex<float>>(int, Complex<float>*, int);
template void geevNormalizeVectors<Complex<double>>(int, Complex<double>*, int);

}  // namespace vexa
