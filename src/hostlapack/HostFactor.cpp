/*
 * Factorises dense and band matrices and inverts triangular ones in place through the host LAPACK.
 * The wrappers share one pattern: pass arguments by address, let Tag<T> select the routine, then
 * hand info to checkHostLapackInfo. None needs scratch memory, and the input matrix is overwritten
 * by the result.
 */
#include "hostlapack/HostFactor.h"

#include "hostlapack/HostCallSupport.h"
#include "hostlapack/HostRoutines.h"

namespace vexa {

using fortran::Tag;
using hostcall::kLetter;

template <class T>
void hostGetrf(int m, int n, T* A, int lda, int* ipiv) {
    int info = 0;
    fortran::getrf(Tag<T>{}, &m, &n, A, &lda, ipiv, &info);
    // A zero pivot does not stop GETRF, so A and ipiv are complete when the error is raised. For
    // rows (1, 2) and (2, 4) the rows are swapped, the last pivot is 2 - 0.5 * 4 = 0 and info is
    // 2.
    checkHostLapackInfo(info);
}

template <class T>
void hostGetf2(int m, int n, T* A, int lda, int* ipiv) {
    int info = 0;
    fortran::getf2(Tag<T>{}, &m, &n, A, &lda, ipiv, &info);
    checkHostLapackInfo(info);
}

template <class T>
void hostPotrf(char uplo, int n, T* A, int lda) {
    int info = 0;
    fortran::potrf(Tag<T>{}, &uplo, &n, A, &lda, &info, kLetter);
    // Here a positive info means the factorisation stopped early, leaving A partly overwritten.
    checkHostLapackInfo(info);
}

template <class T>
void hostPotf2(char uplo, int n, T* A, int lda) {
    int info = 0;
    fortran::potf2(Tag<T>{}, &uplo, &n, A, &lda, &info, kLetter);
    checkHostLapackInfo(info);
}

template <class T>
void hostPbtrf(char uplo, int n, int kd, T* AB, int ldab) {
    int info = 0;
    fortran::pbtrf(Tag<T>{}, &uplo, &n, &kd, AB, &ldab, &info, kLetter);
    checkHostLapackInfo(info);
}

template <class T>
void hostGbtrf(int m, int n, int kl, int ku, T* AB, int ldab, int* ipiv) {
    // AB needs ldab of at least 2 kl + ku + 1, because pivoting fills kl extra rows on top: 5 rows
    // for kl = 1, ku = 2.
    int info = 0;
    fortran::gbtrf(Tag<T>{}, &m, &n, &kl, &ku, AB, &ldab, ipiv, &info);
    checkHostLapackInfo(info);
}

template <class T>
void hostTrtri(char uplo, char diag, int n, T* A, int lda) {
    int info = 0;
    fortran::trtri(Tag<T>{}, &uplo, &diag, &n, A, &lda, &info, kLetter, kLetter);
    checkHostLapackInfo(info);
}

#define VEXA_INSTANTIATE(T)                                                  \
    template void hostGetrf<T>(int, int, T*, int, int*);                    \
    template void hostGetf2<T>(int, int, T*, int, int*);                    \
    template void hostPotrf<T>(char, int, T*, int);                         \
    template void hostPotf2<T>(char, int, T*, int);                         \
    template void hostPbtrf<T>(char, int, int, T*, int);                    \
    template void hostGbtrf<T>(int, int, int, int, T*, int, int*);          \
    template void hostTrtri<T>(char, char, int, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE)
#undef VEXA_INSTANTIATE

}  // namespace vexa
