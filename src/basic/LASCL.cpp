#include "basic/LASCL.h"

#include "basic/ArgumentChecks.h"
#include "cudalib/KernelLaunch.h"
#include "cudalib/LaunchMaps.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

// ---- Kernels -----------------------------------------------------------------------

namespace {

// Where element (i, j) of the logical matrix is stored, or -1 when the type letter does
// not select it. The band forms keep column j's band in rows of the array's column j.
struct SelectGeneral {
    static std::int64_t row(std::int64_t i, std::int64_t, std::int64_t, std::int64_t, std::int64_t, std::int64_t) {
        return i;
    }
};
struct SelectLower {
    static std::int64_t row(std::int64_t i, std::int64_t j, std::int64_t, std::int64_t, std::int64_t, std::int64_t) {
        return i >= j ? i : -1;
    }
};
struct SelectUpper {
    static std::int64_t row(std::int64_t i, std::int64_t j, std::int64_t, std::int64_t, std::int64_t, std::int64_t) {
        return i <= j ? i : -1;
    }
};
struct SelectHessenberg {
    static std::int64_t row(std::int64_t i, std::int64_t j, std::int64_t, std::int64_t, std::int64_t, std::int64_t) {
        return i <= j + 1 ? i : -1;
    }
};
struct SelectSymmetricLowerBand {  // j <= i <= min(n - 1, j + kl), at row i - j
    static std::int64_t row(std::int64_t i, std::int64_t j, std::int64_t kl, std::int64_t, std::int64_t,
                            std::int64_t n) {
        return (j <= i && i <= std::min(n - 1, j + kl)) ? i - j : -1;
    }
};
struct SelectSymmetricUpperBand {  // max(0, j - ku) <= i <= j, at row ku + i - j
    static std::int64_t row(std::int64_t i, std::int64_t j, std::int64_t, std::int64_t ku, std::int64_t,
                            std::int64_t) {
        return (std::max<std::int64_t>(0, j - ku) <= i && i <= j) ? ku + i - j : -1;
    }
};
struct SelectBand {  // max(0, j - ku) <= i <= min(m - 1, j + kl), at row kl + ku + i - j
    static std::int64_t row(std::int64_t i, std::int64_t j, std::int64_t kl, std::int64_t ku, std::int64_t m,
                            std::int64_t) {
        return (std::max<std::int64_t>(0, j - ku) <= i && i <= std::min(m - 1, j + kl)) ? kl + ku + i - j : -1;
    }
};

// The factors whose product is cto / cfrom, in the order the host's lascl applies
// them: while the quotient would over- or underflow, a step multiplies by the safe
// minimum or its reciprocal and moves cfrom or cto towards each other; the last step
// multiplies by the quotient that is then representable. A zero stays zero unless
// cto is infinite.
template <class R>
class SafeScalingSteps {
public:
    SafeScalingSteps(R cfrom, R cto) : cfrom_(cfrom), cto_(cto) {}
    bool done() const { return done_; }
    R next() {
        const R small = std::numeric_limits<R>::min(), big = R(1) / small;
        const R cfrom1 = cfrom_ * small;
        if (cfrom1 == cfrom_) {  // cfrom infinite: a signed zero, or NaN for an infinite cto
            done_ = true;
            return cto_ / cfrom_;
        }
        const R cto1 = cto_ / big;
        if (cto1 == cto_) {  // cto zero or infinite: it is the factor itself
            done_ = true;
            return cto_;
        }
        if (std::abs(cfrom1) > std::abs(cto_) && cto_ != R(0)) {
            cfrom_ = cfrom1;
            return small;
        }
        if (std::abs(cto1) > std::abs(cfrom_)) {
            cto_ = cto1;
            return big;
        }
        done_ = true;
        return cto_ / cfrom_;
    }

private:
    R cfrom_, cto_;
    bool done_ = false;
};

}  // namespace

