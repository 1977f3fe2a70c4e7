// Band LU factorisation: host path for narrow bands, blocked hybrid path otherwise.
#include "solvers/Gbtrf.h"

#include "basic/Copy.h"
#include "basic/LASWP.h"
#include "basic/Set.h"
#include "blas/Gemm.h"
#include "blas/Trsm.h"
#include "cudalib/BufferPool.h"
#include "cudalib/DeviceBlas.h"
#include "cudalib/ManagedMemory.h"
#include "cudalib/PageLockedAllocator.h"
#include "cudalib/Transfers.h"
#include "hostlapack/HostBlas.h"
#include "hostlapack/HostFactor.h"
#include "runtime/Exceptions.h"
#include "runtime/Status.h"
#include "runtime/Streams.h"
#include "runtime/Tuning.h"
#include "runtime/Types.h"
#include "solvers/BandSupport.h"

#include <cuda_runtime.h>

#include <algorithm>
#include <vector>

namespace vexa {

void gbtrfCheckArgs(int m, int n, int kl, int ku, const void* ab, int ldab, const int* ipiv) {
    const bool nonEmpty = m > 0 && n > 0;
    if (m < 0) throwArgumentError(-1);
    if (n < 0) throwArgumentError(-2);
    if (kl < 0) throwArgumentError(-3);
    if (ku < 0) throwArgumentError(-4);
    if (ab == nullptr && nonEmpty) throwArgumentError(-5);
    if (static_cast<long long>(ldab) < 2LL * kl + ku + 1) throwArgumentError(-6);
    if (ipiv == nullptr && nonEmpty) throwArgumentError(-7);
}

namespace {

// A pivot is refused only when it is exactly zero (a NaN counts as non-zero).
template <class T>
bool isExactZero(const T& a) {
    if constexpr (isComplex<T>)
        return a.x == 0 && a.y == 0;
    else
        return a == T(0);
}

using cudalib::PageLockedAllocator;
template <class T>
using HostBuffer = cudalib::ManagedMemory<T, PageLockedAllocator>;

// The state of one call of the blocked path. One-based band indices throughout:
// band(r, c) is AB(r, c) on the device, panel(r, c) the same element of a panel column
// in the host band buffer.
template <class T>
class BlockedGbtrf {
public:
    BlockedGbtrf(int m, int n, int kl, int ku, T* ab, int ldab, int nb, T* work13, T* work31, T* band, T* hostWork31,
                 std::vector<int>& piv, CudaStream& stream)
        : m_(m), n_(n), kl_(kl), ku_(ku), kv_(kl + ku), h_(2 * kl + ku + 1), ab_(ab), ldab_(ldab), nb_(nb),
          work13_(work13), work31_(work31), band_(band), hostWork31_(hostWork31), p_(piv), stream_(stream) {}

    // Returns the first exactly zero pivot (one-based column), 0 when there is none.
    int run();

private:
    T* band(int r, int c) const { return ab_ + offsetOf(r, c, ldab_); }
    T* panel(int r, int c) const { return band_ + offsetOf(r, c - j_ + 1, h_); }
    // Element (r, c) (one-based) of an nb x nb work array.
    T* at(T* work, int r, int c) const { return work + offsetOf(r, c, nb_); }
    int& p(int i) { return p_[static_cast<std::size_t>(i - 1)]; }

    void fetchPanel(int first, int cols) {
        cudalib::getMatrixAsync<T>(h_, cols, band_, h_, band(1, first), ldab_, stream_.handle());
    }
    void factorPanel();
    void updateRight(int cols, int shift);
    void updateCorner();
    void restoreA31();

    const int m_, n_, kl_, ku_, kv_, h_;
    T* const ab_;
    const int ldab_, nb_;
    T* const work13_;
    T* const work31_;
    T* const band_;
    T* const hostWork31_;
    std::vector<int>& p_;
    CudaStream& stream_;

