/*
 * Builds Householder reflectors and applies them, singly, in blocks or as the Q of a
 * factorisation, through the host LAPACK. LARF, LARFX, LARFT and LARFB have no info argument, so
 * an IllegalArgumentWatch brackets those calls; the ORM family reports through info instead. A
 * block update builds Tmat with hostLarft and passes it to hostLarfb with the same V, direct and
 * storev.
 */
#include "hostlapack/HostReflector.h"

#include <algorithm>

#include "hostlapack/HostCallSupport.h"
#include "hostlapack/HostRoutines.h"
#include "runtime/Tuning.h"

namespace vexa {

using fortran::Tag;
using hostcall::callWithWorkspaceQuery;
using hostcall::IllegalArgumentWatch;
using hostcall::kLetter;
using hostcall::Workspace;

namespace {

// Both cases count, as in LAPACK. Any other letter is sized as the right side here, and still
// reaches the host routine unchanged.
bool isLeft(char side) { return side == 'L' || side == 'l'; }

}  // namespace

// The leading 1 of the reflector's vector is not stored, since alpha receives beta in its place.
// For alpha = 3 and x = (4) the results are beta = -5, x = (0.5) and tau = 1.6.
template <class T>
void hostLarfg(int n, T* alpha, T* x, int incx, T* tau) {
    fortran::larfg(Tag<T>{}, &n, alpha, x, &incx, tau);
}

// v is read in full, including its first element, so after hostLarfg the caller must put a 1 where
// beta stands and restore beta afterwards. A tau of zero makes H the identity and leaves C as it
// is.
template <class T>
void hostLarf(char side, int m, int n, const T* v, int incv, T tau, T* C, int ldc, T* work) {
    const IllegalArgumentWatch watch;
    fortran::larf(Tag<T>{}, &side, &m, &n, v, &incv, &tau, C, &ldc, work, kLetter);
    watch.check();
}

// There is no stride parameter: v must be contiguous.
template <class T>
void hostLarfx(char side, int m, int n, const T* v, T tau, T* C, int ldc, T* work) {
    const IllegalArgumentWatch watch;
    fortran::larfx(Tag<T>{}, &side, &m, &n, v, &tau, C, &ldc, work, kLetter);
    watch.check();
}

template <class T>
void hostLarft(char direct, char storev, int n, int k, const T* V, int ldv, const T* tau, T* Tmat, int ldt) {
    const IllegalArgumentWatch watch;
    fortran::larft(Tag<T>{}, &direct, &storev, &n, &k, V, &ldv, tau, Tmat, &ldt, kLetter, kLetter);
    watch.check();
}

template <class T>
void hostLarfb(char side, char trans, char direct, char storev, int m, int n, int k, const T* V, int ldv,
               const T* Tmat, int ldt, T* C, int ldc) {
    // work is ldwork x k, ldwork the order of the dimension C keeps.
    int ldwork = std::max(1, isLeft(side) ? n : m);
    // The cast makes the product 64-bit. For side 'L', m = 100, n = 8 and k = 4, ldwork is 8 and
    // work holds 32 elements. The lower bound of 1 keeps ldwork a valid leading dimension when C
    // is empty.
    Workspace<T> work(static_cast<long long>(ldwork) * k);
    trans = blasTrans<T>(trans);
    // The watch must exist before the call it observes, and is asked right after it.
    const IllegalArgumentWatch watch;
    fortran::larfb(Tag<T>{}, &side, &trans, &direct, &storev, &m, &n, &k, V, &ldv, Tmat, &ldt, C, &ldc,
                   work.data(), &ldwork, kLetter, kLetter, kLetter, kLetter);
    watch.check();
}

// The four ORM wrappers differ only in the routine.
#define VEXA_DEFINE_ORM(wrapper, routine)                                                                 \
    template <class T>                                                                                   \
    void wrapper(char side, char trans, int m, int n, int k, const T* A, int lda, const T* tau, T* C,    \
                 int ldc) {                                                                              \
        trans = blasTrans<T>(trans);                                                                     \
        callWithWorkspaceQuery<T>([&](T* work, const int* lwork, int* info) {                            \
            fortran::routine(Tag<T>{}, &side, &trans, &m, &n, &k, A, &lda, tau, C, &ldc, work, lwork,    \
                             info, kLetter, kLetter);                                                    \
        });                                                                                              \
    }
// The first name is the public wrapper, the second the overload set in fortran. The real routines
// accept only 'N' and 'T', the complex ones only 'N' and 'C', so without blasTrans the other
// letter would end in info -2. It is converted once, before the lambda, so the query and the call
// see the same letter.
VEXA_DEFINE_ORM(hostOrmqr, ormqr)
VEXA_DEFINE_ORM(hostOrmlq, ormlq)
VEXA_DEFINE_ORM(hostOrmql, ormql)
VEXA_DEFINE_ORM(hostOrmrq, ormrq)
#undef VEXA_DEFINE_ORM

template <class T>
void hostOrmtr(char side, char uplo, char trans, int m, int n, const T* A, int lda, const T* tau, T* C, int ldc) {
    // The smallest workspace the routine accepts; no query.
    int lwork = std::max(1, isLeft(side) ? n : m);
    // For side 'R' with m = 50 and n = 20 this is 50 elements. So small a workspace makes the
    // routine fall back to unblocked code, which costs speed on large matrices but not
    // correctness.
    Workspace<T> work(lwork);
    trans = blasTrans<T>(trans);
    int info = 0;
    fortran::ormtr(Tag<T>{}, &side, &uplo, &trans, &m, &n, A, &lda, tau, C, &ldc, work.data(), &lwork, &info,
                   kLetter, kLetter, kLetter);
    checkHostLapackInfo(info);
}

// Callers link against these instantiations, so a changed signature must be changed here too.
#define VEXA_INSTANTIATE(T)                                                                               \
    template void hostLarfg<T>(int, T*, T*, int, T*);                                                    \
    template void hostLarf<T>(char, int, int, const T*, int, T, T*, int, T*);                            \
    template void hostLarfx<T>(char, int, int, const T*, T, T*, int, T*);                                \
    template void hostLarft<T>(char, char, int, int, const T*, int, const T*, T*, int);                  \
    template void hostLarfb<T>(char, char, char, char, int, int, int, const T*, int, const T*, int, T*, int); \
    template void hostOrmqr<T>(char, char, int, int, int, const T*, int, const T*, T*, int);             \
    template void hostOrmlq<T>(char, char, int, int, int, const T*, int, const T*, T*, int);             \
    template void hostOrmql<T>(char, char, int, int, int, const T*, int, const T*, T*, int);             \
    template void hostOrmrq<T>(char, char, int, int, int, const T*, int, const T*, T*, int);             \
    template void hostOrmtr<T>(char, char, char, int, int, const T*, int, const T*, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE)
#undef VEXA_INSTANTIATE

}  // namespace vexa
