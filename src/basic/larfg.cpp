#include "basic/larfg.h"

#include "basic/ArgumentChecks.h"
#include "cudalib/KernelLaunch.h"
#include "cudalib/LaunchMaps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

using vexa::RealOf;

// ---- Kernel ------------------------------------------------------------------------

namespace {

constexpr unsigned kLarfgThreads = 32;
using OneBlock = cudalib::StaticOneBlockMap1D<kLarfgThreads>;

// Reduces the 32 values of shared[] into shared[0] by a tree in five levels.
template <class R, class Op>
R reduceTree(gpusim::Block& b, R (&shared)[kLarfgThreads], Op combine) {
    for (unsigned half = kLarfgThreads / 2; half > 0; half /= 2)
        b.threads([&](const gpusim::Thread& t) {
            const unsigned k = t.threadIdx.x;
            if (k < half) shared[k] = combine(shared[k], shared[k + half]);
        });
    return shared[0];
}

// The larger of two magnitudes; a NaN wins so that it reaches the result.
template <class R>
R maxKeepingNaN(R a, R b) {
    if (std::isnan(a)) return a;
    return (b > a || std::isnan(b)) ? b : a;
}

template <class T>
RealOf<T> largestPart(const T& a) {
    return std::max(std::fabs(vexa::realPart(a)), std::fabs(vexa::imagPart(a)));
}

// sqrt(a^2 + b^2 + c^2) without overflow or needless underflow.
template <class R>
R safeNorm3(R a, R b, R c) {
    a = std::fabs(a);
    b = std::fabs(b);
    c = std::fabs(c);
    const R w = std::max({a, b, c});
    if (w == R(0) || std::isinf(w)) return a + b + c;
    return w * std::sqrt((a / w) * (a / w) + (b / w) * (b / w) + (c / w) * (c / w));
}

}  // namespace

// The one block of 32 threads: thread t handles the elements x[i * incx] for i = t,
// t + 32, ... below n - 1. The 2-norm of x is the square root of a sum of squares taken
// relative to the largest component of x, so that it neither overflows nor underflows
// where LAPACK's does not; both passes reduce per-thread partials in shared memory.
template <class Map, class T>
void LARFG_k(gpusim::Block& b, int n, T* alpha, T* x, int incx, T* tau) {
    using R = RealOf<T>;
    constexpr unsigned P = kLarfgThreads;
    // Real types need n >= 2; a complex alpha alone still gives a reflector.
    const int smallest = vexa::isComplex<T> ? 1 : 2;
    if (n < smallest) {
        b.threads([&](const gpusim::Thread& t) {
            if (t.threadIdx.x == 0) *tau = T(0);
        });
        return;
    }
    const std::int64_t count = std::int64_t(n) - 1, inc = incx;
    auto xAt = [&](std::int64_t i) -> T& { return x[i * inc]; };

    R shared[P];
    b.threads([&](const gpusim::Thread& t) {
        R largest = 0;
        for (std::int64_t i = t.threadIdx.x; i < count; i += P) largest = maxKeepingNaN(largest, largestPart(xAt(i)));
        shared[t.threadIdx.x] = largest;
    });
    const R scale = reduceTree(b, shared, maxKeepingNaN<R>);
    R xnorm = scale;  // 0, Inf or NaN stand for themselves
    if (scale > R(0) && std::isfinite(scale)) {
        b.threads([&](const gpusim::Thread& t) {
            R sum = 0;
            for (std::int64_t i = t.threadIdx.x; i < count; i += P) {
                const T v = xAt(i);
                const R re = vexa::realPart(v) / scale, im = vexa::imagPart(v) / scale;
                sum += re * re + im * im;
            }
            shared[t.threadIdx.x] = sum;
        });
        xnorm = scale * std::sqrt(reduceTree(b, shared, [](R a, R c) { return a + c; }));
    }

    R alphr = vexa::realPart(*alpha), alphi = vexa::imagPart(*alpha);
    if (xnorm == R(0) && alphi == R(0)) {
        // H is the identity
        b.threads([&](const gpusim::Thread& t) {
            if (t.threadIdx.x == 0) *tau = T(0);
        });
        return;
    }
    // beta = -sign(alphr) |(alpha, x)|, with sign(0) = +1
    auto betaOf = [&] { return alphr >= R(0) ? -safeNorm3(alphr, alphi, xnorm) : safeNorm3(alphr, alphi, xnorm); };
    R beta = betaOf();
    // beta may be inaccurate below the safe minimum (smallest normal number over the
    // rounding unit): rescale x and alpha by its reciprocal (at most 20 times) and
    // recompute it, undoing the scaling on beta at the end.
    const R safmin = std::numeric_limits<R>::min() / (std::numeric_limits<R>::epsilon() / 2);
    const R rsafmn = R(1) / safmin;
    int knt = 0;
    while (std::fabs(beta) < safmin && knt < 20) {
        ++knt;
        beta *= rsafmn;
        alphr *= rsafmn;
        alphi *= rsafmn;
        xnorm *= rsafmn;
    }
    if (knt > 0) beta = betaOf();

    T newTau;
    T scaledAlpha;
    if constexpr (vexa::isComplex<T>) {
        newTau = T((beta - alphr) / beta, -alphi / beta);
        scaledAlpha = T(alphr, alphi);
    } else {
        newTau = (beta - alphr) / beta;
        scaledAlpha = alphr;
    }
    const T factor = T(1) / (scaledAlpha - T(beta));
    // With incx = 0 all elements are one stored element: only thread 0 scales it, once.
    const std::int64_t scaled = inc == 0 ? 1 : count;
    b.threads([&](const gpusim::Thread& t) {
        for (std::int64_t i = t.threadIdx.x; i < scaled; i += P) {
            T v = xAt(i);
            for (int k = 0; k < knt; ++k) v = v * rsafmn;
            xAt(i) = v * factor;
        }
    });
    for (int k = 0; k < knt; ++k) beta *= safmin;
    b.threads([&](const gpusim::Thread& t) {
        if (t.threadIdx.x != 0) return;
        *tau = newTau;
        *alpha = T(beta);
    });
}

// ---- Check and launcher ------------------------------------------------------------

void larfgCheckArgs(int n, const void* alpha, const void* x, int incx, const void* tau) {
    vexa::checkNotNegative(n, 1);
    vexa::checkNotNull(tau, 5);
    if (n == 0) return;
    vexa::checkNotNull(alpha, 2);
    vexa::checkNotNull(x, 3);
    vexa::checkNotNegative(incx, 4);
}

template <class T>
void LARFG(int n, T* alpha, T* x, int incx, T* tau) {
    larfgCheckArgs(n, alpha, x, incx, tau);
    cudalib::launchKernel<&LARFG_k<OneBlock, T>>(OneBlock::grid(), OneBlock::block(), n, alpha, x, incx, tau);
}

// ---- Instances and registration ----------------------------------------------------

#define VEXA_LARFG_INSTANCE(T) template void LARFG<T>(int, T*, T*, int, T*);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_LARFG_INSTANCE)
#undef VEXA_LARFG_INSTANCE

namespace {

cudalib::KernelList larfgKernels() {
    return cudalib::elementTypeKernels([](cudalib::KernelList& list, auto tag) {
        using T = decltype(tag);
        list.add<&LARFG_k<OneBlock, T>>("LARFG_k", {"cudalib::StaticOneBlockMap1D<32u>", cudalib::typeName<T>()},
                                        kLarfgThreads * sizeof(RealOf<T>));
    });
}

const cudalib::KernelUnit unit("basic/larfg", larfgKernels());

}  // namespace
