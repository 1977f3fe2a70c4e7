#include "syev/Syevx.h"

#include "basic/ArgumentChecks.h"
#include "basic/Copy.h"
#include "basic/LACPY.h"
#include "basic/SafeRangeScaling.h"
#include "basic/Set.h"
#include "blas/Gemm.h"
#include "cudalib/BlasAllocator.h"
#include "cudalib/BufferPool.h"
#include "cudalib/DeviceBlas.h"
#include "cudalib/ManagedMemory.h"
#include "cudalib/Transfers.h"
#include "hostlapack/HostEigen.h"
#include "qr/QrSupport.h"
#include "runtime/Exceptions.h"
#include "syev/BlockEigenvalues.h"
#include "syev/NonFiniteMatrix.h"
#include "syev/Stebz.h"
#include "syev/Steqr.h"
#include "syev/Syev.h"
#include "syev/SturmCount.h"
#include "syev/SytrdBand.h"
#include "syev/TridiagonalBlocks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace vexa {

template <class T>
void syevxCheckArgs(char* jobz, char* range, char* uplo, int n, const T* A, int lda, RealOf<T> vl, RealOf<T> vu, int il,
                    int iu, RealOf<T> /*abstol*/, const int* m, const RealOf<T>* w, const T* Z, int ldz,
                    const int* ifail) {
    checkLetter(*jobz, "VN", 1);
    checkLetter(*range, "AVI", 2);
    checkLetter(*uplo, "UL", 3);
    checkNotNegative(n, 4);
    if (n > 0) checkNotNull(A, 5);
    checkLeadingDimension(lda, n, 6);
    if (*range == 'V' && n > 0 && vl >= vu) throwArgumentError(-8);
    if (*range == 'I' && (il < 1 || il > std::max(1, n))) throwArgumentError(-9);
    if (*range == 'I' && (iu < std::min(n, il) || iu > n)) throwArgumentError(-10);
    checkNotNull(m, 12);
    if (n > 0) checkNotNull(w, 13);
    if (n > 0 && *jobz == 'V') {
        checkNotNull(Z, 14);
        if (ldz < n) throwArgumentError(-15);
    }
    if (*jobz == 'V') checkNotNull(ifail, 16);
}

