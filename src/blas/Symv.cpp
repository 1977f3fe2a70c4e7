#include "blas/Symv.h"

#include "blas/LaneSums.h"

#include "cudalib/DeviceBlas.h"
#include "cudalib/KernelLaunch.h"
#include "cudalib/LaunchMaps.h"
#include "runtime/DeviceTable.h"
#include "runtime/Exceptions.h"
#include "runtime/Tuning.h"
#include "runtime/Types.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <type_traits>
#include <vector>

// The stored triangle, and whether every 64-row block of the matrix is full.
enum uploType { uploUpper = 0, uploLower = 1 };
enum boundsType { boundsPartial = 0, boundsFull = 1 };

namespace {

constexpr int kSymvRows = 64;        // rows of y one block owns
constexpr int kSymvThreads = 256;    // threads of a symv_k block
// Shared elements of symv_k as the device sees them: the own and the other block's x,
// and one padded 32 x 32 quarter of a block of A.
constexpr int kSymvShared = 2 * kSymvRows + (kSymvRows / 2) * (kSymvRows / 2 + 1);
static_assert(kSymvShared == 1184, "shared layout of symv_k");

// Several blocks add into the same rows of y. Each addition of a run of sums into one
// 64-row segment of y is made atomic as a whole: the blocks take turns on the segment's
// lock, one of a fixed set shared by all launches. One lock per segment instead of one
// locked read-modify-write per element keeps the cores from trading y's cache lines
// element by element.
struct alignas(64) SegmentLock {
    std::mutex mutex;
};
constexpr int kSegmentLocks = 64;
SegmentLock segmentLocks[kSegmentLocks];

// y(r0 + k) += alpha sums[k] for k < count, r0 a multiple of 64, segment by segment.
template <class T>
void addToSegments(T* y, int incy, T alpha, std::int64_t r0, const T* sums, std::int64_t count) {
    for (std::int64_t k0 = 0; k0 < count; k0 += kSymvRows) {
        const std::int64_t segment = (r0 + k0) / kSymvRows, end = std::min<std::int64_t>(count, k0 + kSymvRows);
        const std::lock_guard<std::mutex> hold(segmentLocks[segment % kSegmentLocks].mutex);
        for (std::int64_t k = k0; k < end; ++k) y[(r0 + k) * incy] += alpha * sums[k];
    }
}

}  // namespace

// ---- Kernels -----------------------------------------------------------------------

// thread i handles row i: y(i) := beta y(i), or 0 without reading y when beta is 0.
template <class T>
void symv_init_k(const gpusim::Thread& t, int n, T /*alpha*/, const T* /*A*/, int /*lda*/, const T* /*x*/,
                 int /*incx*/, T beta, T* y, int incy) {
    const std::int64_t i = std::int64_t(t.blockIdx.x) * t.blockDim.x + t.threadIdx.x;
    if (i >= n) return;
    T& yi = y[i * incy];
    yi = beta == T(0) ? T(0) : beta * yi;
}

