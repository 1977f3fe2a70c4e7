// geqrs and ggrqf in device and host form, all four precisions; none exported.
#include "blas/BlasEntry.h"
#include "qr/FamilyEntryPoints.h"
#include "qr/Geqrs.h"
#include "qr/Ggrqf.h"
#include "runtime/EntryFrame.h"

#include <algorithm>

namespace vexa {

namespace {

// Used twice: by the device status frames with the caller's own device pointers, and by hostGeqrs
// with the staged copies.
template <class T>
vexaStatus deviceGeqrs(int m, int n, int nrhs, T* a, int lda, T* tau, T* b, int ldb) {
    // The lambda returns nothing, so the status comes from deviceEntry and not from the driver.
    // Capturing by reference suffices because the arguments outlive this call.
    return deviceEntry<T>([&] { geqrs<T>(m, n, nrhs, a, lda, tau, b, ldb); });
}

// A and tau only read (never copied back); B read and written. With nrhs = 0 the check
// accepts a null tau, which is then not staged.
template <class T>
vexaStatus hostGeqrs(int m, int n, int nrhs, T* a, int lda, T* tau, T* b, int ldb) {
    return hostEntry<T>([&](Staging& staging) {
        // Runs on the host pointers and the caller's leading dimensions before anything is staged,
        // so the sizes used below have already passed the check.
        geqrsCheckArgs(m, n, nrhs, a, lda, tau, b, ldb);
        const auto dA = staging.operand(m, n, a, lda, Read);
        // tau is staged as an n by 1 matrix. The leading dimension is kept at 1 or more: n = 3
        // gives 3, and n = 0 gives 1 where n itself would give 0.
        T* const dTau = staging.operand(n, 1, tau, std::max(1, n), Read).data;
        const auto dB = staging.operand(m, nrhs, b, ldb, ReadWrite);
        // The staged copies have their own leading dimensions, so dA.ld and dB.ld must be passed
        // here; lda and ldb describe only the host arrays.
        return deviceGeqrs<T>(m, n, nrhs, dA.data, dA.ld, dTau, dB.data, dB.ld);
    });
}

template <class T>
vexaStatus deviceGgrqf(int m, int p, int n, T* a, int lda, T* taua, T* b, int ldb, T* taub) {
    return deviceEntry<T>([&] { ggrqf<T>(m, p, n, a, lda, taua, b, ldb, taub); });
}

// A and B read and written, taua and taub only written; all copied back whatever the
// status, taub first.
template <class T>
vexaStatus hostGgrqf(int m, int p, int n, T* a, int lda, T* taua, T* b, int ldb, T* taub) {
    return hostEntry<T>([&](Staging& staging) {
        ggrqfCheckArgs(m, p, n, a, lda, taua, b, ldb, taub);
        // A is m by n and B is p by n: the two share their column count, not their row count.
        const auto dA = staging.operand(m, n, a, lda, ReadWrite);
        // One scalar factor per reflector: m = 2, n = 5 gives 2 entries here, and p = 7 gives
        // min(7, 5) = 5 for taub.
        T* const dTaua = staging.vector(std::min(m, n), taua, Write);
        const auto dB = staging.operand(p, n, b, ldb, ReadWrite);
        T* const dTaub = staging.vector(std::min(p, n), taub, Write);
        return deviceGgrqf<T>(m, p, n, dA.data, dA.ld, dTaua, dB.data, dB.ld, dTaub);
    });
}

}  // namespace

// Public is unused here. It is accepted because VEXA_BLAS_PRECISIONS passes the same three
// arguments to whichever macro it is given, this one and VEXA_SOLVE_FORMS alike.
#define VEXA_SOLVE_STATUS_FRAMES(P, T, Public)                                                             \
    vexaStatus device##P##geqrsImpl(int m, int n, int nrhs, T* a, int lda, T* tau, T* b, int ldb) {        \
        return deviceGeqrs<T>(m, n, nrhs, a, lda, tau, b, ldb);                                            \
    }                                                                                                      \
    vexaStatus device##P##ggrqfImpl(int m, int p, int n, T* a, int lda, T* taua, T* b, int ldb, T* taub) { \
        return deviceGgrqf<T>(m, p, n, a, lda, taua, b, ldb, taub);                                        \
    }
VEXA_BLAS_PRECISIONS(VEXA_SOLVE_STATUS_FRAMES)
#undef VEXA_SOLVE_STATUS_FRAMES

}  // namespace vexa

// hostGeqrs and hostGgrqf sit in an unnamed namespace inside vexa. They can be named as vexa::
// members from here only because this is the same translation unit, so these forms cannot be moved
// to another source file on their own.
#define VEXA_SOLVE_FORMS(P, T, Public)                                                                                 \
    vexaStatus vexaDevice##P##geqrs(int m, int n, int nrhs, Public* a, int lda, Public* tau, Public* b, int ldb) {     \
        return vexa::device##P##geqrsImpl(m, n, nrhs, vexa::fromPublic(a), lda, vexa::fromPublic(tau),                 \
                                          vexa::fromPublic(b), ldb);                                                   \
    }                                                                                                                  \
    vexaStatus vexa##P##geqrs(int m, int n, int nrhs, Public* a, int lda, Public* tau, Public* b, int ldb) {           \
        return vexa::hostGeqrs<T>(m, n, nrhs, vexa::fromPublic(a), lda, vexa::fromPublic(tau), vexa::fromPublic(b),    \
                                  ldb);                                                                                \
    }                                                                                                                  \
    vexaStatus vexaDevice##P##ggrqf(int m, int p, int n, Public* a, int lda, Public* taua, Public* b, int ldb,         \
                                    Public* taub) {                                                                    \
        return vexa::device##P##ggrqfImpl(m, p, n, vexa::fromPublic(a), lda, vexa::fromPublic(taua),                   \
                                          vexa::fromPublic(b), ldb, vexa::fromPublic(taub));                           \
    }                                                                                                                  \
    vexaStatus vexa##P##ggrqf(int m, int p, int n, Public* a, int lda, Public* taua, Public* b, int ldb,               \
                              Public* taub) {                                                                          \
        return vexa::hostGgrqf<T>(m, p, n, vexa::fromPublic(a), lda, vexa::fromPublic(taua), vexa::fromPublic(b), ldb, \
                                  vexa::fromPublic(taub));                                                             \
    }
VEXA_BLAS_PRECISIONS(VEXA_SOLVE_FORMS)
#undef VEXA_SOLVE_FORMS
