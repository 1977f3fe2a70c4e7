/*
 * Hands by-value C++ arguments to the host's Fortran LAPACK by address, with Tag<T> choosing the
 * overload for the element type. Where a routine reports info, the wrapper starts it at 0 and
 * passes it to checkHostLapackInfo after the call, when the arrays may already be changed; the
 * other wrappers return without a check. No state is kept here between calls.
 */
#include "hostlapack/HostAuxiliary.h"

#include "hostlapack/HostCallSupport.h"
#include "hostlapack/HostRoutines.h"

namespace vexa {

using fortran::Tag;
using hostcall::kLetter;

template <class T>
void hostLacpy(char uplo, int m, int n, const T* A, int lda, T* B, int ldb) {
    fortran::lacpy(Tag<T>{}, &uplo, &m, &n, A, &lda, B, &ldb, kLetter);
}

// LAPACK rejects a cfrom of zero or NaN as argument 4, so info is -4 and the check raises status
// 10. With cfrom = 2 and cto = 6 the elements are tripled.
template <class T>
void hostLascl(char type, int kl, int ku, RealOf<T> cfrom, RealOf<T> cto, int m, int n, T* A, int lda) {
    int info = 0;
    fortran::lascl(Tag<T>{}, &type, &kl, &ku, &cfrom, &cto, &m, &n, A, &lda, &info, kLetter);
    checkHostLapackInfo(info);
}

template <class T>
void hostLaev2(T a, T b, T c, RealOf<T>* rt1, RealOf<T>* rt2, RealOf<T>* cs1, T* sn1) {
    fortran::laev2(Tag<T>{}, &a, &b, &c, rt1, rt2, cs1, sn1);
}

template <class T>
void hostLasq1(int n, RealOf<T>* d, RealOf<T>* e) {
    // LASQ1 needs 4n scratch elements, 12 for n = 3. 4LL widens the product, which in int would
    // overflow from n = 536870912. A negative n throws here, before the host sees it.
    hostcall::Workspace<RealOf<T>> work(4LL * n);
    int info = 0;
    fortran::lasq1(Tag<T>{}, &n, d, e, work.data(), &info);
    checkHostLapackInfo(info);
}

template <class T>
void hostLasrt(char id, int n, T* d) {
    int info = 0;
    fortran::lasrt(Tag<T>{}, &id, &n, d, &info, kLetter);
    checkHostLapackInfo(info);
}

template <class T>
T hostLanst(char norm, int n, const T* d, const T* e) {
    return fortran::lanst(Tag<T>{}, &norm, &n, d, e, kLetter);
}

template <class T>
T hostLapy2(T x, T y) {
    return fortran::lapy2(Tag<T>{}, &x, &y);
}

template <class T>
void hostLae2(T a, T b, T c, T* rt1, T* rt2) {
    fortran::lae2(Tag<T>{}, &a, &b, &c, rt1, rt2);
}

// The sine comes before the cosine in both pairs, the reverse of hostLartg; all are T*, so the
// compiler cannot catch a swap.
template <class T>
void hostLasv2(T f, T g, T h, T* ssmin, T* ssmax, T* snr, T* csr, T* snl, T* csl) {
    fortran::lasv2(Tag<T>{}, &f, &g, &h, ssmin, ssmax, snr, csr, snl, csl);
}

template <class T>
void hostLas2(T f, T g, T h, T* ssmin, T* ssmax) {
    fortran::las2(Tag<T>{}, &f, &g, &h, ssmin, ssmax);
}

// f = 3 and g = 4 give r = 5, cs = 0.6 and sn = 0.8.
template <class T>
void hostLartg(T f, T g, T* cs, T* sn, T* r) {
    fortran::lartg(Tag<T>{}, &f, &g, cs, sn, r);
}

// The host uses e as scratch, so its contents are lost.
template <class T>
void hostSterf(int n, T* d, T* e) {
    int info = 0;
    fortran::sterf(Tag<T>{}, &n, d, e, &info);
    checkHostLapackInfo(info);
}

// The template bodies are visible only in this source, so callers elsewhere link against these
// instantiations.
#define VEXA_INSTANTIATE(T)                                                                             \
    template void hostLacpy<T>(char, int, int, const T*, int, T*, int);                                \
    template void hostLascl<T>(char, int, int, RealOf<T>, RealOf<T>, int, int, T*, int);               \
    template void hostLaev2<T>(T, T, T, RealOf<T>*, RealOf<T>*, RealOf<T>*, T*);                       \
    template void hostLasq1<T>(int, RealOf<T>*, RealOf<T>*);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE)
#undef VEXA_INSTANTIATE

#define VEXA_INSTANTIATE_REAL(T)                                                                        \
    template void hostLasrt<T>(char, int, T*);                                                         \
    template T hostLanst<T>(char, int, const T*, const T*);                                            \
    template T hostLapy2<T>(T, T);                                                                     \
    template void hostLae2<T>(T, T, T, T*, T*);                                                        \
    template void hostLasv2<T>(T, T, T, T*, T*, T*, T*, T*, T*);                                       \
    template void hostLas2<T>(T, T, T, T*, T*);                                                        \
    template void hostLartg<T>(T, T, T*, T*, T*);                                                      \
    template void hostSterf<T>(int, T*, T*);
VEXA_FOR_EACH_REAL_TYPE(VEXA_INSTANTIATE_REAL)
#undef VEXA_INSTANTIATE_REAL

}  // namespace vexa
