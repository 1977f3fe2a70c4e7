#include "basic/largv.h"

#include "basic/ArgumentChecks.h"
#include "cudalib/KernelLaunch.h"
#include "cudalib/LaunchMaps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

using vexa::Complex;
using vexa::RealOf;

// ---- Kernels -----------------------------------------------------------------------

namespace {

// The rotation that annihilates g, real arithmetic: f becomes r, g the sine s.
template <class R>
void generateReal(R& x, R& y, R& c) {
    const R f = x, g = y;
    if (g == R(0)) {
        c = R(1);
    } else if (f == R(0)) {
        c = R(0);
        y = R(1);
        x = g;
    } else if (std::fabs(f) > std::fabs(g)) {
        const R t = g / f, tt = std::sqrt(R(1) + t * t);
        c = R(1) / tt;
        y = t * c;
        x = f * tt;
    } else {
        const R t = f / g, tt = std::sqrt(R(1) + t * t);
        y = R(1) / tt;
        c = t * y;
        x = g * tt;
    }
}

// Scaling constants of the complex generation: the safe minimum and a power of two near
// the square root of safe minimum / epsilon, with its reciprocal.
template <class R>
struct RotationScales {
    static constexpr R safmin = std::numeric_limits<R>::min();
    static R safmn2() {
        const int safminExponent = std::numeric_limits<R>::min_exponent - 1;  // safmin = 2^e
        const int epsExponent = -std::numeric_limits<R>::digits;               // eps = 2^-digits
        return std::ldexp(R(1), (safminExponent - epsExponent) / 2);
    }
};

template <class R>
R abs1(const Complex<R>& a) { return std::max(std::fabs(a.x), std::fabs(a.y)); }
template <class R>
R absSquared(const Complex<R>& a) { return a.x * a.x + a.y * a.y; }

// The same with complex f and g and a real cosine, scaled against overflow and
// underflow: f becomes r, g the sine s.
template <class R>
void generateComplex(Complex<R>& x, Complex<R>& y, R& c) {
    using C = Complex<R>;
    const R safmin = RotationScales<R>::safmin, safmn2 = RotationScales<R>::safmn2(), safmx2 = R(1) / safmn2;
    const C f = x, g = y;
    R scale = std::max(abs1(f), abs1(g));
    C fs = f, gs = g;
    int count = 0;
    C r;
    C sn;
    R cs;
    if (scale >= safmx2) {
        do {
            ++count;
            fs = fs * safmn2;
            gs = gs * safmn2;
            scale = scale * safmn2;
        } while (scale >= safmx2 && count < 20);
    } else if (scale <= safmn2) {
        if (g == C(0)) {
            c = R(1);
            y = C(0);
            return;  // r = f: x keeps its value
        }
        do {
            --count;
            fs = fs * safmx2;
            gs = gs * safmx2;
            scale = scale * safmx2;
        } while (scale <= safmn2);
    }
    const R f2 = absSquared(fs), g2 = absSquared(gs);
    if (f2 <= std::max(g2, R(1)) * safmin) {
        // f is very small compared with g
        if (f == C(0)) {
            cs = R(0);
            r = C(std::hypot(g.x, g.y));
            const R d = std::hypot(gs.x, gs.y);
            sn = C(gs.x / d, -gs.y / d);
        } else {
            const R f2s = std::hypot(fs.x, fs.y);
            const R g2s = std::sqrt(g2);
            cs = f2s / g2s;
            // ff = f / |f|, scaled up first when f is tiny
            C ff;
            if (abs1(f) > R(1)) {
                const R d = std::hypot(f.x, f.y);
                ff = C(f.x / d, f.y / d);
            } else {
                const R dr = safmx2 * f.x, di = safmx2 * f.y;
                const R d = std::hypot(dr, di);
                ff = C(dr / d, di / d);
            }
            sn = ff * C(gs.x / g2s, -gs.y / g2s);
            r = cs * f + sn * g;
        }
    } else {
        // the common case: neither f2 nor f2 / g2 is below the safe minimum
        const R f2s = std::sqrt(R(1) + g2 / f2);
        r = C(f2s * fs.x, f2s * fs.y);
        cs = R(1) / f2s;
        const R d = f2 + g2;
        sn = C(r.x / d, r.y / d) * vexa::conj(gs);
        for (; count > 0; --count) r = r * safmx2;
        for (; count < 0; ++count) r = r * safmn2;
    }
    c = cs;
    y = sn;
    x = r;
}

}  // namespace

// R is the real type for complex T and T itself otherwise.
template <class T, class R = T>
void LARGV_k(const gpusim::Thread& t, int n, T* x, int incx, T* y, int incy, R* c, int incc) {
    // thread i generates rotation i
    const std::int64_t i = cudalib::Map1DBase::index(t);
    if (i >= n) return;
    T& xi = x[i * incx];
    T& yi = y[i * incy];
    R& ci = c[i * incc];
    if constexpr (vexa::isComplex<T>)
        generateComplex(xi, yi, ci);
    else
        generateReal(xi, yi, ci);
}

template <class T>
using LargvKernel = void (*)(const gpusim::Thread&, int, T*, int, T*, int, RealOf<T>*, int);
template <class T>
constexpr LargvKernel<T> largvKernel = &LARGV_k<T, RealOf<T>>;

// ---- Check and launcher ------------------------------------------------------------

void largvCheckArgs(int n, const void* x, int incx, const void* y, int incy, const void* c, int incc) {
    vexa::checkNotNegative(n, 1);
    vexa::checkNotNull(x, 2);
    if (incx < 1) vexa::throwArgumentError(-3);
    vexa::checkNotNull(y, 4);
    if (incy < 1) vexa::throwArgumentError(-5);
    vexa::checkNotNull(c, 6);
    if (incc < 1) vexa::throwArgumentError(-7);
}

template <class T>
void LARGV(int n, T* x, int incx, T* y, int incy, RealOf<T>* c, int incc) {
    largvCheckArgs(n, x, incx, y, incy, c, incc);
    if (n == 0) return;
    const cudalib::Map1D map(n);
    cudalib::launchOnMap<largvKernel<T>>(map, n, x, incx, y, incy, c, incc);
}

// ---- Instances and registration ----------------------------------------------------

#define VEXA_LARGV_INSTANCE(T) template void LARGV<T>(int, T*, int, T*, int, RealOf<T>*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_LARGV_INSTANCE)
#undef VEXA_LARGV_INSTANCE

namespace {

cudalib::KernelList largvKernels() {
    return cudalib::elementTypeKernels([](cudalib::KernelList& list, auto tag) {
        using T = decltype(tag);
        // LARGV_k<float>, LARGV_k<vexa::Complex<float>, float>
        if constexpr (vexa::isComplex<T>)
            list.add<largvKernel<T>>("LARGV_k", {cudalib::typeName<T>(), cudalib::typeName<RealOf<T>>()});
        else
            list.add<largvKernel<T>>("LARGV_k", {cudalib::typeName<T>()});
    });
}

const cudalib::KernelUnit unit("basic/largv", largvKernels());

}  // namespace
