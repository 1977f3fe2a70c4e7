#include "blas/Symv.h"

#include "cudalib/DeviceBlas.h"
#include "cudalib/KernelLaunch.h"
#include "cudalib/LaunchMaps.h"
#include "runtime/DeviceTable.h"
#include "runtime/Exceptions.h"
#include "runtime/Tuning.h"
#include "runtime/Types.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

// The stored triangle, and whether every 64-row block of the matrix is full.
enum uploType { uploUpper = 0, uploLower = 1 };
enum boundsType { boundsPartial = 0, boundsFull = 1 };

namespace {

// Adds v to *p with atomic additions (each part on its own for complex types): several
// blocks add into the same rows of y.
template <class R>
void atomicAddElement(R* p, R v) {
    gpusim::atomicAdd(p, v);
}
template <class R>
void atomicAddElement(vexa::Complex<R>* p, vexa::Complex<R> v) {
    gpusim::atomicAdd(&p->x, v.x);
    gpusim::atomicAdd(&p->y, v.y);
}

constexpr int kSymvRows = 64;        // rows of y one block owns
constexpr int kSymvThreads = 256;    // threads of a symv_k block
constexpr int kQuarter = kSymvRows / 2;
constexpr int kQuarterPitch = kQuarter + 1;
constexpr int kSegments = 4;         // a quarter's row (or column) sum is split in four
// Shared elements of symv_k: the own and the other block's x, one padded quarter tile.
constexpr int kSymvShared = 2 * kSymvRows + kQuarter * kQuarterPitch;
static_assert(kSymvShared == 1184, "shared layout of symv_k");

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
// A (in 32 x 32 quarters, the two diagonal quarters completed from the stored triangle)
// and then walks the stored off-diagonal blocks of its block column (lower) or block row
// (upper). Each off-diagonal block serves twice: its product with the block's own part
// of x goes at once, atomically, into the rows of y on the other side of the diagonal;
// its conjugate transpose times the other part of x is accumulated for the own rows,
// which receive alpha times their sums at the end. Each quarter is staged in a padded
// tile; threads 0-127 form its row sums, threads 128-255 its column sums, each over a
// quarter of the line.
template <class T, uploType uplo, boundsType bounds, int NB>
void symv_k(gpusim::Block& b, int n, T alpha, const T* A, int lda, const T* x, int incx, T /*beta*/, T* y,
            int incy) {
    static_assert(NB == kSymvRows, "one block owns 64 rows");
    // alpha zero leaves y as symv_init_k scaled it, without reading A or x
    if (alpha == T(0)) return;
    constexpr bool lower = uplo == uploLower;
    constexpr bool tested = bounds == boundsPartial;
    constexpr int kLine = kQuarter / kSegments;
    T xOwn[NB], xOther[NB];
    T tile[kQuarter * kQuarterPitch];
    T ownPart[NB * kSegments]{};
    T otherPart[NB * kSegments]{};
    const std::int64_t ld = lda, own = std::int64_t(b.blockIdx.x) * NB, blocks = b.gridDim.x;

    auto inRange = [n](std::int64_t i) { return !tested || i < n; };

    // thread k < 64 loads x(r0 + k) and clears the partial sums of line k
    auto loadX = [&](T* xs, std::int64_t r0, T* sums) {
        b.threads([&](const gpusim::Thread& t) {
            const unsigned k = gpusim::Block::linear(t);
            if (k >= unsigned(NB)) return;
            const std::int64_t i = r0 + k;
            xs[k] = inRange(i) ? x[i * incx] : T(0);
            if (sums != nullptr) std::fill(sums + k * kSegments, sums + (k + 1) * kSegments, T(0));
        });
    };

    // The quarter at (row0, col0): as stored, or, on the diagonal, completed from the
    // stored triangle (imaginary parts of the diagonal taken as zero).
    auto loadQuarter = [&](std::int64_t row0, std::int64_t col0, auto diagonalTag) {
        constexpr bool diagonal = decltype(diagonalTag)::value;
        b.threads([&](const gpusim::Thread& t) {
            for (unsigned e = gpusim::Block::linear(t); e < unsigned(kQuarter * kQuarter); e += kSymvThreads) {
                const int r = int(e % kQuarter), c = int(e / kQuarter);
                const std::int64_t i = row0 + r, j = col0 + c;
                T v = T(0);
                if (inRange(i) && inRange(j)) {
                    if (!diagonal || (r != c && (r > c) == lower))
                        v = A[i + j * ld];
                    else if (r == c)
                        v = T(vexa::realPart(A[i + j * ld]));
                    else
                        v = vexa::conj(A[j + i * ld]);
                }
                tile[r * kQuarterPitch + c] = v;
            }
        });
    };
    const std::true_type onDiagonal;
    const std::false_type offDiagonal;

    // rowSums(r) += tile(r, :) xCols; colSums(c) += tile(:, c)^H xRows (when asked)
    auto multiplyQuarter = [&](const T* xCols, T* rowSums, const T* xRows, T* colSums) {
        b.threads([&](const gpusim::Thread& t) {
            const int k = int(gpusim::Block::linear(t));
            const int line = k % kQuarter, segment = (k / kQuarter) % kSegments;
            const int from = segment * kLine;
            T s = T(0);
            if (k < kSymvThreads / 2) {
                for (int c = from; c < from + kLine; ++c) s += tile[line * kQuarterPitch + c] * xCols[c];
                rowSums[line * kSegments + segment] += s;
            } else if (colSums != nullptr) {
                for (int r = from; r < from + kLine; ++r) s += vexa::conj(tile[r * kQuarterPitch + line]) * xRows[r];
                colSums[line * kSegments + segment] += s;
            }
        });
    };

    // thread k < 64 adds alpha times the sum of line k into y(r0 + k)
    auto addToY = [&](std::int64_t r0, const T* sums) {
        b.threads([&](const gpusim::Thread& t) {
            const unsigned k = gpusim::Block::linear(t);
            if (k >= unsigned(NB)) return;
            const std::int64_t i = r0 + k;
            if (!inRange(i)) return;
            T s = sums[k * kSegments];
            for (int seg = 1; seg < kSegments; ++seg) s += sums[k * kSegments + seg];
            atomicAddElement(y + i * incy, alpha * s);
        });
    };

    loadX(xOwn, own, nullptr);

    // diagonal block: A11 x1 and A22 x2 from the completed diagonal quarters ...
    for (int q = 0; q < 2; ++q) {
        loadQuarter(own + q * kQuarter, own + q * kQuarter, onDiagonal);
        multiplyQuarter(xOwn + q * kQuarter, ownPart + q * kQuarter * kSegments, nullptr, nullptr);
    }
    // ... and the stored off-diagonal quarter with its mirror: A21 x1 and A21^H x2
    // (lower), A12 x2 and A12^H x1 (upper)
    {
        const int qr = lower ? 1 : 0, qc = 1 - qr;
        loadQuarter(own + qr * kQuarter, own + qc * kQuarter, offDiagonal);
        multiplyQuarter(xOwn + qc * kQuarter, ownPart + qr * kQuarter * kSegments, xOwn + qr * kQuarter,
                        ownPart + qc * kQuarter * kSegments);
    }

    // off-diagonal blocks: lower A(other, own), upper A(own, other)
    for (std::int64_t ob = b.blockIdx.x + 1; ob < blocks; ++ob) {
        const std::int64_t other = ob * NB;
        loadX(xOther, other, otherPart);
        for (int qr = 0; qr < 2; ++qr)
            for (int qc = 0; qc < 2; ++qc) {
                if (lower) {
                    // y(other) += A(other, own) x(own); own sums += A(other, own)^H x(other)
                    loadQuarter(other + qr * kQuarter, own + qc * kQuarter, offDiagonal);
                    multiplyQuarter(xOwn + qc * kQuarter, otherPart + qr * kQuarter * kSegments,
                                    xOther + qr * kQuarter, ownPart + qc * kQuarter * kSegments);
                } else {
                    // own sums += A(own, other) x(other); y(other) += A(own, other)^H x(own)
                    loadQuarter(own + qr * kQuarter, other + qc * kQuarter, offDiagonal);
                    multiplyQuarter(xOther + qc * kQuarter, ownPart + qr * kQuarter * kSegments,
                                    xOwn + qr * kQuarter, otherPart + qc * kQuarter * kSegments);
                }
            }
        addToY(other, otherPart);
    }
    addToY(own, ownPart);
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
