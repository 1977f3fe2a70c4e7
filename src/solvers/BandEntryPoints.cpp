// Entry points of gbtrf, gbtrs and pbtrf (S, D, C, Z) in device and host form.
#include "solvers/BandEntryPoints.h"

#include "runtime/EntryFrame.h"
#include "runtime/Management.h"
#include "solvers/Gbtrf.h"
#include "solvers/Gbtrs.h"
#include "solvers/Pbtrf.h"

#include <algorithm>

namespace vexa {

namespace {

template <class T>
vexaStatus deviceGbtrf(int m, int n, int kl, int ku, T* ab, int ldab, int* ipiv) {
    // No argument check at this level: the driver makes its own, inside the callable, so that a
    // failure there is raised within deviceEntry. The lambda captures by reference and is valid
    // only while this call lasts.
    return deviceEntry<T>([&] { gbtrf<T>(m, n, kl, ku, ab, ldab, ipiv); });
}

template <class T>
vexaStatus deviceGbtrs(char trans, int n, int kl, int ku, int nrhs, T* ab, int ldab, int* ipiv, T* b, int ldb) {
    return deviceEntry<T>([&] { gbtrs<T>(trans, n, kl, ku, nrhs, ab, ldab, ipiv, b, ldb); });
}

template <class T>
vexaStatus devicePbtrf(char uplo, int n, int kd, T* ab, int ldab) {
    return deviceEntry<T>([&] { pbtrf<T>(uplo, n, kd, ab, ldab); });
}

// The band rows that travel: 2 kl + ku + 1 (factors with room for the fill-in).
int bandRows(int kl, int ku) { return 2 * kl + ku + 1; }

// Host forms: the check on the caller's values, then only the band rows are staged; the
// device leading dimensions are at least what the driver's repeated check asks for.
template <class T, vexaStatus (*frame)(int, int, int, int, T*, int, int*)>
vexaStatus hostGbtrf(int m, int n, int kl, int ku, T* ab, int ldab, int* ipiv) {
    // The frame is a template argument, which ties each host form to the device frame of its own
    // precision. Its status is returned from the lambda as a value, while the check above it
    // reports by its own means.
    return hostEntry<T>([&](Staging& staging) {
        // Must come before the staging: the sizes below are computed from these arguments, and
        // ldab here is the caller's, whereas the frame sees only the device's leading dimension.
        gbtrfCheckArgs(m, n, kl, ku, ab, ldab, ipiv);
        // nothing travels for an empty matrix, whose arrays may be null
        const int h = bandRows(kl, ku), cols = m > 0 ? n : 0;
        // With kl = 2 and ku = 1, h is 6, so six rows of each column are staged even if ldab is
        // larger. ReadWrite because the factors replace the matrix in place.
        const auto dAB = staging.matrix(h, cols, ab, ldab, ReadWrite);
        // One pivot per elimination step, hence min(m, n), which is 0 for an empty matrix. Write,
        // because the pivots are purely a result.
        int* dPiv = staging.vector(std::min(m, n), ipiv, Write);
        // The original m and n are passed on, not cols, so the driver still checks the leading
        // dimension against the full band height. For m = 0, n = 5, kl = 2, ku = 1 no column is
        // staged, yet the value passed is at least 6.
        return frame(m, n, kl, ku, dAB.data, std::max(dAB.ld, h), dPiv);
    });
}

template <class T, vexaStatus (*frame)(char, int, int, int, int, T*, int, int*, T*, int)>
vexaStatus hostGbtrs(char trans, int n, int kl, int ku, int nrhs, T* ab, int ldab, int* ipiv, T* b, int ldb) {
    return hostEntry<T>([&](Staging& staging) {
        gbtrsCheckArgs(trans, n, kl, ku, nrhs, ab, ldab, ipiv, b, ldb);
        // nothing travels when there is nothing to solve: the arrays may be null
        const int h = bandRows(kl, ku), order = nrhs > 0 ? n : 0;
        // The factors and pivots are inputs of the solve and are staged as Read; only b, which
        // receives the solution, is ReadWrite. The band height must match the one used in
        // hostGbtrf, since the fill-in rows belong to the factors.
        const auto dAB = staging.matrix(h, order, ab, ldab, Read);
        int* dPiv = staging.vector(order, ipiv, Read);
        const auto dB = staging.matrix(order, nrhs, b, ldb, ReadWrite);
        // n is passed on unchanged even when order is 0, so both leading dimensions are raised to
        // fit it. With n = 100 and nrhs = 0 nothing is staged, but the one for b is still at least
        // 100.
        return frame(trans, n, kl, ku, nrhs, dAB.data, std::max(dAB.ld, h), dPiv, dB.data, std::max(dB.ld, n));
    });
}

template <class T, vexaStatus (*frame)(char, int, int, T*, int)>
vexaStatus hostPbtrf(char uplo, int n, int kd, T* ab, int ldab) {
    return hostEntry<T>([&](Staging& staging) {
        pbtrfCheckArgs(uplo, n, kd, ab, ldab);
        // The diagonal and kd off-diagonals: kd = 3 gives 4 rows. Cholesky needs no pivoting, so
        // there are no extra fill-in rows and no pivot vector. An n of 0 already makes the staged
        // matrix empty.
        const auto dAB = staging.matrix(kd + 1, n, ab, ldab, ReadWrite);
        return frame(uplo, n, kd, dAB.data, std::max(dAB.ld, kd + 1));
    });
}

}  // namespace

// Stays outside the unnamed namespace because the header declares these functions and the host
// forms below take them as template arguments. Public is a parameter because VEXA_BAND_PRECISIONS
// passes three arguments to whatever macro it is given.
#define VEXA_BAND_FRAMES(P, T, Public)                                                                        \
    vexaStatus device##P##gbtrfImpl(int m, int n, int kl, int ku, T* ab, int ldab, int* ipiv) {              \
        return deviceGbtrf<T>(m, n, kl, ku, ab, ldab, ipiv);                                                 \
    }                                                                                                        \
    vexaStatus device##P##gbtrsImpl(char trans, int n, int kl, int ku, int nrhs, T* ab, int ldab, int* ipiv, \
                                    T* b, int ldb) {                                                         \
        return deviceGbtrs<T>(trans, n, kl, ku, nrhs, ab, ldab, ipiv, b, ldb);                               \
    }                                                                                                        \
    vexaStatus device##P##pbtrfImpl(char uplo, int n, int kd, T* ab, int ldab) {                             \
        return devicePbtrf<T>(uplo, n, kd, ab, ldab);                                                        \
    }
