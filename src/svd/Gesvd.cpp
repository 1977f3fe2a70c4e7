// The gesvd driver. A call is large when max(m, n) >= 1.6 min(m, n): then paths 1 to 9
// (m >= n, after a QR factorisation) or 1t to 9t (m < n, after an LQ factorisation),
// chosen by the job letters, reduce only the k x k triangular factor (k = min(m, n)).
// The paths for m < n are those for m >= n transposed: the roles of U and VT, of the
// two triangles and of the two generated factors change places, and the product takes
// its operands in the other order. Otherwise path 10 reduces A itself.
#include "svd/Gesvd.h"

#include "basic/LACPY.h"
#include "basic/LASET.h"
#include "basic/SafeRangeScaling.h"
#include "blas/Gemm.h"
#include "cudalib/BufferPool.h"
#include "qr/Gelqf.h"
#include "qr/Geqrf.h"
#include "qr/Orglq.h"
#include "qr/Orgqr.h"
#include "qr/QrSupport.h"
#include "runtime/Exceptions.h"
#include "runtime/Tuning.h"
#include "svd/Bdsqr.h"
#include "svd/Gebrd.h"
#include "svd/Orgbr.h"
#include "vexa.h"

#include <algorithm>

namespace vexa {

void gesvdCheckArgs(char* jobu, char* jobvt, int m, int n, const void* A, int lda, const void* S, const void* U,
                    int ldu, const void* VT, int ldvt) {
    *jobu = toUpper(*jobu);
    *jobvt = toUpper(*jobvt);
    const int minmn = std::min(m, n);
    const bool wantU = *jobu == 'A' || *jobu == 'S', wantVT = *jobvt == 'A' || *jobvt == 'S';
    if (!isOneOf(*jobu, "ASON")) throwArgumentError(-1);
    if (!isOneOf(*jobvt, "ASON") || (*jobu == 'O' && *jobvt == 'O')) throwArgumentError(-2);
    if (m < 0) throwArgumentError(-3);
    if (n < 0) throwArgumentError(-4);
    if (lda < std::max(1, m)) throwArgumentError(-6);
    if (ldu < 1 || (wantU && ldu < m)) throwArgumentError(-9);
    if (ldvt < 1 || (*jobvt == 'A' && ldvt < n) || (*jobvt == 'S' && ldvt < minmn)) throwArgumentError(-11);
    if (m == 0 || n == 0) return;
    if (A == nullptr) throwArgumentError(-5);
    if (S == nullptr) throwArgumentError(-7);
    if (U == nullptr && wantU) throwArgumentError(-8);
    if (VT == nullptr && wantVT) throwArgumentError(-10);
}

namespace {

// A device matrix and its leading dimension.
template <class T>
struct Mat {
    T* p;
    int ld;
    T* at(int i, int j) const { return qr::at(p, ld, i, j); }
};

// The arrays of a large path, named by their role in the m >= n form: Left receives
// the left vectors of A (U; VT when m < n), Right the right ones.
enum Role { None, InA, Left, Right, InWR, InWU };

struct LargePath {
    int wu;        // WU: 0 none, 1 lda x n elements, 2 lda x k
    Role b;        // the k x k matrix gebrd reduces
    Role copyFrom; // the reflectors of one factor copied out after gebrd, or None
    Role copyTo;
    Role leftGen;  // where the left factor of B is generated (and bdsqr's U is)
    Role rightGen; // where the right factor is generated
};

// Paths 1 to 9 by number, in the m >= n form.
constexpr LargePath kLargePaths[10] = {
    {},
    {0, InA, None, None, None, InA},
    {1, InWR, None, None, InWR, None},
    {1, Right, Right, InWR, InWR, Right},
    {0, InWR, None, None, InWR, None},
    {2, InWU, InWU, InWR, InWU, InWR},
    {0, InWR, InWR, Right, InWR, Right},
    {0, InWR, None, None, InWR, None},
    {2, InWU, InWU, InWR, InWU, InWR},
    {0, InWR, InWR, Right, InWR, Right},
};

// The path of a large call from the job letters of the left and right vectors.
int largePathNumber(char left, char right) {
    const int column = right == 'N' ? 0 : right == 'O' ? 1 : 2;
    switch (left) {
        case 'N': return 1;
        case 'O': return column == 0 ? 2 : 3;
        case 'S': return 4 + column;
        default: return 7 + column;
    }
}

template <class T>
class Driver {
public:
    using R = RealOf<T>;
    // Chooses the path and takes every work array, so that a size that cannot be served
    // is refused (status 5) before A is read or anything copied.
    Driver(char jobu, char jobvt, int m, int n, T* A, int lda, R* S, T* U, int ldu, T* VT, int ldvt)
        : jobu_(jobu), jobvt_(jobvt), m_(m), n_(n), k_(std::min(m, n)), a_{A, lda}, u_{U, ldu}, vt_{VT, ldvt}, s_(S),
          taup_(cudalib::DeviceBufferPool<T>::acquire(k_)), tauq_(cudalib::DeviceBufferPool<T>::acquire(k_)),
          e_(cudalib::DeviceBufferPool<R>::acquire(k_ - 1)) {
        const int mnthr = static_cast<int>(1.6 * static_cast<double>(k_));
        if (std::max(m, n) < mnthr) return;
        const bool tall = m >= n;
        path_ = largePathNumber(tall ? jobu : jobvt, tall ? jobvt : jobu);
        const int wu = kLargePaths[path_].wu;
        const int wuCount = wu == 0 ? 0 : qr::workCount(lda, wu == 1 ? n : k_);
        const int wrCount = path_ >= 2 ? qr::workCount(k_, k_) : 0;
        tau_ = cudalib::DeviceBufferPool<T>::acquire(k_);
        if (wuCount > 0) wu_ = cudalib::DeviceBufferPool<T>::acquire(wuCount);
        if (wrCount > 0) wr_ = cudalib::DeviceBufferPool<T>::acquire(wrCount);
    }

