#include "blas/Gemv.h"

#include "cudalib/DeviceBlas.h"
#include "cudalib/KernelLaunch.h"
#include "cudalib/LaunchMaps.h"
#include "runtime/Exceptions.h"
#include "runtime/Tuning.h"
#include "runtime/Types.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>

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

// Block b computes y(j) := alpha sum_i opA(i, j) x(i) + beta y(j) for the BX columns
// j = b BX ... b BX + BX - 1, opA = A or conj(A). Shared memory: the current chunk of
// BX BY entries of x and one BX x (BX + 1) tile of A (BX rows of the chunk against the
// block's columns, padded so that reading it across is free of bank conflicts).
// Thread (tx, ty) keeps the partial sum of column tx over the tile rows ty and ty + BY.
// Rows below mfull come in whole chunks; the tail below m is read with bounds tests.
template <class T, int BX, int BY, bool conj>
void gemvt_k(gpusim::Block& b, int m, int n, T alpha, int mfull, const T* A, int lda, T beta, const T* x, int incx,
             T* y, int incy) {
    static_assert(BX == 2 * BY, "one tile load covers the block's columns in two thread rows");
    constexpr int kChunk = BX * BY;
    constexpr int kPitch = BX + 1;
    T xs[kChunk];
    T tile[BX * kPitch];
    T partial[kChunk]{};
    const std::int64_t col0 = std::int64_t(b.blockIdx.x) * BX;
    const std::int64_t ld = lda;

    auto op = [](const T& a) { return conj ? vexa::conj(a) : a; };

    // Rows r0 ... r0 + kChunk - 1. With `Tail` every row is tested against m; with
    // `Edge` (the last block, when n is not a multiple of BX) every column against n.
    auto chunk = [&](std::int64_t r0, auto tailTag, auto edgeTag) {
        constexpr bool Tail = decltype(tailTag)::value, Edge = decltype(edgeTag)::value;
        // thread (tx, ty) loads x(r0 + ty BX + tx)
        b.threads([&](const gpusim::Thread& t) {
            const int k = int(t.threadIdx.y) * BX + int(t.threadIdx.x);
            const std::int64_t i = r0 + k;
            xs[k] = (!Tail || i < m) ? x[i * incx] : T(0);
        });
        for (int s = 0; s < BY; ++s) {
            const std::int64_t rs = r0 + std::int64_t(s) * BX;
            if (Tail && rs >= m) break;
            // thread (tx, ty) loads row rs + tx of the block's columns ty and ty + BY
            b.threads([&](const gpusim::Thread& t) {
                const int tx = int(t.threadIdx.x), ty = int(t.threadIdx.y);
                const std::int64_t i = rs + tx;
                const bool rowIn = !Tail || i < m;
                auto element = [&](std::int64_t j) { return (rowIn && (!Edge || j < n)) ? A[i + j * ld] : T(0); };
                tile[tx * kPitch + ty] = element(col0 + ty);
                tile[tx * kPitch + ty + BY] = element(col0 + ty + BY);
            });
            // thread (tx, ty) adds tile rows ty and ty + BY of column tx
            b.threads([&](const gpusim::Thread& t) {
                const int tx = int(t.threadIdx.x), ty = int(t.threadIdx.y);
                partial[ty * BX + tx] += op(tile[ty * kPitch + tx]) * xs[s * BX + ty] +
                                         op(tile[(ty + BY) * kPitch + tx]) * xs[s * BX + ty + BY];
            });
        }
    };

    using Yes = std::true_type;
    using No = std::false_type;
    const bool edge = col0 + BX > n;
    // alpha zero only scales y by beta: neither A nor x is read
    if (alpha == T(0)) mfull = m = 0;
    for (std::int64_t r0 = 0; r0 < mfull; r0 += kChunk) {
        if (edge)
            chunk(r0, No{}, Yes{});
        else
            chunk(r0, No{}, No{});
    }
    if (mfull < m) chunk(mfull, Yes{}, Yes{});

    // thread (tx, 0) finishes column tx
    b.threads([&](const gpusim::Thread& t) {
        if (t.threadIdx.y != 0) return;
        const int tx = int(t.threadIdx.x);
        const std::int64_t j = col0 + tx;
        if (j >= n) return;
        T sum = partial[tx];
        for (int k = 1; k < BY; ++k) sum += partial[k * BX + tx];
        T& yj = y[j * incy];
        yj = beta == T(0) ? alpha * sum : alpha * sum + beta * yj;
    });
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