// Gives twelve functions, from deviceSgbtrfImpl to deviceZpbtrfImpl. The signatures must match
// those the header generates from its own macro of the same name, or they become separate
// overloads.
VEXA_BAND_PRECISIONS(VEXA_BAND_FRAMES)
#undef VEXA_BAND_FRAMES

}  // namespace vexa

// These definitions carry no extern "C" of their own; they take C linkage from the earlier
// declarations in the header, so the include must stay. castDevicePointer turns the public element
// type into T, for host arrays as well as device pointers, and the staging then works on T.
#define VEXA_BAND_FORMS(P, T, Public)                                                                             \
    vexaStatus vexaDevice##P##gbtrf(int m, int n, int kl, int ku, Public* ab, int ldab, int* ipiv) {             \
        return vexa::device##P##gbtrfImpl(m, n, kl, ku, vexa::castDevicePointer<T>(ab), ldab, ipiv);             \
    }                                                                                                            \
    vexaStatus vexa##P##gbtrf(int m, int n, int kl, int ku, Public* ab, int ldab, int* ipiv) {                   \
        return vexa::hostGbtrf<T, vexa::device##P##gbtrfImpl>(m, n, kl, ku, vexa::castDevicePointer<T>(ab), ldab, \
                                                              ipiv);                                             \
    }                                                                                                            \
    vexaStatus vexaDevice##P##gbtrs(char trans, int n, int kl, int ku, int nrhs, Public* ab, int ldab, int* ipiv, \
                                    Public* b, int ldb) {                                                        \
        return vexa::device##P##gbtrsImpl(trans, n, kl, ku, nrhs, vexa::castDevicePointer<T>(ab), ldab, ipiv,    \
                                          vexa::castDevicePointer<T>(b), ldb);                                   \
    }                                                                                                            \
    vexaStatus vexa##P##gbtrs(char trans, int n, int kl, int ku, int nrhs, Public* ab, int ldab, int* ipiv,      \
                              Public* b, int ldb) {                                                              \
        return vexa::hostGbtrs<T, vexa::device##P##gbtrsImpl>(trans, n, kl, ku, nrhs,                            \
                                                              vexa::castDevicePointer<T>(ab), ldab, ipiv,        \
                                                              vexa::castDevicePointer<T>(b), ldb);               \
    }                                                                                                            \
    vexaStatus vexaDevice##P##pbtrf(char uplo, int n, int kd, Public* ab, int ldab) {                            \
        return vexa::device##P##pbtrfImpl(uplo, n, kd, vexa::castDevicePointer<T>(ab), ldab);                    \
    }                                                                                                            \
    vexaStatus vexa##P##pbtrf(char uplo, int n, int kd, Public* ab, int ldab) {                                  \
        return vexa::hostPbtrf<T, vexa::device##P##pbtrfImpl>(uplo, n, kd, vexa::castDevicePointer<T>(ab), ldab); \
    }
// Six functions per precision, 24 in all: vexaDeviceSgbtrf calls the S frame directly, while
// vexaSgbtrf reaches the same frame through hostGbtrf.
VEXA_BAND_PRECISIONS(VEXA_BAND_FORMS)
#undef VEXA_BAND_FORMS
