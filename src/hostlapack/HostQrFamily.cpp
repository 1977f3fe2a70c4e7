/*
 * Factorises a matrix as QR, RQ, QL or LQ and expands the stored reflectors into an explicit Q. A
 * factorisation leaves its reflectors in A and tau, and the generator of the same kind must
 * receive both unchanged. The calls all go through callWithWorkspaceQuery, whose lambda serves the
 * size query and the real call alike.
 */
#include "hostlapack/HostQrFamily.h"

#include "hostlapack/HostCallSupport.h"
#include "hostlapack/HostRoutines.h"

namespace vexa {

using fortran::Tag;
using hostcall::callWithWorkspaceQuery;

// The last argument is a lower bound on the workspace: 5 elements for m = 3 and n = 5, but 0 for m
// = 5 and n = 3, where the query alone decides.
template <class T>
void hostGeqrf(int m, int n, T* A, int lda, T* tau) {
    // A wide matrix gets at least n elements of workspace, whatever the query says.
    callWithWorkspaceQuery<T>(
        [&](T* work, const int* lwork, int* info) { fortran::geqrf(Tag<T>{}, &m, &n, A, &lda, tau, work, lwork, info); },
        m < n ? n : 0);
}

template <class T>
void hostGerqf(int m, int n, T* A, int lda, T* tau) {
    callWithWorkspaceQuery<T>(
        [&](T* work, const int* lwork, int* info) { fortran::gerqf(Tag<T>{}, &m, &n, A, &lda, tau, work, lwork, info); });
}

template <class T>
void hostGeqlf(int m, int n, T* A, int lda, T* tau) {
    // As for QR: the routine demands n elements, but its query answers 1 when m is 0.
    callWithWorkspaceQuery<T>(
        [&](T* work, const int* lwork, int* info) { fortran::geqlf(Tag<T>{}, &m, &n, A, &lda, tau, work, lwork, info); },
        m < n ? n : 0);
}

template <class T>
void hostGelqf(int m, int n, T* A, int lda, T* tau) {
    callWithWorkspaceQuery<T>(
        [&](T* work, const int* lwork, int* info) { fortran::gelqf(Tag<T>{}, &m, &n, A, &lda, tau, work, lwork, info); });
}

// Requires m >= n >= k; otherwise the negative info becomes an error. After hostGeqrf on a 5 x 3
// matrix, n = 3 and k = 3 give the first three columns of Q, while n = 5 gives the full square Q
// and needs room for five columns in A.
template <class T>
void hostOrgqr(int m, int n, int k, T* A, int lda, const T* tau) {
    callWithWorkspaceQuery<T>([&](T* work, const int* lwork, int* info) {
        fortran::orgqr(Tag<T>{}, &m, &n, &k, A, &lda, tau, work, lwork, info);
    });
}

// Works on rows, so the condition turns round to n >= m >= k, and the first m rows of Q are
// formed.
template <class T>
void hostOrglq(int m, int n, int k, T* A, int lda, const T* tau) {
    callWithWorkspaceQuery<T>([&](T* work, const int* lwork, int* info) {
        fortran::orglq(Tag<T>{}, &m, &n, &k, A, &lda, tau, work, lwork, info);
    });
}

// Forms the last n columns of Q, and expects the reflectors in the last k columns of A.
template <class T>
void hostOrgql(int m, int n, int k, T* A, int lda, const T* tau) {
    callWithWorkspaceQuery<T>([&](T* work, const int* lwork, int* info) {
        fortran::orgql(Tag<T>{}, &m, &n, &k, A, &lda, tau, work, lwork, info);
    });
}

// Forms the last m rows of Q, and expects the reflectors in the last k rows of A.
template <class T>
void hostOrgrq(int m, int n, int k, T* A, int lda, const T* tau) {
    callWithWorkspaceQuery<T>([&](T* work, const int* lwork, int* info) {
        fortran::orgrq(Tag<T>{}, &m, &n, &k, A, &lda, tau, work, lwork, info);
    });
}

#define VEXA_INSTANTIATE(T)                                               \
    template void hostGeqrf<T>(int, int, T*, int, T*);                   \
    template void hostGerqf<T>(int, int, T*, int, T*);                   \
    template void hostGeqlf<T>(int, int, T*, int, T*);                   \
    template void hostGelqf<T>(int, int, T*, int, T*);                   \
    template void hostOrgqr<T>(int, int, int, T*, int, const T*);        \
    template void hostOrglq<T>(int, int, int, T*, int, const T*);        \
    template void hostOrgql<T>(int, int, int, T*, int, const T*);        \
    template void hostOrgrq<T>(int, int, int, T*, int, const T*);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE)
#undef VEXA_INSTANTIATE

}  // namespace vexa
