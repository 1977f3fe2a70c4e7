// Entry points of trtri, triangularInverse and trtrs. A host form checks the caller's
// values, stages the arrays and calls the status frame of the same routine, whose driver
// checks again.
#include "solvers/TriangularEntryPoints.h"

#include "blas/BlasEntry.h"
#include "runtime/EntryFrame.h"
#include "solvers/TriangularInverse.h"
#include "solvers/TriangularSolve.h"

namespace vexa {

namespace {

// Handed on for a caller's array that has no elements where the driver's check refuses a
// null pointer; never read or written.
template <class T>
T* emptyArrayStandIn() {
    // Static storage keeps the address valid after the return; a call for the same T gets the same
    // object, so nothing may be stored through it.
    static T standIn{};
    return &standIn;
}

// The driver takes uplo and diag by value, so the upper-casing in its own check never reaches the
// caller, and lower-case letters are accepted here.
template <class T>
vexaStatus trtriFrame(char uplo, char diag, int n, T* a, int lda) {
    return deviceEntry<T>([&] { trtri<T>(uplo, diag, n, a, lda); });
}

// The parameters are copies: the check upper-cases them in place, and the frame then receives the
// normalised letters.
template <class T>
vexaStatus trtriHostForm(char uplo, char diag, int n, T* a, int lda) {
    return hostEntry<T>([&](Staging& staging) {
        // Runs before staging, so a negative n or an lda below max(1, n) is refused before either
        // is used to describe an array.
        checkTrtri(uplo, diag, n, a, lda);
        // Read and written, because the inverse replaces the input in the same storage.
        const auto dA = staging.operand(n, n, a, lda, ReadWrite);
        // The driver must get the leading dimension of the staged array, dA.ld; the caller's lda
        // describes only the caller's memory.
        return trtriFrame<T>(uplo, diag, n, dA.data, dA.ld);
    });
}

// Kept apart from trtriFrame because this routine has no diag: n, A and lda are arguments 2, 3 and
// 4 here but 3, 4 and 5 in trtri, and the error positions follow the routine called.
template <class T>
vexaStatus triangularInverseFrame(char uplo, int n, T* a, int lda) {
    return deviceEntry<T>([&] { triangularInverse<T>(uplo, n, a, lda); });
}

template <class T>
vexaStatus triangularInverseHostForm(char uplo, int n, T* a, int lda) {
    return hostEntry<T>([&](Staging& staging) {
        // Uses this routine's own check, so a bad n is reported as -2, where checkTrtri would
        // report -3.
        checkTriangularInverse(uplo, n, a, lda);
        const auto dA = staging.operand(n, n, a, lda, ReadWrite);
        return triangularInverseFrame<T>(uplo, n, dA.data, dA.ld);
    });
}

// A and B travel with separate leading dimensions, and the solution replaces B, so B alone is an
// output.
template <class T>
vexaStatus trtrsFrame(char uplo, char trans, char diag, int n, int nrhs, T* a, int lda, T* b, int ldb) {
    return deviceEntry<T>([&] { trtrs<T>(uplo, trans, diag, n, nrhs, a, lda, b, ldb); });
}

// A is only read; an empty B (nrhs = 0) is not a null B for the driver's check.
template <class T>
vexaStatus trtrsHostForm(char uplo, char trans, char diag, int n, int nrhs, T* a, int lda, T* b, int ldb) {
    return hostEntry<T>([&](Staging& staging) {
        // Judges the caller's own pointers and dimensions, before staging puts others in their
        // place.
        checkTrtrs(uplo, trans, diag, n, nrhs, a, lda, b, ldb);
        const auto dA = staging.operand(n, n, a, lda, Read);
        // B is n x nrhs and comes back with the solution. It is not const, unlike dA, because its
        // data pointer may be replaced below.
        auto dB = staging.operand(n, nrhs, b, ldb, ReadWrite);
        // With n = 4 and nrhs = 0, B has no elements, so its staged pointer can be null although
        // the caller's b was not. The substitute is used only in that case; a b that was null to
        // begin with stays null, and the driver sees it as such.
        if (dB.data == nullptr && b != nullptr) dB.data = emptyArrayStandIn<T>();
        return trtrsFrame<T>(uplo, trans, diag, n, nrhs, dA.data, dA.ld, dB.data, dB.ld);
    });
}

}  // namespace

// Defines the three status frames of one precision, with P pasted into the name: S gives
// deviceStrtriImpl. They stand outside the unnamed namespace, so other source files can link to
// them, while the templates they call stay private to this one.
#define VEXA_TRIANGULAR_FRAMES(P, T)                                                                            \
    vexaStatus device##P##trtriImpl(char uplo, char diag, int n, T* a, int lda) {                               \
        return trtriFrame<T>(uplo, diag, n, a, lda);                                                            \
    }                                                                                                           \
    vexaStatus device##P##triangularInverseImpl(char uplo, int n, T* a, int lda) {                              \
        return triangularInverseFrame<T>(uplo, n, a, lda);                                                      \
    }                                                                                                           \
    vexaStatus device##P##trtrsImpl(char uplo, char trans, char diag, int n, int nrhs, T* a, int lda, T* b,     \
                                    int ldb) {                                                                  \
        return trtrsFrame<T>(uplo, trans, diag, n, nrhs, a, lda, b, ldb);                                       \
    }
