#include "ev/HostStepsOnDevice.h"

#include "cudalib/DeviceBoundBuffer.h"
#include "hostlapack/HostCallSupport.h"
#include "hostlapack/HostRoutines.h"
#include "runtime/Exceptions.h"
#include "runtime/Tuning.h"

#include <algorithm>

namespace vexa {

namespace {

using fortran::Tag;
using hostcall::kLetter;
template <class E>
using Mirror = cudalib::DeviceBoundBuffer<E>;

// A host copy of rows 1..rows of a device array with leading dimension ld, or nothing
// (an empty mirror) when the array is not referenced.
inline dim3 block(bool referenced, int rows, int cols) {
    return referenced ? dim3(static_cast<unsigned>(rows), static_cast<unsigned>(cols), 1) : dim3(0, 1, 1);
}

// What the host routine receives for a mirror: its host copy, or one zero element for
// an array it does not reference.
template <class E>
E* hostArray(Mirror<E>& mirror, E& placeholder) {
    return mirror.data() != nullptr ? mirror.data() : &placeholder;
}

void requireArray(bool referenced, const void* array, int position) {
    if (referenced && array == nullptr) throwArgumentError(-position);
}

// xHSEQR's checks; z is the position of Z (10 for real types, 9 for complex ones).
void hseqrCheckArgs(char job, char compz, int n, int ilo, int ihi, const void* H, int ldh, const void* wr,
                    const void* wi, const void* Z, int ldz, int z) {
    const bool wantz = isOneOf(compz, "IV");
    if (!isOneOf(job, "ES")) throwArgumentError(-1);
    if (!isOneOf(compz, "NIV")) throwArgumentError(-2);
    if (n < 0) throwArgumentError(-3);
    if (ilo < 1 || ilo > std::max(1, n)) throwArgumentError(-4);
    if (ihi < std::min(ilo, n) || ihi > n) throwArgumentError(-5);
    if (ldh < std::max(1, n)) throwArgumentError(-7);
    if (ldz < 1 || (wantz && ldz < std::max(1, n))) throwArgumentError(-(z + 1));
    requireArray(n > 0, H, 6);
    requireArray(n > 0, wr, 8);
    requireArray(n > 0, wi, 9);
    requireArray(n > 0 && wantz, Z, z);
}

// Runs a host routine that sizes its own workspace: a query, then the call.
template <class T, class Routine>
int callWithQueriedWorkspace(Routine&& routine) {
    T probe{};
    int lwork = -1, info = 0;
    routine(&probe, &lwork, &info);
    lwork = std::max(hostcall::queriedWorkspaceSize(probe), 1);
    hostcall::Workspace<T> work(lwork);
    info = 0;
    routine(work.data(), &lwork, &info);
    return info;
}

// The common shape of hseqr: mirrors of H, the eigenvalues and Z, the host call, the
// info mapped, the outputs written back. `call(h, w1, w2, z)` runs the host routine on
// the host copies (w2 null for the complex types).
template <class T, class Call>
void hseqrOnHost(char compz, int n, T* H, int ldh, T* w1, T* w2, T* Z, int ldz, Call&& call) {
    const bool wantz = isOneOf(compz, "IV");
    Mirror<T> h(block(true, n, n), H, ldh, cudalib::CopyBoth);
    Mirror<T> e1(block(true, n, 1), w1, n, cudalib::CopyBackOnDestroy);
    Mirror<T> e2(block(w2 != nullptr, n, 1), w2, n, cudalib::CopyBackOnDestroy);
    // compz 'I' sets Z to the identity first: only written
    Mirror<T> z(block(wantz, n, n), Z, ldz, compz == 'V' ? cudalib::CopyBoth : cudalib::CopyBackOnDestroy);
    T placeholder{};
    const int info = call(h.data(), e1.data(), e2.data(), hostArray(z, placeholder));
    if (info < 0) throwInfoError(info);
    if (info > 0) throwDataError(info);
    z.copyBack();
    e2.copyBack();
    e1.copyBack();
    h.copyBack();
}

}  // namespace

template <class T>
std::enable_if_t<!isComplex<T>> hseqr(char job, char compz, int n, int ilo, int ihi, T* H, int ldh, T* wr, T* wi,
                                      T* Z, int ldz) {
    job = toUpper(job);
    compz = toUpper(compz);
    hseqrCheckArgs(job, compz, n, ilo, ihi, H, ldh, wr, wi, Z, ldz, 10);
    hseqrOnHost<T>(compz, n, H, ldh, wr, wi, Z, ldz, [&](T* h, T* re, T* im, T* z) {
        const int ld = std::max(1, n), ldzHost = isOneOf(compz, "IV") ? ld : 1;
        return callWithQueriedWorkspace<T>([&](T* work, const int* lwork, int* info) {
            fortran::hseqr(Tag<T>{}, &job, &compz, &n, &ilo, &ihi, h, &ld, re, im, z, &ldzHost, work, lwork, info,
                           kLetter, kLetter);
        });
    });
}

template <class T>
std::enable_if_t<isComplex<T>> hseqr(char job, char compz, int n, int ilo, int ihi, T* H, int ldh, T* w, T* Z,
                                     int ldz) {
    job = toUpper(job);
    compz = toUpper(compz);
    hseqrCheckArgs(job, compz, n, ilo, ihi, H, ldh, w, w, Z, ldz, 9);
    hseqrOnHost<T>(compz, n, H, ldh, w, nullptr, Z, ldz, [&](T* h, T* e, T*, T* z) {
        const int ld = std::max(1, n), ldzHost = isOneOf(compz, "IV") ? ld : 1;
        return callWithQueriedWorkspace<T>([&](T* work, const int* lwork, int* info) {
            fortran::hseqr(Tag<T>{}, &job, &compz, &n, &ilo, &ihi, h, &ld, e, z, &ldzHost, work, lwork, info,
                           kLetter, kLetter);
        });
    });
}

template <class T>
void trevc(char side, char howmny, int* select, int n, const T* Tm, int ldt, T* VL, int ldvl, T* VR, int ldvr,
           int mm, int* m) {
    side = toUpper(side);
    howmny = toUpper(howmny);
    const bool left = isOneOf(side, "LB"), right = isOneOf(side, "RB");
    // xTREVC's checks; with howmny 'S' the column count is known only from select and
    // T, so the host routine checks mm itself (nothing is written before it does).
    if (!isOneOf(side, "RLB")) throwArgumentError(-1);
    if (!isOneOf(howmny, "ABS")) throwArgumentError(-2);
    if (n < 0) throwArgumentError(-4);
    if (ldt < std::max(1, n)) throwArgumentError(-6);
    if (ldvl < 1 || (left && ldvl < n)) throwArgumentError(-8);
    if (ldvr < 1 || (right && ldvr < n)) throwArgumentError(-10);
    if (mm < (howmny == 'S' ? 0 : n)) throwArgumentError(-11);
    requireArray(howmny == 'S' && n > 0, select, 3);
    requireArray(n > 0, Tm, 5);
    requireArray(left && n > 0 && mm > 0, VL, 7);
    requireArray(right && n > 0 && mm > 0, VR, 9);
    requireArray(true, m, 12);

    Mirror<T> t(block(true, n, n), const_cast<T*>(Tm), ldt, cudalib::CopyOnCreate);
    // howmny 'B' reads the Schur vectors in VL and VR; columns beyond those written
    // keep their values, so both are downloaded and written back.
    Mirror<T> vl(block(left, n, mm), VL, ldvl, cudalib::CopyBoth);
    Mirror<T> vr(block(right, n, mm), VR, ldvr, cudalib::CopyBoth);
    T placeholder{};
    const int ld = std::max(1, n);
    const int ldl = left ? ld : 1, ldr = right ? ld : 1;
    hostcall::Workspace<T> work((isComplex<T> ? 2LL : 3LL) * n);
    hostcall::Workspace<RealOf<T>> rwork(isComplex<T> ? n : 0);
    int info = 0;
    if constexpr (isComplex<T>)
        fortran::trevc(Tag<T>{}, &side, &howmny, select, &n, hostArray(t, placeholder), &ld,
                       hostArray(vl, placeholder), &ldl, hostArray(vr, placeholder), &ldr, &mm, m, work.data(),
                       rwork.data(), &info, kLetter, kLetter);
    else
        fortran::trevc(Tag<T>{}, &side, &howmny, select, &n, hostArray(t, placeholder), &ld,
                       hostArray(vl, placeholder), &ldl, hostArray(vr, placeholder), &ldr, &mm, m, work.data(),
                       &info, kLetter, kLetter);
    if (info < 0) throwInfoError(info);
    vr.copyBack();
    vl.copyBack();
}

template <class T>
void gebak(char job, char side, int n, int ilo, int ihi, const RealOf<T>* scale, int m, T* V, int ldv) {
    job = toUpper(job);
    side = toUpper(side);
    // xGEBAK's checks
    if (!isOneOf(job, "NPSB")) throwArgumentError(-1);
    if (!isOneOf(side, "LR")) throwArgumentError(-2);
    if (n < 0) throwArgumentError(-3);
    if (ilo < 1 || ilo > std::max(1, n)) throwArgumentError(-4);
    if (ihi < std::min(ilo, n) || ihi > n) throwArgumentError(-5);
    if (m < 0) throwArgumentError(-7);
    if (ldv < std::max(1, n)) throwArgumentError(-9);
    // job 'N' and empty problems reference nothing
    const bool referenced = job != 'N' && n > 0 && m > 0;
    requireArray(referenced, scale, 6);
    requireArray(referenced, V, 8);

    Mirror<RealOf<T>> s(block(referenced, n, 1), const_cast<RealOf<T>*>(scale), n, cudalib::CopyOnCreate);
    Mirror<T> v(block(referenced, n, m), V, ldv, cudalib::CopyBoth);
    RealOf<T> scalePlaceholder{};
    T placeholder{};
    const int ld = std::max(1, n);
    int info = 0;
    fortran::gebak(Tag<T>{}, &job, &side, &n, &ilo, &ihi, hostArray(s, scalePlaceholder), &m,
                   hostArray(v, placeholder), &ld, &info, kLetter, kLetter);
    if (info != 0) throwInfoError(info);
    v.copyBack();
}

#define VEXA_INSTANTIATE_HOST_STEPS(T)                                                                 \
    template void trevc<T>(char, char, int*, int, const T*, int, T*, int, T*, int, int, int*);        \
    template void gebak<T>(char, char, int, int, int, const RealOf<T>*, int, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_HOST_STEPS)
#undef VEXA_INSTANTIATE_HOST_STEPS
template void hseqr<float>(char, char, int, int, int, float*, int, float*, float*, float*, int);
template void hseqr<double>(char, char, int, int, int, double*, int, double*, double*, double*, int);
template void hseqr<Complex<float>>(char, char, int, int, int, Complex<float>*, int, Complex<float>*,
                                    Complex<float>*, int);
template void hseqr<Complex<double>>(char, char, int, int, int, Complex<double>*, int, Complex<double>*,
                                     Complex<double>*, int);

}  // namespace vexa