namespace {

// Column p of the n-row matrix V (leading dimension n) moves to column to(p), in place:
// each cycle of the permutation carries one displaced column along.
template <class T>
void moveColumns(int n, const std::vector<int>& to, T* V) {
    std::vector<T> held(std::size_t(n), T(0));
    std::vector<bool> placed(to.size(), false);
    auto column = [&](std::size_t j) { return V + j * std::size_t(n); };
    for (std::size_t first = 0; first < to.size(); ++first) {
        if (placed[first]) continue;
        std::copy(column(first), column(first) + n, held.begin());
        std::size_t p = first;
        do {
            const std::size_t q = std::size_t(to[p]);
            std::swap_ranges(held.begin(), held.end(), column(q));
            placed[q] = true;
            p = q;
        } while (p != first);
    }
}

// The eigenvectors of the m ascending eigenvalues w of the tridiagonal (d, e), all on the
// host, by inverse iteration block by block over the blocks `splits` of (d, e) as byBlock
// assigns the values to them, transformed back by Q (in A) into Z, whose first `columns`
// columns are cleared first; failure indices into ifail. Returns the number of
// eigenvectors that did not converge.
template <class T>
int selectedEigenvectors(int n, int m, int columns, const T* A, int lda, const ScaledBlocks<RealOf<T>>& scaled,
                         const std::vector<RealOf<T>>& w, const std::vector<int>& splits, const BlockOrder& byBlock,
                         T* Z, int ldz, int* ifail) {
    using R = RealOf<T>;
    std::vector<T> Zt(qr::hostCount(n, n));
    std::vector<int> failures(std::size_t(n), 0);
    // the values in the order of the blocks that own them, each scaled with its block
    std::vector<R> ordered(std::size_t(n), R(0));
    for (int p = 0; p < m; ++p)
        ordered[std::size_t(p)] = std::ldexp(w[std::size_t(byBlock.order[std::size_t(p)])],
                                             scaled.exponent[std::size_t(byBlock.block[std::size_t(p)] - 1)]);
    std::vector<int> isplit(std::size_t(n), n);
    std::copy(splits.begin(), splits.end(), isplit.begin());
    int unconverged = 0;
    try {
        hostStein<T>(n, scaled.d.data(), scaled.e.data(), m, ordered.data(), byBlock.block.data(), isplit.data(), Zt.data(), n,
                     failures.data());
    } catch (const InfoException& failure) {
        if (failure.info() <= 0) throw;
        unconverged = failure.info();
    }
    // vector p and failure index p + 1 belong to w(order(p))
    moveColumns(n, byBlock.order, Zt.data());
    for (int k = 0; k < unconverged; ++k)
        failures[std::size_t(k)] = byBlock.order[std::size_t(failures[std::size_t(k)] - 1)] + 1;
    std::sort(failures.begin(), failures.begin() + unconverged);
    cudalib::setVector<int>(n, ifail, failures.data());
    cudalib::setMatrix<T>(n, m, Z, ldz, Zt.data(), n);
    // X = Q Z, then Z := X over cleared columns
    cudalib::ManagedMemory<T, BlasAllocator> X(dim3(unsigned(n), unsigned(m), 1));
    const int ldx = std::max(1, int(X.leadingDimension()));
    gemm<T>('N', 'N', n, m, n, T(1), A, lda, Z, ldz, T(0), X.data(), ldx);
    SetMatrix<0, T>(n, columns, Z, ldz);
    lacpy<T>('A', n, m, X.data(), ldx, Z, ldz);
    return unconverged;
}

// The largest tolerance of the eigenvalues of the tridiagonal (d, e) (device arrays) that
// inverse iteration can take: ulp times its infinity norm (which bounds its Gershgorin
// discs), about LAPACK's default tolerance for the bisection. Shifts further off leave
// eigenvectors unconverged, or converged to mixtures of their neighbours that are no
// longer orthogonal, and can misplace values between the blocks.
template <class R>
R inverseIterationTolerance(int n, const R* d, const R* e) {
    std::vector<R> dt(std::size_t(n), R(0)), et(std::size_t(n - 1), R(0));
    cudalib::getVector<R>(n, dt.data(), d);
    cudalib::getVector<R>(n - 1, et.data(), e);
    return std::numeric_limits<R>::epsilon() * tridiagonalNorm(n, dt.data(), et.data());
}

// After the bisection has put the m selected eigenvalues of the tridiagonal (d, e) into
// w, each within abstol (or, for abstol <= 0, its default tolerance) and the rounding of
// its counts: the exact values of its 1 x 1 blocks, and for vectors the values of its
// larger blocks to their own precision, then the eigenvectors into Z by inverse
// iteration block by block, transformed back by Q (in A). Returns the number of
// eigenvectors that did not converge.
template <class T>
int blockwiseResults(bool vectors, char range, int n, RealOf<T> vl, RealOf<T> vu, int il, int iu, RealOf<T> abstol,
                     const T* A, int lda, const RealOf<T>* d, const RealOf<T>* e, int m, RealOf<T>* w, T* Z,
                     int ldz, int* ifail) {
    using R = RealOf<T>;
    // The blocks (d, e) splits into; which of them own which values is needed for inverse
    // iteration, and for the exact values of 1 x 1 blocks.
    std::vector<R> dt(std::size_t(n), R(0)), et(std::size_t(n - 1), R(0)), wt(std::size_t(m), R(0));
    cudalib::getVector<R>(n, dt.data(), d);
    cudalib::getVector<R>(n - 1, et.data(), e);
    const std::vector<int> splits = tridiagonalSplits(n, dt.data(), et.data());
    bool singleBlocks = false;
    for (std::size_t b = 0; b < splits.size(); ++b) singleBlocks |= splits[b] - (b == 0 ? 0 : splits[b - 1]) == 1;
    const bool refine = vectors && splits.size() > 1;
    if (!vectors && !singleBlocks) return 0;
    cudalib::getVector<R>(m, wt.data(), w);
    // the number of eigenvalues below the selected ones
    const int below = range == 'I'   ? il - 1
                      : range == 'V' ? sturmCount(n, dt.data(), et.data(), vl, sturmPivotMinimum(n, et.data()))
                                     : 0;
    BlockOrder byBlock = orderByBlock(n, dt.data(), et.data(), splits, m, wt.data(), below);
    const ScaledBlocks<R> scaled = scaleBlocks(n, dt.data(), et.data(), splits);
    if (singleBlocks || refine) {
        const R accuracy = std::fmax(abstol, R(0)) +
                           2 * R(n) * std::numeric_limits<R>::epsilon() * tridiagonalNorm(n, dt.data(), et.data());
        blockEigenvalues(range, vl, vu, splits, scaled, accuracy, refine, wt, byBlock);
        cudalib::setVector<R>(m, w, wt.data());
    }
    if (!vectors) return 0;
    const int columns = range == 'I' ? iu - il + 1 : n;
    return selectedEigenvectors<T>(n, m, columns, A, lda, scaled, wt, splits, byBlock, Z, ldz, ifail);
}

}  // namespace