    void run() {
        const SafeRangeScaling<T> scaling(m_, n_, a_.p, a_.ld);
        try {
            if (path_ != 0)
                large();
            else
                notLarge();
        } catch (const InfoException& failure) {
            // An unconverged iteration still leaves values of the scaled matrix in S.
            if (failure.status() == vexaDataError) scaling.undo(k_, s_);
            throw;
        }
        scaling.undo(k_, s_);
    }

private:
    // Path 10 (m >= n) or 10t (m < n): A itself is reduced.
    void notLarge() {
        const int m = m_, n = n_;
        const bool tall = m >= n;
        gebrd<T>(m, n, a_.p, a_.ld, s_, e_.data(), tauq_.data(), taup_.data());
        if (jobu_ == 'A' || jobu_ == 'S') {
            lacpy<T>('L', m, tall ? n : m, a_.p, a_.ld, u_.p, u_.ld);
            orgbr<T>('Q', m, tall ? (jobu_ == 'A' ? m : n) : m, n, u_.p, u_.ld, tauq_.data());
        }
        if (jobvt_ == 'A' || jobvt_ == 'S') {
            lacpy<T>('U', tall ? n : m, n, a_.p, a_.ld, vt_.p, vt_.ld);
            orgbr<T>('P', tall ? n : (jobvt_ == 'A' ? n : m), n, tall ? n : m, vt_.p, vt_.ld, taup_.data());
        }
        if (jobu_ == 'O') orgbr<T>('Q', m, tall ? n : m, n, a_.p, a_.ld, tauq_.data());
        if (jobvt_ == 'O') orgbr<T>('P', tall ? n : m, n, m, a_.p, a_.ld, taup_.data());
        // The vectors go where the letters say; 'N' hands on the caller's array unread.
        const Mat<T> vtx = jobvt_ == 'O' ? a_ : vt_;
        const Mat<T> ux = jobu_ == 'O' ? a_ : u_;
        bdsqr<T>(tall ? 'U' : 'L', k_, jobvt_ == 'N' ? 0 : n, jobu_ == 'N' ? 0 : m, 0, s_, e_.data(), vtx.p, vtx.ld,
                 ux.p, ux.ld, nullptr, 1);
    }

