// The device and host forms shared by the routines of the QR family that have the same
// arguments: the factorisations (m, n, A, lda, tau), the generation of Q (m, n, k, A,
// lda, tau) and the application of Q (side, trans, m, n, k, A, lda, tau, C, ldc), each
// over its argument check and its driver.
#ifndef VEXA_QR_FAMILYENTRY_H
#define VEXA_QR_FAMILYENTRY_H

#include "runtime/EntryFrame.h"

#include <algorithm>

namespace vexa {
namespace qr {

template <class T>
using FactorDriver = void (*)(int, int, T*, int, T*);
using FactorCheck = void (*)(int, int, const void*, int, const void*);
template <class T>
using GenerationDriver = void (*)(int, int, int, T*, int, T*);
using GenerationCheck = void (*)(int, int, int, const void*, int, const void*);
template <class T>
using ApplicationDriver = void (*)(char, char, int, int, int, const T*, int, const T*, T*, int);
using ApplicationCheck = void (*)(char&, char&, int, int, int, const void*, int, const void*, const void*, int);

template <class T, FactorDriver<T> driver>
vexaStatus deviceFactor(int m, int n, T* a, int lda, T* tau) {
    return deviceEntry<T>([&] { driver(m, n, a, lda, tau); });
}

// A read and written, tau only written; both copied back whatever the status.
template <class T, FactorCheck check, FactorDriver<T> driver>
vexaStatus hostFactor(int m, int n, T* a, int lda, T* tau) {
    return hostEntry<T>([&](Staging& staging) {
        check(m, n, a, lda, tau);
        const auto dA = staging.operand(m, n, a, lda, ReadWrite);
        T* const dTau = staging.vector(std::min(m, n), tau, Write);
        return deviceFactor<T, driver>(m, n, dA.data, dA.ld, dTau);
    });
}

template <class T, GenerationDriver<T> driver>
vexaStatus deviceGeneration(int m, int n, int k, T* a, int lda, T* tau) {
    return deviceEntry<T>([&] { driver(m, n, k, a, lda, tau); });
}

// A read and written; tau only read (never copied back). With k = 0 tau has no device
// copy, and a placeholder that is never read stands for it.
template <class T, GenerationCheck check, GenerationDriver<T> driver>
vexaStatus hostGeneration(int m, int n, int k, T* a, int lda, T* tau) {
    return hostEntry<T>([&](Staging& staging) {
        check(m, n, k, a, lda, tau);
        const auto dA = staging.operand(m, n, a, lda, ReadWrite);
        T* const dTau = nonNullStaging(staging.vector(k, tau, Read));
        return deviceGeneration<T, driver>(m, n, k, dA.data, dA.ld, dTau);
    });
}

template <class T, ApplicationDriver<T> driver>
vexaStatus deviceApplication(char side, char trans, int m, int n, int k, T* a, int lda, T* tau, T* c, int ldc) {
    return deviceEntry<T>([&] { driver(side, trans, m, n, k, a, lda, tau, c, ldc); });
}

// A (k x nq for reflectors in rows, nq x k in columns) and tau only read; C read and
// written, copied back whatever the status. A call with nothing to apply stages nothing
// and returns at once.
template <class T, ApplicationCheck check, ApplicationDriver<T> driver, bool rowwise>
vexaStatus hostApplication(char side, char trans, int m, int n, int k, T* a, int lda, T* tau, T* c, int ldc) {
    return hostEntry<T>([&](Staging& staging) {
        check(side, trans, m, n, k, a, lda, tau, c, ldc);
        if (m == 0 || n == 0 || k == 0) return vexaNoError;
        const int nq = side == 'L' ? m : n;
        const auto dA = staging.operand(rowwise ? k : nq, rowwise ? nq : k, a, lda, Read);
        T* const dTau = staging.vector(k, tau, Read);
        const auto dC = staging.operand(m, n, c, ldc, ReadWrite);
        return deviceApplication<T, driver>(side, trans, m, n, k, dA.data, dA.ld, dTau, dC.data, dC.ld);
    });
}

}  // namespace qr
}  // namespace vexa

#endif