// These four lines must match the letters and element types declared in the header; a pair missing
// here would leave declared functions without a definition.
VEXA_TRIANGULAR_FRAMES(S, float)
VEXA_TRIANGULAR_FRAMES(D, double)
VEXA_TRIANGULAR_FRAMES(C, Complex<float>)
VEXA_TRIANGULAR_FRAMES(Z, Complex<double>)
#undef VEXA_TRIANGULAR_FRAMES

}  // namespace vexa

// Defines the device and host form of each routine for one precision. The device form passes the
// caller's pointers to the status frame; the host form goes to the template that stages them
// first. T and Public are separate because the complex types differ inside and outside the
// library, and fromPublic converts between them. The functions sit at global scope and take their
// C linkage from the header's declarations, so both signatures must stay identical.
#define VEXA_TRIANGULAR_FORMS(P, T, Public)                                                                         \
    vexaStatus vexaDevice##P##trtri(char uplo, char diag, int n, Public* a, int lda) {                              \
        return vexa::device##P##trtriImpl(uplo, diag, n, vexa::fromPublic(a), lda);                                 \
    }                                                                                                               \
    vexaStatus vexa##P##trtri(char uplo, char diag, int n, Public* a, int lda) {                                    \
        return vexa::trtriHostForm<T>(uplo, diag, n, vexa::fromPublic(a), lda);                                     \
    }                                                                                                               \
    vexaStatus vexaDevice##P##triangularInverse(char uplo, int n, Public* a, int lda) {                             \
        return vexa::device##P##triangularInverseImpl(uplo, n, vexa::fromPublic(a), lda);                           \
    }                                                                                                               \
    vexaStatus vexa##P##triangularInverse(char uplo, int n, Public* a, int lda) {                                   \
        return vexa::triangularInverseHostForm<T>(uplo, n, vexa::fromPublic(a), lda);                               \
    }                                                                                                               \
    vexaStatus vexaDevice##P##trtrs(char uplo, char trans, char diag, int n, int nrhs, Public* a, int lda,          \
                                    Public* b, int ldb) {                                                           \
        return vexa::device##P##trtrsImpl(uplo, trans, diag, n, nrhs, vexa::fromPublic(a), lda,                     \
                                          vexa::fromPublic(b), ldb);                                                \
    }                                                                                                               \
    vexaStatus vexa##P##trtrs(char uplo, char trans, char diag, int n, int nrhs, Public* a, int lda, Public* b,     \
                              int ldb) {                                                                            \
        return vexa::trtrsHostForm<T>(uplo, trans, diag, n, nrhs, vexa::fromPublic(a), lda, vexa::fromPublic(b),    \
                                      ldb);                                                                         \
    }
VEXA_BLAS_PRECISIONS(VEXA_TRIANGULAR_FORMS)
#undef VEXA_TRIANGULAR_FORMS
