/*
 * Runs the host LAPACK's reductions, singular value decomposition and eigenvalue steps behind
 * templates that take sizes and letters by value, where Fortran wants addresses. Each wrapper
 * selects the routine for T through Tag<T>, supplies the scratch memory that routine needs and
 * turns a nonzero info into an error. GESVD, SYTRD and HSEQR go through callWithWorkspaceQuery,
 * which asks the routine for its size; the others use a fixed formula and check info themselves.
 * The wrappers keep no state, so results travel from step to step in the caller's arrays.
 */
#include "hostlapack/HostEigen.h"

#include <algorithm>

#include "hostlapack/HostCallSupport.h"
#include "hostlapack/HostRoutines.h"

namespace vexa {

using fortran::Tag;
using hostcall::callWithWorkspaceQuery;
using hostcall::kLetter;
using hostcall::Workspace;

// The lambda runs twice, as size query and as real call, and the query covers work alone, so rwork
// is sized by formula outside it. With m = 6 and n = 4 a complex type gets 5 * 4 = 20 reals and a
// real type none.
template <class T>
void hostGesvd(char jobu, char jobvt, int m, int n, T* A, int lda, RealOf<T>* s, T* U, int ldu, T* VT, int ldvt) {
    // Complex types take 5 min(m, n) reals of rwork, for the query and the call.
    Workspace<RealOf<T>> rwork(isComplex<T> ? 5LL * std::min(m, n) : 0);
    callWithWorkspaceQuery<T>([&](T* work, const int* lwork, int* info) {
        // The complex routine takes rwork before info, so the two argument lists differ in length.
        // With a plain if both branches would be compiled for every T, and one of them would not
        // fit its prototype. The trailing kLetter values are the hidden lengths Fortran expects,
        // one per character argument.
        if constexpr (isComplex<T>)
            fortran::gesvd(Tag<T>{}, &jobu, &jobvt, &m, &n, A, &lda, s, U, &ldu, VT, &ldvt, work, lwork,
                           rwork.data(), info, kLetter, kLetter);
        else
            fortran::gesvd(Tag<T>{}, &jobu, &jobvt, &m, &n, A, &lda, s, U, &ldu, VT, &ldvt, work, lwork, info,
                           kLetter, kLetter);
    });
}

template <class T>
void hostGebd2(int m, int n, T* A, int lda, RealOf<T>* d, RealOf<T>* e, T* tauq, T* taup) {
    // GEBD2 applies reflectors from both sides, so the scratch must cover the longer dimension: 5
    // elements for a 3 x 5 matrix as for a 5 x 3 one.
    Workspace<T> work(std::max(m, n));
    int info = 0;
    fortran::gebd2(Tag<T>{}, &m, &n, A, &lda, d, e, tauq, taup, work.data(), &info);
    checkHostLapackInfo(info);
}

template <class T>
void hostGbbrd(char vect, int m, int n, int ncc, int kl, int ku, T* AB, int ldab, RealOf<T>* d, RealOf<T>* e,
               T* Q, int ldq, T* PT, int ldpt, T* C, int ldc) {
    // Real types: 2 max(m, n) elements; complex types: max(m, n) and as many reals.
    const long long order = std::max(m, n);
    // GBBRD takes no lwork and cannot notice a short buffer, so these sizes must be right. For m =
    // 4 and n = 6 a real type gets 12 elements, a complex type 6 elements and 6 reals. order is
    // 64-bit, so doubling it cannot overflow int.
    Workspace<T> work(isComplex<T> ? order : 2 * order);
    Workspace<RealOf<T>> rwork(isComplex<T> ? order : 0);
    int info = 0;
    if constexpr (isComplex<T>)
        fortran::gbbrd(Tag<T>{}, &vect, &m, &n, &ncc, &kl, &ku, AB, &ldab, d, e, Q, &ldq, PT, &ldpt, C, &ldc,
                       work.data(), rwork.data(), &info, kLetter);
    else
        fortran::gbbrd(Tag<T>{}, &vect, &m, &n, &ncc, &kl, &ku, AB, &ldab, d, e, Q, &ldq, PT, &ldpt, C, &ldc,
                       work.data(), &info, kLetter);
    checkHostLapackInfo(info);
}

template <class T>
void hostGehd2(int n, int ilo, int ihi, T* A, int lda, T* tau) {
    // ilo and ihi are one-based. GEHD2 builds ihi - ilo reflectors and writes only those entries
    // of tau: with n = 5, ilo = 2 and ihi = 4 these are entries 2 and 3.
    Workspace<T> work(n);
    int info = 0;
    fortran::gehd2(Tag<T>{}, &n, &ilo, &ihi, A, &lda, tau, work.data(), &info);
    checkHostLapackInfo(info);
}

template <class T>
void hostSytrd(char uplo, int n, T* A, int lda, RealOf<T>* d, RealOf<T>* e, T* tau) {
    // d receives n entries, e and tau n - 1 each; d and e are real even when A is complex
    // Hermitian.
    callWithWorkspaceQuery<T>([&](T* work, const int* lwork, int* info) {
        fortran::sytrd(Tag<T>{}, &uplo, &n, A, &lda, d, e, tau, work, lwork, info, kLetter);
    });
}

template <class T>
void hostSbtrd(char vect, char uplo, int n, int kd, T* AB, int ldab, RealOf<T>* d, RealOf<T>* e, T* Q, int ldq) {
    Workspace<T> work(n);
    int info = 0;
    fortran::sbtrd(Tag<T>{}, &vect, &uplo, &n, &kd, AB, &ldab, d, e, Q, &ldq, work.data(), &info, kLetter,
                   kLetter);
    checkHostLapackInfo(info);
}

// Real eigenvalues need two arrays and complex ones a single array, so enable_if leaves exactly
// one overload for each T. A conjugate pair 1 + 2i, 1 - 2i comes back in neighbouring entries as
// wr = 1, 1 and wi = 2, -2.
template <class T>
std::enable_if_t<!isComplex<T>> hostHseqr(char job, char compz, int n, int ilo, int ihi, T* H, int ldh, T* wr,
                                          T* wi, T* Z, int ldz) {
    callWithWorkspaceQuery<T>([&](T* work, const int* lwork, int* info) {
        fortran::hseqr(Tag<T>{}, &job, &compz, &n, &ilo, &ihi, H, &ldh, wr, wi, Z, &ldz, work, lwork, info,
                       kLetter, kLetter);
    });
}

template <class T>
std::enable_if_t<isComplex<T>> hostHseqr(char job, char compz, int n, int ilo, int ihi, T* H, int ldh, T* w, T* Z,
                                         int ldz) {
    callWithWorkspaceQuery<T>([&](T* work, const int* lwork, int* info) {
        fortran::hseqr(Tag<T>{}, &job, &compz, &n, &ilo, &ihi, H, &ldh, w, Z, &ldz, work, lwork, info, kLetter,
                       kLetter);
    });
}

template <class T>
void hostTrevc(char side, char howmny, int* select, int n, T* Tmat, int ldt, T* VL, int ldvl, T* VR, int ldvr,
               int mm, int* m) {
    // Real types: 3 n elements; complex types: 2 n elements and n reals.
    Workspace<T> work((isComplex<T> ? 2LL : 3LL) * n);
    // The real and complex routines split their scratch differently: n = 100 gives 300 elements
    // for a real type, or 200 elements and 100 reals for a complex one. select is not const
    // because the real routine may rewrite it when it picks a conjugate pair.
    Workspace<RealOf<T>> rwork(isComplex<T> ? n : 0);
    int info = 0;
    if constexpr (isComplex<T>)
        fortran::trevc(Tag<T>{}, &side, &howmny, select, &n, Tmat, &ldt, VL, &ldvl, VR, &ldvr, &mm, m,
                       work.data(), rwork.data(), &info, kLetter, kLetter);
    else
        fortran::trevc(Tag<T>{}, &side, &howmny, select, &n, Tmat, &ldt, VL, &ldvl, VR, &ldvr, &mm, m,
                       work.data(), &info, kLetter, kLetter);
    checkHostLapackInfo(info);
}

template <class T>
void hostGebak(char job, char side, int n, int ilo, int ihi, const RealOf<T>* scale, int m, T* V, int ldv) {
    // GEBAK needs no scratch memory. job, ilo, ihi and scale must be those of the balancing step,
    // or the wrong scaling and row swaps are undone.
    int info = 0;
    fortran::gebak(Tag<T>{}, &job, &side, &n, &ilo, &ihi, scale, &m, V, &ldv, &info, kLetter, kLetter);
    checkHostLapackInfo(info);
}

template <class T>
void hostStein(int n, const RealOf<T>* d, const RealOf<T>* e, int m, const RealOf<T>* w, const int* iblock,
               const int* isplit, T* Z, int ldz, int* ifail) {
    // Real work for every type, and n integers.
    Workspace<RealOf<T>> work(5LL * n);
    Workspace<int> iwork(n);
    int info = 0;
    fortran::stein(Tag<T>{}, &n, d, e, &m, w, iblock, isplit, Z, &ldz, work.data(), iwork.data(), ifail, &info);
    // A positive info counts the vectors that failed to converge. The check comes after the
    // routine has filled Z and ifail, so both are already written when the error is raised.
    checkHostLapackInfo(info);
}

// The template bodies are visible only in this source file, so callers link against these explicit
// instantiations; a new wrapper needs a line here. hostHseqr stays out because its parameter list
// depends on T.
#define VEXA_INSTANTIATE(T)                                                                                  \
    template void hostGesvd<T>(char, char, int, int, T*, int, RealOf<T>*, T*, int, T*, int);                \
    template void hostGebd2<T>(int, int, T*, int, RealOf<T>*, RealOf<T>*, T*, T*);                          \
    template void hostGbbrd<T>(char, int, int, int, int, int, T*, int, RealOf<T>*, RealOf<T>*, T*, int, T*, \
                               int, T*, int);                                                               \
    template void hostGehd2<T>(int, int, int, T*, int, T*);                                                 \
    template void hostSytrd<T>(char, int, T*, int, RealOf<T>*, RealOf<T>*, T*);                             \
    template void hostSbtrd<T>(char, char, int, int, T*, int, RealOf<T>*, RealOf<T>*, T*, int);             \
    template void hostTrevc<T>(char, char, int*, int, T*, int, T*, int, T*, int, int, int*);                \
    template void hostGebak<T>(char, char, int, int, int, const RealOf<T>*, int, T*, int);                  \
    template void hostStein<T>(int, const RealOf<T>*, const RealOf<T>*, int, const RealOf<T>*, const int*,  \
                               const int*, T*, int, int*);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE)
#undef VEXA_INSTANTIATE

template void hostHseqr<float>(char, char, int, int, int, float*, int, float*, float*, float*, int);
template void hostHseqr<double>(char, char, int, int, int, double*, int, double*, double*, double*, int);
template void hostHseqr<Complex<float>>(char, char, int, int, int, Complex<float>*, int, Complex<float>*,
                                        Complex<float>*, int);
template void hostHseqr<Complex<double>>(char, char, int, int, int, Complex<double>*, int, Complex<double>*,
                                         Complex<double>*, int);

}  // namespace vexa