    // The current block: first column, width, rows of A21 and A31, columns of A12 and A13.
    int j_ = 1, jb_ = 0, i2_ = 0, i3_ = 0, j2_ = 0, j3_ = 0;
    int ju_ = 1;         // last column any interchange has reached
    int firstZero_ = 0;  // first exactly zero pivot
};

template <class T>
int BlockedGbtrf<T>::run() {
    const int mn = std::min(m_, n_);
    const int ld = ldab_ - 1;  // one step along a matrix row

    // W13 := 0, W31 := 0 (their off-band triangles stay zero throughout)
    (void)cudaMemset(work13_, 0, sizeof(T) * static_cast<std::size_t>(nb_) * nb_);
    (void)cudaMemset(work31_, 0, sizeof(T) * static_cast<std::size_t>(nb_) * nb_);
    std::fill(hostWork31_, hostWork31_ + static_cast<std::size_t>(nb_) * nb_, T(0));
    // AB(kv - c + 2 : kl, c) := 0 for the first columns, whose fill-in rows hold no element
    for (int c = ku_ + 2; c <= std::min(kv_, n_); ++c) SetVector<0, T>(c - ku_ - 1, band(kv_ - c + 2, c), 1);
    fetchPanel(1, std::min(nb_, mn));

    for (j_ = 1; j_ <= mn; j_ += nb_) {
        const int j = j_;
        jb_ = std::min(nb_, mn - j + 1);
        i2_ = std::min(kl_ - jb_, m_ - j - jb_ + 1);
        i3_ = std::min(jb_, m_ - j - kl_ + 1);
        const int jb = jb_;

        // AB(1 : kl, j + kv : j + jb - 1 + kv) := 0, the fill-in this block's interchanges reach
        for (int c = j + kv_; c <= std::min(j + jb - 1 + kv_, n_); ++c) SetVector<0, T>(kl_, band(1, c), 1);

        stream_.synchronize();
        cudalib::getMatrix<T>(nb_, nb_, hostWork31_, nb_, work31_, nb_);
        factorPanel();
        cudalib::setMatrix<T>(h_, jb, band(1, j), ldab_, band_, h_);
        cudalib::setMatrix<T>(nb_, nb_, work31_, nb_, hostWork31_, nb_);

        if (j + jb <= n_) {
            j2_ = std::min(ju_ - j + 1, kv_) - jb;
            j3_ = std::max(0, ju_ - j - kv_ + 1);
            // interchange rows of A12, A22, A32 by the block's pivots (block-relative)
            if (j2_ > 0) laswp<T>(j2_, band(kv_ + 1 - jb, j + jb), ld, 1, jb, &p(j), 1);
            for (int i = j; i < j + jb; ++i) p(i) += j - 1;
            // interchange rows of A13, A23, A33, one element at a time
            for (int i = 1; i <= j3_; ++i) {
                const int c = j - 1 + jb + j2_ + i;
                for (int ii = j + i - 1; ii <= j + jb - 1; ++ii) {
                    const int ip = p(ii);
                    if (ip != ii) cublasCall::swap(1, band(kv_ + 1 + ii - c, c), 1, band(kv_ + 1 + ip - c, c), 1);
                }
            }
            if (j2_ > 0) updateRight(std::min(j2_, jb), 0);

            // fetch the next panel as soon as no update of this block is left to reach it
            const int nextJb = std::min(jb, mn - j - jb + 1);
            const bool early = nextJb > 0 && (j3_ == 0 || kv_ >= jb + nextJb);
            if (early) fetchPanel(j + jb, nextJb);
            if (j2_ > jb) updateRight(j2_ - jb, jb);
            if (j3_ > 0) updateCorner();
            if (nextJb > 0 && !early) fetchPanel(j + jb, nextJb);
        } else {
            // the last block: nothing right of it
            for (int i = j; i < j + jb; ++i) p(i) += j - 1;
        }
        restoreA31();
    }
    return firstZero_;
}

// Unblocked LU of the panel in the host band buffer (LAPACK's GBTF2 steps, with the rows
// from j + kl kept in the host copy of W31).
template <class T>
void BlockedGbtrf<T>::factorPanel() {
    const int j = j_, jb = jb_, hs = h_ - 1;
    for (int jj = j; jj <= j + jb - 1; ++jj) {
        const int km = std::min(kl_, m_ - jj);
        // jp: the largest |A(jj : jj + km, jj)|
        const int jp = hostIamax<T>(km + 1, panel(kv_ + 1, jj), 1);
        p(jj) = jp + jj - j;
        if (!isExactZero(*panel(kv_ + jp, jj))) {
            ju_ = std::max(ju_, std::min(jj + ku_ + jp - 1, n_));
            if (jp != 1) {
                if (jp + jj - 1 < j + kl_) {
                    // swap rows jj and jj + jp - 1 across the panel
                    hostSwap<T>(jb, panel(kv_ + 1 + jj - j, j), hs, panel(kv_ + jp + jj - j, j), hs);
                } else {
                    // the pivot row lies in A31: its part left of jj is in W31
                    hostSwap<T>(jj - j, panel(kv_ + 1 + jj - j, j), hs, at(hostWork31_, jp + jj - j - kl_, 1), nb_);
                    hostSwap<T>(j + jb - jj, panel(kv_ + 1, jj), hs, panel(kv_ + jp, jj), hs);
                }
            }
            // A(jj + 1 : jj + km, jj) /= A(jj, jj), the reciprocal formed with scaling
            hostScal<T>(km, T(1) / *panel(kv_ + 1, jj), panel(kv_ + 2, jj), 1);
            // A(jj + 1 : jj + km, jj + 1 : jm) -= A(jj + 1 : jj + km, jj) * A(jj, jj + 1 : jm)
            const int jm = std::min(ju_, j + jb - 1);
            if (jm > jj)
                hostGer<T>(km, jm - jj, T(-1), panel(kv_ + 2, jj), 1, panel(kv_, jj + 1), hs, panel(kv_ + 1, jj + 1),
                           hs);
        } else if (firstZero_ == 0) {
            firstZero_ = jj;
        }
        // W31(1 : nw, jj - j + 1) := the part of column jj in A31
        const int nw = std::min(jj - j + 1, i3_);
        if (nw > 0) hostCopy<T>(nw, panel(kv_ + kl_ + 1 - jj + j, jj), 1, at(hostWork31_, 1, jj - j + 1), 1);
    }
}

// Update of `cols` columns of A12, A22, A32 from column j + jb + shift.
template <class T>
void BlockedGbtrf<T>::updateRight(int cols, int shift) {
    const int j = j_, jb = jb_, ld = ldab_ - 1, c = j + jb + shift;
    T* a12 = band(kv_ + 1 - jb - shift, c);
    // A12 := L11^-1 A12
    trsm<T>('L', 'L', 'N', 'U', jb, cols, T(1), band(kv_ + 1, j), ld, a12, ld);
    // A22 := A22 - A21 A12
    if (i2_ > 0)
        gemm<T>('N', 'N', i2_, cols, jb, T(-1), band(kv_ + 1 + jb, j), ld, a12, ld, T(1), band(kv_ + 1 - shift, c), ld);
    // A32 := A32 - A31 A12
    if (i3_ > 0)
        gemm<T>('N', 'N', i3_, cols, jb, T(-1), work31_, nb_, a12, ld, T(1), band(kv_ + kl_ + 1 - jb - shift, c), ld);
}

// Update of A13, A23, A33 (the j3 columns from j + kv), A13 staged through W13.
template <class T>
void BlockedGbtrf<T>::updateCorner() {
    const int j = j_, jb = jb_, ld = ldab_ - 1;
    // W13 := lower triangle of A13
    for (int c = 1; c <= j3_; ++c) copyVector<T>(jb - c + 1, at(work13_, c, c), 1, band(1, j + kv_ + c - 1), 1);
    // A13 := L11^-1 A13
    trsm<T>('L', 'L', 'N', 'U', jb, j3_, T(1), band(kv_ + 1, j), ld, work13_, nb_);
    // A23 := A23 - A21 A13
    if (i2_ > 0) gemm<T>('N', 'N', i2_, j3_, jb, T(-1), band(kv_ + 1 + jb, j), ld, work13_, nb_, T(1), band(1 + jb, j + kv_), ld);
    // A33 := A33 - A31 A13
    if (i3_ > 0) gemm<T>('N', 'N', i3_, j3_, jb, T(-1), work31_, nb_, work13_, nb_, T(1), band(1 + kl_, j + kv_), ld);
    // lower triangle of A13 := W13
    for (int c = 1; c <= j3_; ++c) copyVector<T>(jb - c + 1, band(1, j + kv_ + c - 1), 1, at(work13_, c, c), 1);
}

// Undo the block's interchanges left of each column and put A31 back into the band.
template <class T>
void BlockedGbtrf<T>::restoreA31() {
    const int j = j_, jb = jb_, ld = ldab_ - 1;
    for (int jj = j + jb - 1; jj >= j; --jj) {
        const int jp = p(jj) - jj + 1;
        if (jp != 1 && jj > j) {
            if (jp + jj - 1 < j + kl_)
                cublasCall::swap(jj - j, band(kv_ + 1 + jj - j, j), ld, band(kv_ + jp + jj - j, j), ld);
            else
                cublasCall::swap(jj - j, band(kv_ + 1 + jj - j, j), ld, at(work31_, jp + jj - j - kl_, 1), nb_);
        }
        // A(j + kl : .., jj) := W31(1 : nw, jj - j + 1)
        const int nw = std::min(i3_, jj - j + 1);
        if (nw > 0) cublasCall::copy(nw, at(work31_, 1, jj - j + 1), 1, band(kv_ + kl_ + 1 - jj + j, jj), 1);
    }
}

}  // namespace

template <class T>
void gbtrf(int m, int n, int kl, int ku, T* ab, int ldab, int* ipiv) {
    gbtrfCheckArgs(m, n, kl, ku, ab, ldab, ipiv);
    if (m == 0 || n == 0) return;
    const int nb = gbtrfBlockSize<T>();
    const int mn = std::min(m, n);
    const int h = 2 * kl + ku + 1;
    const bool blocked = kl >= nb;

    // working storage, released on every way out
    const auto work13 = cudalib::DeviceBufferPool<T>::acquire(nb * nb);
    const auto work31 = cudalib::DeviceBufferPool<T>::acquire(nb * nb);
    std::vector<int> piv(static_cast<std::size_t>(mn), 0);
    const HostBuffer<T> band(bufferCount(h, blocked ? nb : n));
    const HostBuffer<T> hostWork31(nb * nb);
    CudaStream stream;

    int firstZero = 0;
    if (blocked) {
        BlockedGbtrf<T> run(m, n, kl, ku, ab, ldab, nb, work13.data(), work31.data(), band.data(), hostWork31.data(),
                            piv, stream);
        firstZero = run.run();
    } else {
        // the whole band on the host: AB = P L U by the host GBTRF; an exact zero pivot
        // still completes the factorisation, which is uploaded before it is reported
        cudalib::getMatrix<T>(h, n, band.data(), h, ab, ldab);
        try {
            hostGbtrf<T>(m, n, kl, ku, band.data(), h, piv.data());
        } catch (const InfoException& e) {
            if (e.status() != vexaDataError) throw;
            firstZero = e.info();
        }
        cudalib::setMatrix<T>(h, n, ab, ldab, band.data(), h);
    }
    cudalib::setVector<int>(mn, ipiv, piv.data());
    if (firstZero != 0) throwDataError(firstZero);
}

#define VEXA_INSTANTIATE_GBTRF(T) template void gbtrf<T>(int, int, int, int, T*, int, int*);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_GBTRF)
#undef VEXA_INSTANTIATE_GBTRF

}  // namespace vexa