// thread (i, j) scales element (i, j) of the m x n matrix when the letter selects it
template <class Select, class T, class R>
void scaleElement(const gpusim::Thread& t, std::size_t kl, std::size_t ku, R cfrom, R cto, std::size_t m,
                  std::size_t n, T* A, std::size_t lda) {
    const std::int64_t i = cudalib::Map2DBase::row(t), j = cudalib::Map2DBase::col(t);
    if (i >= std::int64_t(m) || j >= std::int64_t(n)) return;
    const std::int64_t row = Select::row(i, j, std::int64_t(kl), std::int64_t(ku), std::int64_t(m), std::int64_t(n));
    if (row < 0) return;
    T& a = A[row + j * std::int64_t(lda)];
    // by cto / cfrom in safe steps, so no intermediate quotient over- or underflows
    SafeScalingSteps<R> steps(cfrom, cto);
    while (!steps.done()) a = a * steps.next();
}

template <class T, class R>
void LASCL_G_Kernel(const gpusim::Thread& t, R cfrom, R cto, std::size_t m, std::size_t n, T* A, std::size_t lda) {
    scaleElement<SelectGeneral>(t, 0, 0, cfrom, cto, m, n, A, lda);
}
template <class T, class R>
void LASCL_L_Kernel(const gpusim::Thread& t, R cfrom, R cto, std::size_t m, std::size_t n, T* A, std::size_t lda) {
    scaleElement<SelectLower>(t, 0, 0, cfrom, cto, m, n, A, lda);
}
template <class T, class R>
void LASCL_U_Kernel(const gpusim::Thread& t, R cfrom, R cto, std::size_t m, std::size_t n, T* A, std::size_t lda) {
    scaleElement<SelectUpper>(t, 0, 0, cfrom, cto, m, n, A, lda);
}
template <class T, class R>
void LASCL_H_Kernel(const gpusim::Thread& t, R cfrom, R cto, std::size_t m, std::size_t n, T* A, std::size_t lda) {
    scaleElement<SelectHessenberg>(t, 0, 0, cfrom, cto, m, n, A, lda);
}
template <class T, class R>
void LASCL_B_Kernel(const gpusim::Thread& t, std::size_t kl, std::size_t ku, R cfrom, R cto, std::size_t m,
                    std::size_t n, T* A, std::size_t lda) {
    scaleElement<SelectSymmetricLowerBand>(t, kl, ku, cfrom, cto, m, n, A, lda);
}
template <class T, class R>
void LASCL_Q_Kernel(const gpusim::Thread& t, std::size_t kl, std::size_t ku, R cfrom, R cto, std::size_t m,
                    std::size_t n, T* A, std::size_t lda) {
    scaleElement<SelectSymmetricUpperBand>(t, kl, ku, cfrom, cto, m, n, A, lda);
}
template <class T, class R>
void LASCL_Z_Kernel(const gpusim::Thread& t, std::size_t kl, std::size_t ku, R cfrom, R cto, std::size_t m,
                    std::size_t n, T* A, std::size_t lda) {
    scaleElement<SelectBand>(t, kl, ku, cfrom, cto, m, n, A, lda);
}

// ---- Check and launcher ------------------------------------------------------------

void lasclCheckArgs(char* type, int kl, int ku, double cfrom, double cto, int m, int n, const void* A, int lda) {
    vexa::checkLetter(*type, "GLUHBQZ", 1);
    const char letter = *type;
    const bool band = letter == 'B' || letter == 'Q' || letter == 'Z';
    const bool symmetricBand = letter == 'B' || letter == 'Q';
    if (band && (kl < 0 || kl > std::max(m - 1, 0))) vexa::throwArgumentError(-2);
    if (band && (ku < 0 || ku > std::max(n - 1, 0) || (symmetricBand && kl != ku))) vexa::throwArgumentError(-3);
    // A zero or NaN divisor, or a NaN target, would fill the matrix with Inf or NaN.
    if (cfrom == 0.0 || std::isnan(cfrom)) vexa::throwArgumentError(-4);
    if (std::isnan(cto)) vexa::throwArgumentError(-5);
    vexa::checkNotNegative(m, 6);
    if (n < 0 || (symmetricBand && n != m)) vexa::throwArgumentError(-7);
    if (m == 0 || n == 0) return;
    vexa::checkNotNull(A, 8);
    // 64 bits: 2 kl + ku + 1 may exceed the int range.
    std::int64_t minLda = std::max(1, m);
    if (letter == 'B') minLda = std::int64_t(kl) + 1;
    if (letter == 'Q') minLda = std::int64_t(ku) + 1;
    if (letter == 'Z') minLda = 2 * std::int64_t(kl) + ku + 1;
    if (lda < minLda) vexa::throwArgumentError(-9);
}

