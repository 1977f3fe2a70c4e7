// Symmetric indefinite factorisation on the host: the driver's round trip between GPU
// and host, and the upper and lower panels with Bunch-Kaufman pivoting.
#include "solvers/Sytrf.h"

#include "cudalib/Transfers.h"
#include "hostlapack/HostBlas.h"
#include "hostlapack/HostCallSupport.h"
#include "hostlapack/HostRoutines.h"
#include "runtime/Exceptions.h"
#include "runtime/Tuning.h"
#include "runtime/Types.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>

namespace vexa {

void checkSytrf(char& uplo, int n, const void* A, int lda, const int* ipiv) {
    uplo = toUpper(uplo);
    if (!isOneOf(uplo, "UL")) throwArgumentError(-1);
    if (n < 0) throwArgumentError(-2);
    if (lda < std::max(1, n)) throwArgumentError(-4);
    if (n == 0) return;
    if (ipiv == nullptr) throwArgumentError(-5);
    if (A == nullptr) throwArgumentError(-3);
}

namespace {

// The arithmetic the pivoting uses: magnitudes are moduli |re + i im| and complex
// quotients are formed with scaling (neither overflows nor underflows where the result
// is representable); nothing is ever conjugated.
template <class R>
R magnitude(R a) {
    return std::fabs(a);
}
template <class R>
R magnitude(const Complex<R>& a) {
    return absValue(a);
}
template <class T>
T quotient(const T& a, const T& b) {
    return a / b;
}

// Bunch-Kaufman threshold (1 + sqrt(17)) / 8, rounded to nearest in R.
template <class R>
R bunchKaufmanAlpha() {
    return static_cast<R>((1.0 + std::sqrt(17.0)) / 8.0);
}

// C := C - A * B^T with the plain transpose for every type (the bridge's hostGemm would
// conjugate B for the complex types).
template <class T>
void subtractProductTransposedB(int m, int n, int k, const T* A, int lda, const T* B, int ldb, T* C, int ldc) {
    const char transa = 'N', transb = 'T';
    const T alpha(-1), beta(1);
    const hostcall::IllegalArgumentWatch watch;
    fortran::gemm(fortran::Tag<T>{}, &transa, &transb, &m, &n, &k, &alpha, A, &lda, B, &ldb, &beta, C, &ldc,
                  hostcall::kLetter, hostcall::kLetter);
    watch.check();
}

// A zero-filled host array of `count` elements; a count that cannot be served throws
// std::bad_alloc.
template <class E>
std::unique_ptr<E[]> hostArray(long long count) {
    return std::unique_ptr<E[]>(new E[static_cast<std::size_t>(count)]());
}

}  // namespace

template <class T>
SytrfPanelResult lasyfUpper(char uplo, int N, T* A, int lda, int* ipiv, T* W) {
    using R = RealOf<T>;
    constexpr int nb = kSytrfPanelWidth;
    if (uplo != 'U') return {std::max(1, N), 0};
    const int ldw = std::max(1, N);
    // one-based views of A and W
    const auto a = [&](int i, int j) -> T& { return A[(i - 1) + std::ptrdiff_t(j - 1) * lda]; };
    const auto w = [&](int i, int j) -> T& { return W[(i - 1) + std::ptrdiff_t(j - 1) * ldw]; };
    const R alpha = bunchKaufmanAlpha<R>();
    const T one(1), minusOne(-1);

    int info = 0;
    int K = N;
    // column loop: W(:, kw) belongs to column K of A
    while (K >= 1 && !(N > nb && K <= N - nb + 1)) {
        const int kw = nb + K - N;
        int kstep = 1;
        // W(1:K, kw) := A(1:K, K) - A(1:K, K+1:N) * W(K, kw+1:nb)^T
        hostCopy(K, &a(1, K), 1, &w(1, kw), 1);
        if (K < N) hostGemv('N', K, N - K, minusOne, &a(1, K + 1), lda, &w(K, kw + 1), ldw, one, &w(1, kw), 1);

        const R absakk = magnitude(w(K, kw));
        int imax = 0;
        R colmax = 0;
        if (K > 1) {
            imax = hostIamax(K - 1, &w(1, kw), 1);
            colmax = magnitude(w(imax, kw));
        }
        if (std::max(absakk, colmax) == R(0)) {
            // zero column: D(K,K) = 0, no interchange; the updated column (all zero) is kept
            if (info == 0) info = K;
            hostCopy(K, &w(1, kw), 1, &a(1, K), 1);
            ipiv[K - 1] = K;
            K -= 1;
            continue;
        }

        int kp = K;
        if (!(absakk >= alpha * colmax) && K > 1) {
            // W(1:K, kw-1) := column imax of the updated matrix (upper triangle read by symmetry)
            hostCopy(imax, &a(1, imax), 1, &w(1, kw - 1), 1);
            hostCopy(K - imax, &a(imax, imax + 1), lda, &w(imax + 1, kw - 1), 1);
            if (K < N)
                hostGemv('N', K, N - K, minusOne, &a(1, K + 1), lda, &w(imax, kw + 1), ldw, one, &w(1, kw - 1), 1);
            // rowmax = largest off-diagonal magnitude in row/column imax
            int jmax = imax + hostIamax(K - imax, &w(imax + 1, kw - 1), 1);
            R rowmax = magnitude(w(jmax, kw - 1));
            if (imax > 1) {
                jmax = hostIamax(imax - 1, &w(1, kw - 1), 1);
                rowmax = std::max(rowmax, magnitude(w(jmax, kw - 1)));
            }
            if (absakk >= alpha * colmax * (colmax / rowmax)) {
                kp = K;
            } else if (magnitude(w(imax, kw - 1)) >= alpha * rowmax) {
                // 1 x 1 pivot A(imax, imax): its column becomes the current one
                kp = imax;
                hostCopy(K, &w(1, kw - 1), 1, &w(1, kw), 1);
            } else {
                kp = imax;
                kstep = 2;
            }
        }

        const int kk = K - kstep + 1;
        const int kkw = nb + kk - N;
        if (kp != kk) {
            // interchange rows and columns kk and kp of the leading K x K block (upper triangle)
            a(kp, K) = a(kk, K);
            hostCopy(K - 1 - kp, &a(kp + 1, kk), 1, &a(kp, kp + 1), lda);
            hostCopy(kp, &a(1, kk), 1, &a(1, kp), 1);
            // swap rows kk and kp of A(:, kk:N) and of W(:, kkw:nb)
            hostSwap(N - kk + 1, &a(kk, kk), lda, &a(kp, kk), lda);
            hostSwap(N - kk + 1, &w(kk, kkw), ldw, &w(kp, kkw), ldw);
        }

        if (kstep == 1) {
            // A(1:K, K) := W(1:K, kw); U(1:K-1, K) = A(1:K-1, K) / D(K, K)
            hostCopy(K, &w(1, kw), 1, &a(1, K), 1);
            const T r1 = quotient(one, a(K, K));
            hostScal(K - 1, r1, &a(1, K), 1);
            ipiv[K - 1] = kp;
        } else {
            if (K > 2) {
                // U(1:K-2, K-1:K) = W(1:K-2, kw-1:kw) * inv(D(K-1:K, K-1:K))
                T d21 = w(K - 1, kw);
                const T d11 = quotient(w(K, kw), d21);
                const T d22 = quotient(w(K - 1, kw - 1), d21);
                const T t = quotient(one, d11 * d22 - one);
                d21 = quotient(t, d21);
                for (int j = 1; j <= K - 2; ++j) {
                    a(j, K - 1) = d21 * (d11 * w(j, kw - 1) - w(j, kw));
                    a(j, K) = d21 * (d22 * w(j, kw) - w(j, kw - 1));
                }
            }
            // D(K-1:K, K-1:K) from W
            a(K - 1, K - 1) = w(K - 1, kw - 1);
            a(K - 1, K) = w(K - 1, kw);
            a(K, K) = w(K, kw);
            ipiv[K - 1] = -kp;
            ipiv[K - 2] = -kp;
        }
        K -= kstep;
    }

    // A(1:K, 1:K) -= U12 * D * U12^T, with U12 * D held in W(:, kw+1:nb), in block columns of nb
    const int kw = nb + K - N;
    if (K > 0) {
        for (int J = ((K - 1) / nb) * nb + 1; J >= 1; J -= nb) {
            const int jb = std::min(nb, K - J + 1);
            // diagonal block, column by column: A(J:JJ, JJ) -= A(J:JJ, K+1:N) * W(JJ, kw+1:nb)^T
            for (int jj = J; jj <= J + jb - 1; ++jj)
                hostGemv('N', jj - J + 1, N - K, minusOne, &a(J, K + 1), lda, &w(jj, kw + 1), ldw, one, &a(J, jj),
                         1);
            // A(1:J-1, J:J+jb-1) -= A(1:J-1, K+1:N) * W(J:J+jb-1, kw+1:nb)^T
            subtractProductTransposedB(J - 1, jb, N - K, &a(1, K + 1), lda, &w(J, kw + 1), ldw, &a(1, J), lda);
        }
    }

    // put U(:, K+1:N) in standard form by partly undoing the interchanges
    int J = K + 1;
    while (J <= N) {
        const int jj = J;
        int jp = ipiv[J - 1];
        if (jp < 0) {
            jp = -jp;
            ++J;
        }
        ++J;
        if (jp != jj && J <= N) hostSwap(N - J + 1, &a(jp, J), lda, &a(jj, J), lda);
    }
    return {N - K, info};
}

template <class T>
SytrfPanelResult lasyfLower(int N, T* A, int lda, int* ipiv, T* W) {
    using R = RealOf<T>;
    constexpr int nb = kSytrfPanelWidth;
    const int ldw = std::max(1, N);
    // one-based views of A and W
    const auto a = [&](int i, int j) -> T& { return A[(i - 1) + std::ptrdiff_t(j - 1) * lda]; };
    const auto w = [&](int i, int j) -> T& { return W[(i - 1) + std::ptrdiff_t(j - 1) * ldw]; };
    const R alpha = bunchKaufmanAlpha<R>();
    const T one(1), minusOne(-1);

    int info = 0;
    int K = 1;
    // column loop: W(:, K) belongs to column K of A
    while (K <= N && !(N > nb && K >= nb)) {
        int kstep = 1;
        // W(K:N, K) := A(K:N, K) - A(K:N, 1:K-1) * W(K, 1:K-1)^T
        hostCopy(N - K + 1, &a(K, K), 1, &w(K, K), 1);
        hostGemv('N', N - K + 1, K - 1, minusOne, &a(K, 1), lda, &w(K, 1), ldw, one, &w(K, K), 1);

        const R absakk = magnitude(w(K, K));
        int imax = 0;
        R colmax = 0;
        if (K < N) {
            imax = K + hostIamax(N - K, &w(K + 1, K), 1);
            colmax = magnitude(w(imax, K));
        }
        if (std::max(absakk, colmax) == R(0)) {
            // zero column: D(K,K) = 0, no interchange; the updated column (all zero) is kept
            if (info == 0) info = K;
            hostCopy(N - K + 1, &w(K, K), 1, &a(K, K), 1);
            ipiv[K - 1] = K;
            K += 1;
            continue;
        }

        int kp = K;
        if (!(absakk >= alpha * colmax) && K < N) {
            // W(K:N, K+1) := column imax of the updated matrix (lower triangle read by symmetry)
            hostCopy(imax - K, &a(imax, K), lda, &w(K, K + 1), 1);
            hostCopy(N - imax + 1, &a(imax, imax), 1, &w(imax, K + 1), 1);
            hostGemv('N', N - K + 1, K - 1, minusOne, &a(K, 1), lda, &w(imax, 1), ldw, one, &w(K, K + 1), 1);
            // rowmax = largest off-diagonal magnitude in row/column imax
            int jmax = K - 1 + hostIamax(imax - K, &w(K, K + 1), 1);
            R rowmax = magnitude(w(jmax, K + 1));
            if (imax < N) {
                jmax = imax + hostIamax(N - imax, &w(imax + 1, K + 1), 1);
                rowmax = std::max(rowmax, magnitude(w(jmax, K + 1)));
            }
            if (absakk >= alpha * colmax * (colmax / rowmax)) {
                kp = K;
            } else if (magnitude(w(imax, K + 1)) >= alpha * rowmax) {
                // 1 x 1 pivot A(imax, imax): its column becomes the current one
                kp = imax;
                hostCopy(N - K + 1, &w(K, K + 1), 1, &w(K, K), 1);
            } else {
                kp = imax;
                kstep = 2;
            }
        }

        const int kk = K + kstep - 1;
        if (kp != kk) {
            // interchange rows and columns kk and kp of the trailing block (lower triangle)
            a(kp, K) = a(kk, K);
            hostCopy(kp - K - 1, &a(K + 1, kk), 1, &a(kp, K + 1), lda);
            hostCopy(N - kp + 1, &a(kp, kk), 1, &a(kp, kp), 1);
            // swap rows kk and kp of A(:, 1:kk) and of W(:, 1:kk)
            hostSwap(kk, &a(kk, 1), lda, &a(kp, 1), lda);
            hostSwap(kk, &w(kk, 1), ldw, &w(kp, 1), ldw);
        }

        if (kstep == 1) {
            // A(K:N, K) := W(K:N, K); L(K+1:N, K) = A(K+1:N, K) / D(K, K)
            hostCopy(N - K + 1, &w(K, K), 1, &a(K, K), 1);
            if (K < N) {
                const T r1 = quotient(one, a(K, K));
                hostScal(N - K, r1, &a(K + 1, K), 1);
            }
            ipiv[K - 1] = kp;
        } else {
            if (K < N - 1) {
                // L(K+2:N, K:K+1) = W(K+2:N, K:K+1) * inv(D(K:K+1, K:K+1))
                T d21 = w(K + 1, K);
                const T d11 = quotient(w(K + 1, K + 1), d21);
                const T d22 = quotient(w(K, K), d21);
                const T t = quotient(one, d11 * d22 - one);
                d21 = quotient(t, d21);
                for (int j = K + 2; j <= N; ++j) {
                    a(j, K) = d21 * (d11 * w(j, K) - w(j, K + 1));
                    a(j, K + 1) = d21 * (d22 * w(j, K + 1) - w(j, K));
                }
            }
            // D(K:K+1, K:K+1) from W
            a(K, K) = w(K, K);
            a(K + 1, K) = w(K + 1, K);
            a(K + 1, K + 1) = w(K + 1, K + 1);
            ipiv[K - 1] = -kp;
            ipiv[K] = -kp;
        }
        K += kstep;
    }

    // A(K:N, K:N) -= L21 * D * L21^T, with L21 * D held in W(:, 1:K-1), in block columns of nb
    for (int J = K; J <= N; J += nb) {
        const int jb = std::min(nb, N - J + 1);
        // diagonal block, column by column: A(JJ:J+jb-1, JJ) -= A(JJ:J+jb-1, 1:K-1) * W(JJ, 1:K-1)^T
        for (int jj = J; jj <= J + jb - 1; ++jj)
            hostGemv('N', J + jb - jj, K - 1, minusOne, &a(jj, 1), lda, &w(jj, 1), ldw, one, &a(jj, jj), 1);
        // A(J+jb:N, J:J+jb-1) -= A(J+jb:N, 1:K-1) * W(J:J+jb-1, 1:K-1)^T
        if (J + jb <= N)
            subtractProductTransposedB(N - J - jb + 1, jb, K - 1, &a(J + jb, 1), lda, &w(J, 1), ldw, &a(J + jb, J),
                                       lda);
    }

    // put L(:, 1:K-1) in standard form by partly undoing the interchanges
    int J = K - 1;
    while (J >= 1) {
        const int jj = J;
        int jp = ipiv[J - 1];
        if (jp < 0) {
            jp = -jp;
            --J;
        }
        --J;
        if (jp != jj && J >= 1) hostSwap(J, &a(jp, 1), lda, &a(jj, 1), lda);
    }
    return {K - 1, info};
}

template <class T>
void sytrf(char uplo, int n, T* A, int lda, int* ipiv) {
    checkSytrf(uplo, n, A, lda, ipiv);
    if (n == 0) return;
    // host copies: the panel work matrix, all lda rows of A, the pivots. The work matrix
    // has a spare column: its rows are the x of host gemv calls, and the host BLAS's
    // complex gemv reads one stride past x's last element.
    const auto work = hostArray<T>(static_cast<long long>(kSytrfPanelWidth + 1) * n);
    const auto hostA = hostArray<T>(static_cast<long long>(lda) * n);
    cudalib::getMatrix<T>(lda, n, hostA.get(), lda, A, lda);
    const auto hostPiv = hostArray<int>(n);
    cudalib::getVector<int>(n, hostPiv.get(), ipiv);

    int info = 0;
    if (uplo == 'U') {
        // panels from the last column backwards; the first zero pivot met is kept
        for (int K = n; K > 0;) {
            const SytrfPanelResult panel = lasyfUpper<T>('U', K, hostA.get(), lda, hostPiv.get(), work.get());
            if (info == 0) info = panel.info;
            K -= panel.kb;
        }
    } else {
        // panels from the first column forwards, each on the trailing block A(K:n, K:n)
        for (int K = 1; K <= n;) {
            T* const trailing = hostA.get() + (K - 1) + std::ptrdiff_t(K - 1) * lda;
            int* const pivots = hostPiv.get() + (K - 1);
            const SytrfPanelResult panel = lasyfLower<T>(n - K + 1, trailing, lda, pivots, work.get());
            if (info == 0 && panel.info != 0) info = panel.info + K - 1;
            // pivots of the trailing block as rows of A
            for (int j = 0; j < panel.kb; ++j) pivots[j] += pivots[j] > 0 ? K - 1 : -(K - 1);
            K += panel.kb;
        }
    }

    cudalib::setMatrix<T>(lda, n, A, lda, hostA.get(), lda);
    cudalib::setVector<int>(n, ipiv, hostPiv.get());
    if (info != 0) throwDataError(info);
}

template <class T>
void hetrf(char uplo, int n, T* A, int lda, int* ipiv) {
    // the complex symmetric factorisation, as sytrf
    sytrf<T>(uplo, n, A, lda, ipiv);
}

#define VEXA_INSTANTIATE(T)                                                        \
    template SytrfPanelResult lasyfUpper<T>(char, int, T*, int, int*, T*);         \
    template SytrfPanelResult lasyfLower<T>(int, T*, int, int*, T*);               \
    template void sytrf<T>(char, int, T*, int, int*);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE)
#undef VEXA_INSTANTIATE
template void hetrf<Complex<float>>(char, int, Complex<float>*, int, int*);
template void hetrf<Complex<double>>(char, int, Complex<double>*, int, int*);

}  // namespace vexa