// Block b owns rows 64 b ... 64 b + 63 of y. It multiplies the diagonal 64 x 64 block of
// A, completed from its stored triangle, and then the stored off-diagonal part of its
// block column (lower) or block row (upper). Each element is read once, column by column,
// and serves both triangles in the same pass: a column c of the lower part A(rest, own)
// adds x(own)(c) times itself to the sums of the rows below and gives the own row c its
// product with x(rest); a column of an upper block A(own, other) the mirror image. The
// lower part is taken as one run per column down to the last row, the upper one block
// A(own, other) at a time. The other rows' sums go into y atomically, a 64-row segment at
// a time; the own rows receive alpha times their sums at the end. The threads of the block keep their partial
// sums in vector registers over interleaved rows, eight columns (four complex) at a time
// (LaneSums.h). With alpha zero the kernel reads nothing: y keeps what symv_init_k left.
template <class T, uploType uplo, boundsType bounds, int NB>
void symv_k(gpusim::Block& b, int n, T alpha, const T* A, int lda, const T* x, int incx, T /*beta*/, T* y,
            int incy) {
    static_assert(NB == kSymvRows, "one block owns 64 rows");
    constexpr bool lower = uplo == uploLower;
    constexpr bool tested = bounds == boundsPartial;
    constexpr int kGroup = vexa::isComplex<T> ? 4 : 8;  // columns per pass over the rows
    if (alpha == T(0)) return;
    const std::int64_t ld = lda, own = std::int64_t(b.blockIdx.x) * NB, blocks = b.gridDim.x;
    // rows of the 64-row block starting at r0 that lie inside the matrix
    auto rowsFrom = [n](std::int64_t r0) { return tested ? int(std::min<std::int64_t>(NB, n - r0)) : NB; };
    auto load = [&](T* xs, std::int64_t r0, int count) {
        for (int k = 0; k < count; ++k) xs[k] = x[(r0 + k) * incx];
    };
    auto addToY = [&](std::int64_t r0, const T* sums, std::int64_t count) {
        addToSegments(y, incy, alpha, r0, sums, count);
    };
    // For the columns c of a block whose runs start at row r0 of A: w += A(run, c) s(c)
    // and out(c) += A(run, c)^H v, in groups of kGroup columns.
    // Short runs (the blocks of the upper triangle) lie a page or more apart, and the
    // processor does not fetch them ahead by itself: with `ahead` set, each group first
    // asks for the lines of the columns four groups further on (up to column n).
    auto pass = [&](std::int64_t r0, std::int64_t c0, int columns, const T* v, const T* s, T* w, int rows, T* out,
                    bool ahead) {
        constexpr int kPerLine = int(64 / sizeof(T));
        const T* runs[NB];
        for (int c = 0; c < columns; ++c) runs[c] = A + r0 + (c0 + c) * ld;
        T sums[NB];
        int c = 0;
        for (; c + kGroup <= columns; c += kGroup) {
            if (ahead)
                for (std::int64_t f = c0 + c + 4 * kGroup; f < std::min<std::int64_t>(n, c0 + c + 5 * kGroup); ++f)
                    for (int r = 0; r < rows; r += kPerLine) __builtin_prefetch(A + r0 + r + f * ld);
            vexa::lanes::dotsAxpy<kGroup>(runs + c, v, s + c, w, rows, sums + c);
        }
        for (; c < columns; ++c) vexa::lanes::dotsAxpy<1>(runs + c, v, s + c, w, rows, sums + c);
        for (c = 0; c < columns; ++c) out[c] += sums[c];
    };

    const int ownRows = rowsFrom(own);
    T xOwn[NB], ownSum[NB]{};
    load(xOwn, own, ownRows);

    // diagonal block, kGroup columns at a time: the rectangle of the group's columns
    // below (lower) or above (upper) the group's own rows in one pass, then the small
    // triangle inside the group column by column, and the diagonal elements, which count
    // with their real parts only
    for (int c0 = 0; c0 < ownRows; c0 += kGroup) {
        const int columns = std::min(kGroup, ownRows - c0), end = c0 + columns;
        const int r0 = lower ? end : 0, r1 = lower ? ownRows : c0;
        if (r1 > r0) pass(own + r0, own + c0, columns, xOwn + r0, xOwn + c0, ownSum + r0, r1 - r0, ownSum + c0, false);
        for (int c = c0; c < end; ++c) {
            const T* a = A + own + (own + c) * ld;
            const int from = lower ? c + 1 : c0, to = lower ? end : c;
            if (to > from)
                pass(own + from, own + c, 1, xOwn + from, xOwn + c, ownSum + from, to - from, ownSum + c, false);
            ownSum[c] += T(vexa::realPart(a[c])) * xOwn[c];
        }
    }

    if (lower) {
        // off-diagonal part of the block column, A(rest, own) with rest the rows below the
        // diagonal block, one long run per column: own sums += A(rest, own)^H x(rest), and
        // the rest's sums += A(rest, own) x(own), added to y once at the end
        const std::int64_t rest = own + NB, length = n - rest;
        if (length > 0) {
            // x(rest) and the sums (zeroed) in two halves of a buffer of the block's own
            std::vector<T> buffer(2 * static_cast<std::size_t>(length));
            T* const xRest = buffer.data();
            T* const restSum = xRest + length;
            load(xRest, rest, int(length));
            pass(rest, own, ownRows, xRest, xOwn, restSum, int(length), ownSum, false);
            addToY(rest, restSum, length);
        }
        addToY(own, ownSum, ownRows);
        return;
    }
    // off-diagonal blocks of the block row, A(own, other)
    for (std::int64_t ob = b.blockIdx.x + 1; ob < blocks; ++ob) {
        const std::int64_t other = ob * NB;
        const int otherRows = rowsFrom(other);
        T xOther[NB], otherSum[NB]{};
        load(xOther, other, otherRows);
        // own sums += A(own, other) x(other); other sums += A(own, other)^H x(own)
        pass(own, other, otherRows, xOwn, xOther, ownSum, ownRows, otherSum, true);
        addToY(other, otherSum, otherRows);
    }
    addToY(own, ownSum, ownRows);
}