    void large() {
        const bool tall = m_ >= n_;
        const int k = k_, m = m_, n = n_;
        // Job letters and arrays by role: for m < n the left vectors of the transposed
        // problem are the rows of VT.
        const char jobLeft = tall ? jobu_ : jobvt_, jobRight = tall ? jobvt_ : jobu_;
        const Mat<T> left = tall ? u_ : vt_, right = tall ? vt_ : u_;
        const char leftLetter = tall ? 'Q' : 'P', rightLetter = tall ? 'P' : 'Q';
        const auto triangleOf = [](char letter) { return letter == 'Q' ? 'L' : 'U'; };
        const int p = path_;
        const LargePath& path = kLargePaths[p];
        auto& tau = tau_;
        const Mat<T> wu{wu_.data(), a_.ld}, wr{wr_.data(), k};
        auto mat = [&](Role role) {
            switch (role) {
                case InA: return a_;
                case Left: return left;
                case Right: return right;
                case InWR: return wr;
                case InWU: return wu;
                default: return Mat<T>{nullptr, 1};
            }
        };
        const T one(1), zero(0);

        // A = Q R (m >= n) or A = L Q (m < n)
        if (tall)
            geqrf<T>(m, n, a_.p, a_.ld, tau.data());
        else
            gelqf<T>(m, n, a_.p, a_.ld, tau.data());
        // Paths 7 to 9: the reflectors go to the array that receives all of Q
        if (p >= 7) lacpy<T>(tall ? 'L' : 'U', m, n, a_.p, a_.ld, left.p, left.ld);
        // B = R (or L) with the other triangle zero
        const Mat<T> b = mat(path.b);
        if (path.b != InA) lacpy<T>(tall ? 'U' : 'L', k, k, a_.p, a_.ld, b.p, b.ld);
        if (tall)
            laset<T>('L', k - 1, k - 1, zero, zero, b.at(1, 0), b.ld);
        else
            laset<T>('U', k - 1, k - 1, zero, zero, b.at(0, 1), b.ld);
        // The orthonormal factor of the QR (LQ) factorisation
        if (p >= 2 && p <= 6) {
            if (tall)
                orgqr<T>(m, n, n, a_.p, a_.ld, tau.data());
            else
                orglq<T>(m, n, m, a_.p, a_.ld, tau.data());
        } else if (p >= 7) {
            if (tall)
                orgqr<T>(m, m, n, left.p, left.ld, tau.data());
            else
                orglq<T>(n, n, m, left.p, left.ld, tau.data());
        }
        // B = Q_B B_bidiagonal P_B^H
        gebrd<T>(k, k, b.p, b.ld, s_, e_.data(), tauq_.data(), taup_.data());
        if (path.copyFrom != None) {
            const char target = path.copyTo == path.leftGen ? leftLetter : rightLetter;
            const Mat<T> from = mat(path.copyFrom), to = mat(path.copyTo);
            lacpy<T>(triangleOf(target), k, k, from.p, from.ld, to.p, to.ld);
        }
        // The generated factors of B, 'P' first
        const bool leftRuns = path.leftGen != None && jobLeft != 'N';
        const bool rightRuns = path.rightGen != None && jobRight != 'N';
        Mat<T> vtx{nullptr, 1}, ux{nullptr, 1};
        auto generate = [&](char letter, Role role) {
            const Mat<T> x = mat(role);
            orgbr<T>(letter, k, k, k, x.p, x.ld, letter == 'P' ? taup_.data() : tauq_.data());
            (letter == 'P' ? vtx : ux) = x;
        };
        if (tall) {
            if (rightRuns) generate('P', path.rightGen);
            if (leftRuns) generate('Q', path.leftGen);
        } else {
            if (leftRuns) generate('P', path.leftGen);
            if (rightRuns) generate('Q', path.rightGen);
        }
        bdsqr<T>('U', k, vtx.p != nullptr ? k : 0, ux.p != nullptr ? k : 0, 0, s_, e_.data(), vtx.p, vtx.ld, ux.p,
                 ux.ld, nullptr, 1);

        if (p == 1) {
            // The right vectors of R are those of A
            if (jobRight == 'S' || jobRight == 'A') lacpy<T>('F', k, k, a_.p, a_.ld, right.p, right.ld);
            return;
        }
        // Left vectors of A = (orthonormal factor) x (left vectors of B), in the order of the form
        const Mat<T> big = p <= 6 ? a_ : left, small = mat(path.leftGen);
        const Mat<T> dst = p <= 3 ? wu : p <= 6 ? left : a_;
        if (tall)
            gemm<T>('N', 'N', m, n, k, one, big.p, big.ld, small.p, small.ld, zero, dst.p, dst.ld);
        else
            gemm<T>('N', 'N', m, n, k, one, small.p, small.ld, big.p, big.ld, zero, dst.p, dst.ld);
        if (p <= 3) lacpy<T>('F', m, n, wu.p, wu.ld, a_.p, a_.ld);
        if (p >= 7) lacpy<T>('F', m, n, a_.p, a_.ld, left.p, left.ld);
        if (p == 5 || p == 8) lacpy<T>('F', k, k, wr.p, wr.ld, a_.p, a_.ld);
    }

    char jobu_, jobvt_;
    int m_, n_, k_;
    Mat<T> a_, u_, vt_;
    R* s_;
    typename cudalib::DeviceBufferPool<T>::Buffer taup_, tauq_;
    typename cudalib::DeviceBufferPool<R>::Buffer e_;
    int path_ = 0;  // 1 to 9 for a large call (in the m >= n numbering), 0 for path 10
    typename cudalib::DeviceBufferPool<T>::Buffer tau_, wu_, wr_;
};

}  // namespace

template <class T>
void gesvd(char jobu, char jobvt, int m, int n, T* A, int lda, RealOf<T>* S, T* U, int ldu, T* VT, int ldvt) {
    gesvdCheckArgs(&jobu, &jobvt, m, n, A, lda, S, U, ldu, VT, ldvt);
    if (m == 0 || n == 0) return;
    Driver<T>(jobu, jobvt, m, n, A, lda, S, U, ldu, VT, ldvt).run();
}

#define VEXA_INSTANTIATE_GESVD(T) \
    template void gesvd<T>(char, char, int, int, T*, int, RealOf<T>*, T*, int, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_GESVD)
#undef VEXA_INSTANTIATE_GESVD

}  // namespace vexa
