#include "blas/Gemv.h"

#include "blas/LaneSums.h"

#include "cudalib/DeviceBlas.h"
#include "cudalib/KernelLaunch.h"
#include "cudalib/LaunchMaps.h"
#include "runtime/Exceptions.h"
#include "runtime/Tuning.h"
#include "runtime/Types.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// ---- Kernel ------------------------------------------------------------------------

// Block shape of the transposed-product kernel per element type: BX columns of A per
// block, BX * BY threads, rows walked in chunks of BX * BY.
template <class T>
struct GemvtShape {
    static constexpr int bx = 16, by = 8;
};
template <>
struct GemvtShape<float> {
    static constexpr int bx = 32, by = 16;
};

// Block b computes y(j) := alpha sum_i opA(i, j) x(i) + beta y(j) for its BX columns
// j = b BX ... b BX + BX - 1 (the last block stops at n), opA = A or conj(A). The threads
// of a column keep partial sums in vector registers over interleaved runs of rows
// (LaneSums.h), while the block walks A(:, j) from top to bottom in contiguous runs, four
// columns at a time so that each element of x read serves four; the first thread of a
// column then adds its partial sums and writes y(j). A strided x is gathered first. With alpha zero neither A nor x is
// read, and with beta zero the old y is not read.
template <class T, int BX, int BY, bool conj>
void gemvt_k(gpusim::Block& b, int m, int n, T alpha, int /*mfull*/, const T* A, int lda, T beta, const T* x,
             int incx, T* y, int incy) {
    constexpr int kGroup = 4;
    static_assert(BX % kGroup == 0, "whole groups of columns");
    const std::int64_t col0 = std::int64_t(b.blockIdx.x) * BX;
    const int cols = int(std::min<std::int64_t>(BX, n - col0));
    T sums[BX]{};
    if (alpha != T(0)) {
        const T* columns[BX];
        for (int c = 0; c < cols; ++c) columns[c] = A + (col0 + c) * std::int64_t(lda);
        if constexpr (vexa::isComplex<T>) {
            // x as contiguous (re, im) and (im, re) pairs, read by every column of the block
            using R = vexa::RealOf<T>;
            std::vector<R> pairs(2 * std::size_t(m)), swapped(2 * std::size_t(m));
            for (std::int64_t i = 0; i < m; ++i) {
                const T xi = x[i * incx];
                pairs[2 * i] = swapped[2 * i + 1] = xi.x;
                pairs[2 * i + 1] = swapped[2 * i] = xi.y;
            }
            int c = 0;
            for (; c + kGroup <= cols; c += kGroup)
                vexa::lanes::complexDots<kGroup, conj>(columns + c, pairs.data(), swapped.data(), m, sums + c);
            for (; c < cols; ++c)
                vexa::lanes::complexDots<1, conj>(columns + c, pairs.data(), swapped.data(), m, sums + c);
        } else {
            // x contiguous, read by every column of the block
            std::vector<T> gathered;
            const T* xs = x;
            if (incx != 1) {
                gathered.resize(std::size_t(m));
                for (std::int64_t i = 0; i < m; ++i) gathered[std::size_t(i)] = x[i * incx];
                xs = gathered.data();
            }
            int c = 0;
            for (; c + kGroup <= cols; c += kGroup) vexa::lanes::dots<kGroup>(columns + c, xs, m, sums + c);
            for (; c < cols; ++c) vexa::lanes::dots<1>(columns + c, xs, m, sums + c);
        }
    }
    for (int c = 0; c < cols; ++c) {
        T& yj = y[(col0 + c) * incy];
        yj = beta == T(0) ? alpha * sums[c] : alpha * sums[c] + beta * yj;
    }
}

namespace {

template <class T, bool conj>
void launchGemvt(int m, int n, T alpha, const T* A, int lda, const T* x, int incx, T beta, T* y, int incy) {
    constexpr int BX = GemvtShape<T>::bx, BY = GemvtShape<T>::by;
    const int mfull = m / (BX * BY) * (BX * BY);
    cudalib::launchKernel<&gemvt_k<T, BX, BY, conj>>(dim3(unsigned(cudalib::ceilDiv(n, BX)), 1, 1), dim3(BX, BY, 1),
                                                     m, n, alpha, mfull, A, lda, beta, x, incx, y, incy);
}

}  // namespace

// ---- Check and routine -------------------------------------------------------------

namespace vexa {

void gemvCheckArgs(char& trans, int m, int n, const void* A, int lda, const void* x, int incx, const void* y,
                   int incy) {
    trans = vexa::toUpper(trans);
    if (!isOneOf(trans, "NTC")) throwArgumentError(-1);
    if (m < 0) throwArgumentError(-2);
    if (n < 0) throwArgumentError(-3);
    if (A == nullptr) throwArgumentError(-5);
    if (lda < std::max(1, m)) throwArgumentError(-6);
    if (x == nullptr) throwArgumentError(-7);
    if (incx == 0) throwArgumentError(-8);
    if (y == nullptr) throwArgumentError(-10);
    if (incy == 0) throwArgumentError(-11);
}

template <class T>
void gemv(char trans, int m, int n, T alpha, const T* A, int lda, const T* x, int incx, T beta, T* y, int incy) {
    gemvCheckArgs(trans, m, n, A, lda, x, incx, y, incy);
    if (m == 0 || n == 0 || (alpha == T(0) && beta == T(1))) return;
    // The device BLAS takes the product without transposition and negative increments, with the letter as it stands ("C" on real types, "T" on complex ones).
    if (trans == 'N' || incx <= 0 || incy <= 0) {
        cublasCall::gemv(trans, m, n, alpha, A, lda, x, incx, beta, y, incy);
        return;
    }
    if (trans == 'C')
        launchGemvt<T, true>(m, n, alpha, A, lda, x, incx, beta, y, incy);
    else
        launchGemvt<T, false>(m, n, alpha, A, lda, x, incx, beta, y, incy);
}

#define VEXA_GEMV_INSTANCE(T) \
    template void gemv<T>(char, int, int, T, const T*, int, const T*, int, T, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_GEMV_INSTANCE)
#undef VEXA_GEMV_INSTANCE

}  // namespace vexa

// ---- Registration ------------------------------------------------------------------

namespace {

template <class T, bool conj>
void addGemvt(cudalib::KernelList& list) {
    constexpr int BX = GemvtShape<T>::bx, BY = GemvtShape<T>::by;
    const std::string bx = std::to_string(BX), by = std::to_string(BY);
    list.add<&gemvt_k<T, BX, BY, conj>>("gemvt_k", {cudalib::typeName<T>(), bx.c_str(), by.c_str(),
                                                    conj ? "true" : "false"},
                                        std::size_t(3 * BX * BY + BX) * sizeof(T));
}

const cudalib::KernelUnit unit("blas/Gemv", cudalib::elementTypeKernels([](cudalib::KernelList& list, auto tag) {
                                   using T = decltype(tag);
                                   addGemvt<T, false>(list);
                                   addGemvt<T, true>(list);
                               }));

}  // namespace