// ---- Launchers ---------------------------------------------------------------------

namespace {

template <class T, uploType uplo>
void launchSymvPair(int n, T alpha, const T* A, int lda, const T* x, int incx, T beta, T* y, int incy) {
    const dim3 grid(unsigned(cudalib::ceilDiv(n, kSymvRows)), 1, 1);
    cudalib::launchKernel<&symv_init_k<T>>(grid, dim3(kSymvRows, 1, 1), n, alpha, A, lda, x, incx, beta, y, incy);
    const dim3 block(kSymvThreads, 1, 1);
    if (n % kSymvRows == 0)
        cudalib::launchKernel<&symv_k<T, uplo, boundsFull, kSymvRows>>(grid, block, n, alpha, A, lda, x, incx, beta,
                                                                        y, incy);
    else
        cudalib::launchKernel<&symv_k<T, uplo, boundsPartial, kSymvRows>>(grid, block, n, alpha, A, lda, x, incx,
                                                                           beta, y, incy);
}

}  // namespace

namespace vexa {

void symvCheckArgs(char& uplo, int n, const void* A, int lda, const void* x, int incx, const void* y, int incy) {
    uplo = vexa::toUpper(uplo);
    if (!isOneOf(uplo, "UL")) throwArgumentError(-1);
    if (A == nullptr) throwArgumentError(-4);
    if (lda < std::max(1, n)) throwArgumentError(-5);
    if (x == nullptr) throwArgumentError(-6);
    if (incx <= 0) throwFeatureNotImplemented();
    if (y == nullptr) throwArgumentError(-9);
    if (incy <= 0) throwFeatureNotImplemented();
}

template <class T>
void symv(char uplo, int n, T alpha, const T* A, int lda, const T* x, int incx, T beta, T* y, int incy) {
    // The own kernels need the atomic additions of capability 2.0 and pay off only for
    // large orders; everything else goes to the device BLAS unchanged.
    const int code = computeCapability(currentDevice()).code;
    if (code < 20 || n < kSymvOwnKernelOrder) {
        cublasCall::symv(uplo, n, alpha, A, lda, x, incx, beta, y, incy);
        return;
    }
    symvCheckArgs(uplo, n, A, lda, x, incx, y, incy);
    if (uplo == 'L')
        launchSymvPair<T, uploLower>(n, alpha, A, lda, x, incx, beta, y, incy);
    else
        launchSymvPair<T, uploUpper>(n, alpha, A, lda, x, incx, beta, y, incy);
}

#define VEXA_SYMV_INSTANCE(T) template void symv<T>(char, int, T, const T*, int, const T*, int, T, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_SYMV_INSTANCE)
#undef VEXA_SYMV_INSTANCE

}  // namespace vexa

// ---- Registration ------------------------------------------------------------------

namespace {

template <class T, uploType uplo, boundsType bounds>
void addSymv(cudalib::KernelList& list, const char* uploName, const char* boundsName) {
    list.add<&symv_k<T, uplo, bounds, kSymvRows>>("symv_k", {cudalib::typeName<T>(), uploName, boundsName, "64"},
                                                  std::size_t(kSymvShared) * sizeof(T));
}

const cudalib::KernelUnit unit("blas/Symv", cudalib::elementTypeKernels([](cudalib::KernelList& list, auto tag) {
                                   using T = decltype(tag);
                                   list.add<&symv_init_k<T>>("symv_init_k", {cudalib::typeName<T>()});
                                   addSymv<T, uploLower, boundsFull>(list, "(uploType)1", "(boundsType)1");
                                   addSymv<T, uploLower, boundsPartial>(list, "(uploType)1", "(boundsType)0");
                                   addSymv<T, uploUpper, boundsFull>(list, "(uploType)0", "(boundsType)1");
                                   addSymv<T, uploUpper, boundsPartial>(list, "(uploType)0", "(boundsType)0");
                               }));

}  // namespace