template <class T>
void syevx(char jobz, char range, char uplo, int n, T* A, int lda, RealOf<T> vl, RealOf<T> vu, int il, int iu,
           RealOf<T> abstol, int* m, RealOf<T>* w, T* Z, int ldz, int* ifail) {
    using R = RealOf<T>;
    syevxCheckArgs<T>(&jobz, &range, &uplo, n, A, lda, vl, vu, il, iu, abstol, m, w, Z, ldz, ifail);
    *m = 0;
    if (n == 0) return;
    const bool vectors = jobz == 'V';
    if (vectors && range == 'A') {
        // no inverse iteration on this path: no eigenvector fails, as LAPACK reports it
        cudalib::checkCudaError(cudaMemset(ifail, 0, std::size_t(n) * sizeof(int)));
    }
    // A into the range where the bisection's squares stay finite and above the underflow
    // threshold (a 1 x 1 matrix is left as it is); the window and the tolerance go with
    // it, the eigenvalues are scaled back (the eigenvectors are those of A).
    const SafeRangeScaling<T> scaling = SafeRangeScaling<T>::hermitian(uplo, n, A, lda);
    if (!std::isfinite(scaling.norm())) {
        // NaN results and a data error: as many values as the range names, none for a
        // window, whose count is unknown
        *m = range == 'A' ? n : range == 'I' ? iu - il + 1 : 0;
        if (vectors) cudalib::checkCudaError(cudaMemset(ifail, 0, std::size_t(n) * sizeof(int)));
        nonFiniteMatrix<T>(n, *m, w, vectors ? Z : nullptr, ldz);
    }
    if (n == 1) {
        if (range == 'V') {
            // the one eigenvalue only when it lies in (vl, vu], as LAPACK selects it
            T a00;
            cudalib::getVector<T>(1, &a00, A);
            const R value = realPart(a00);
            if (!(vl < value && value <= vu)) return;
        }
        *m = 1;
        copyComplexToReal(w, A);
        if (vectors) SetSingle<1, T>(Z);
        return;
    }

    if (scaling.scaled()) {
        const R sigma = scaling.factor();
        if (range == 'V') {
            vl *= sigma;
            vu *= sigma;
        }
        // A tolerance far beyond the scaled spectrum may overflow: the bisection caps any
        // tolerance at the width of the interval it searches. One far below its ulp may
        // underflow to 0, the default tolerance, which is as tight.
        if (abstol > 0) abstol *= sigma;
    }

    auto d = cudalib::DeviceBufferPool<R>::acquire(n);
    auto e = cudalib::DeviceBufferPool<R>::acquire(n - 1);
    auto tau = cudalib::DeviceBufferPool<T>::acquire(n - 1);
    sytrdBand<T>(jobz, uplo, n, eigensolverBandwidth(n), A, lda, d.data(), e.data(), tau.data(), Z, ldz);

    if (vectors && range == 'A') {
        // Z := Q, then the QL/QR iteration turns it into the eigenvectors
        lacpy<T>('A', n, n, A, lda, Z, ldz);
        steqr<T>('V', n, d.data(), e.data(), Z, ldz);
        cublasCall::copy(n, d.data(), 1, w, 1);
        scaling.undo(n, w);
        *m = n;
        return;
    }

    auto iblock = cudalib::DeviceBufferPool<int>::acquire(n);
    auto isplit = cudalib::DeviceBufferPool<int>::acquire(n);
    int nsplit = 0;
    // eigenvectors need eigenvalues to about ulp ||T||: a looser abstol is tightened to that
    if (vectors && abstol > 0) abstol = std::min(abstol, inverseIterationTolerance(n, d.data(), e.data()));
    stebz<R>(range, 'E', n, vl, vu, il, iu, abstol, d.data(), e.data(), m, &nsplit, w, iblock.data(), isplit.data());
    if (*m == 0) return;
    const int unconverged =
        blockwiseResults<T>(vectors, range, n, vl, vu, il, iu, abstol, A, lda, d.data(), e.data(), *m, w, Z, ldz, ifail);
    scaling.undo(*m, w);
    if (unconverged > 0) throwDataError(unconverged);
}

#define VEXA_INSTANTIATE_SYEVX(T)                                                                                  \
    template void syevxCheckArgs<T>(char*, char*, char*, int, const T*, int, RealOf<T>, RealOf<T>, int, int,       \
                                    RealOf<T>, const int*, const RealOf<T>*, const T*, int, const int*);          \
    template void syevx<T>(char, char, char, int, T*, int, RealOf<T>, RealOf<T>, int, int, RealOf<T>, int*,       \
                           RealOf<T>*, T*, int, int*);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_SYEVX)
#undef VEXA_INSTANTIATE_SYEVX

}  // namespace vexa