template <class T>
void lascl(char type, int kl, int ku, vexa::RealOf<T> cfrom, vexa::RealOf<T> cto, int m, int n, T* A, int lda) {
    using R = vexa::RealOf<T>;
    lasclCheckArgs(&type, kl, ku, cfrom, cto, m, n, A, lda);
    if (m == 0 || n == 0) return;
    cudalib::Map2D map(m, n);
    map.setBlock(16, 16);
    const std::size_t um = std::size_t(m), un = std::size_t(n), ulda = std::size_t(lda);
    const std::size_t ukl = std::size_t(std::max(kl, 0)), uku = std::size_t(std::max(ku, 0));
    switch (type) {
        case 'G': cudalib::launchOnMap<&LASCL_G_Kernel<T, R>>(map, cfrom, cto, um, un, A, ulda); break;
        case 'L': cudalib::launchOnMap<&LASCL_L_Kernel<T, R>>(map, cfrom, cto, um, un, A, ulda); break;
        case 'U': cudalib::launchOnMap<&LASCL_U_Kernel<T, R>>(map, cfrom, cto, um, un, A, ulda); break;
        case 'H': cudalib::launchOnMap<&LASCL_H_Kernel<T, R>>(map, cfrom, cto, um, un, A, ulda); break;
        case 'B': cudalib::launchOnMap<&LASCL_B_Kernel<T, R>>(map, ukl, uku, cfrom, cto, um, un, A, ulda); break;
        case 'Q': cudalib::launchOnMap<&LASCL_Q_Kernel<T, R>>(map, ukl, uku, cfrom, cto, um, un, A, ulda); break;
        case 'Z': cudalib::launchOnMap<&LASCL_Z_Kernel<T, R>>(map, ukl, uku, cfrom, cto, um, un, A, ulda); break;
        default: break;
    }
}

// ---- Instances and registration ----------------------------------------------------

#define VEXA_LASCL_INSTANCE(T) \
    template void lascl<T>(char, int, int, vexa::RealOf<T>, vexa::RealOf<T>, int, int, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_LASCL_INSTANCE)
#undef VEXA_LASCL_INSTANCE

namespace {

cudalib::KernelList lasclKernels() {
    return cudalib::elementTypeKernels([](cudalib::KernelList& list, auto tag) {
        using T = decltype(tag);
        using R = vexa::RealOf<T>;
        const auto args = {cudalib::typeName<T>(), cudalib::typeName<R>()};
        list.add<&LASCL_G_Kernel<T, R>>("LASCL_G_Kernel", args);
        list.add<&LASCL_L_Kernel<T, R>>("LASCL_L_Kernel", args);
        list.add<&LASCL_U_Kernel<T, R>>("LASCL_U_Kernel", args);
        list.add<&LASCL_H_Kernel<T, R>>("LASCL_H_Kernel", args);
        list.add<&LASCL_B_Kernel<T, R>>("LASCL_B_Kernel", args);
        list.add<&LASCL_Q_Kernel<T, R>>("LASCL_Q_Kernel", args);
        list.add<&LASCL_Z_Kernel<T, R>>("LASCL_Z_Kernel", args);
    });
}

const cudalib::KernelUnit unit("basic/LASCL", lasclKernels());

}  // namespace
