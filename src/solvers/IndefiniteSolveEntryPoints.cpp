// Entry points of the indefinite solve families. A host form runs its family's check on
// a copy of the caller's letter and the caller's values; since the check refuses every
// call, nothing is ever staged, but the staging stands as a solve would need it.
#include "solvers/IndefiniteSolveEntryPoints.h"

#include "blas/BlasEntry.h"
#include "runtime/EntryFrame.h"
#include "solvers/IndefiniteSolve.h"

namespace vexa {

namespace {

// One pointer type covers the symmetric and Hermitian-named drivers of both families, so the
// frames below are written once. The check type needs no element type because it takes the arrays
// as const void*; its char& lets a check hand back the upper-cased letter.
template <class T>
using IndefDriver = void (*)(char, int, int, T*, int, int*, T*, int);
using IndefCheck = void (*)(char&, int, int, const void*, int, const int*, const void*, int);

// The driver runs inside deviceEntry, so an argument error it throws comes back to the caller as a
// status.
template <class T>
vexaStatus indefFrame(IndefDriver<T> driver, char uplo, int n, int nrhs, T* a, int lda, int* ipiv, T* b,
                      int ldb) {
    return deviceEntry<T>([&] { driver(uplo, n, nrhs, a, lda, ipiv, b, ldb); });
}

// Takes the check apart from the driver because the check has to see the caller's own pointers and
// leading dimensions, before staging could replace them.
template <class T>
vexaStatus indefHostForm(IndefCheck check, IndefDriver<T> driver, char uplo, int n, int nrhs, T* a, int lda,
                         int* ipiv, T* b, int ldb) {
    return hostEntry<T>([&](Staging& staging) {
        // The check writes through its first parameter, so it gets a local variable and uplo
        // itself stays as passed.
        char letter = uplo;
        check(letter, n, nrhs, a, lda, ipiv, b, ldb);
        const auto dA = staging.operand(n, n, a, lda, ReadWrite);
        const auto dB = staging.operand(n, nrhs, b, ldb, ReadWrite);
        int* const dPiv = staging.vector(n, ipiv, Write);
        return indefFrame<T>(driver, letter, n, nrhs, dA.data, dA.ld, dPiv, dB.data, dB.ld);
    });
}

}  // namespace

// The routine name serves twice: pasted into the function name and as the template handed to the
// frame. S, float and symIndefSolveA give deviceSsymIndefSolveAImpl, which passes
// symIndefSolveA<float>.
#define VEXA_INDEF_FRAME(P, T, routine)                                                                          \
    vexaStatus device##P##routine##Impl(char uplo, int n, int nrhs, T* a, int lda, int* ipiv, T* b, int ldb) { \
        return indefFrame<T>(routine<T>, uplo, n, nrhs, a, lda, ipiv, b, ldb);                                  \
    }
// C and Z occur twice without a clash because the routine name differs: deviceCsymIndefSolveAImpl
// and deviceChermIndefSolveAImpl. The Hermitian-named rows stop at the complex types, the only
// ones their drivers are instantiated for.
#define VEXA_INDEF_FRAMES(family)                                        \
    VEXA_INDEF_FRAME(S, float, symIndefSolve##family)                    \
    VEXA_INDEF_FRAME(D, double, symIndefSolve##family)                   \
    VEXA_INDEF_FRAME(C, Complex<float>, symIndefSolve##family)           \
    VEXA_INDEF_FRAME(Z, Complex<double>, symIndefSolve##family)          \
    VEXA_INDEF_FRAME(C, Complex<float>, hermIndefSolve##family)          \
    VEXA_INDEF_FRAME(Z, Complex<double>, hermIndefSolve##family)
VEXA_INDEF_FRAMES(A)
VEXA_INDEF_FRAMES(B)
#undef VEXA_INDEF_FRAMES
#undef VEXA_INDEF_FRAME

}  // namespace vexa

// These definitions get their C linkage from the extern "C" declarations in the header, so the
// parameter lists in both places must agree. The macro adds vexa:: to routine and check itself, so
// both must be given unqualified. S with symIndefSolveA defines vexaDeviceSsymIndefSolveA and
// vexaSsymIndefSolveA.
#define VEXA_INDEF_FORMS(P, T, Public, routine, check)                                                            \
    vexaStatus vexaDevice##P##routine(char uplo, int n, int nrhs, Public* a, int lda, int* ipiv, Public* b,      \
                                      int ldb) {                                                                  \
        return vexa::device##P##routine##Impl(uplo, n, nrhs, vexa::fromPublic(a), lda, ipiv, vexa::fromPublic(b), \
                                              ldb);                                                               \
    }                                                                                                             \
    vexaStatus vexa##P##routine(char uplo, int n, int nrhs, Public* a, int lda, int* ipiv, Public* b, int ldb) {  \
        return vexa::indefHostForm<T>(vexa::check, vexa::routine<T>, uplo, n, nrhs, vexa::fromPublic(a), lda,     \
                                      ipiv, vexa::fromPublic(b), ldb);                                            \
    }
// Expanded outside the namespace, hence the vexa:: on the complex types. The Hermitian-named rows
// name the symmetric check, as their drivers do.
#define VEXA_INDEF_FAMILY_FORMS(family)                                                                           \
    VEXA_INDEF_FORMS(S, float, float, symIndefSolve##family, checkSymIndefSolve##family)                         \
    VEXA_INDEF_FORMS(D, double, double, symIndefSolve##family, checkSymIndefSolve##family)                       \
    VEXA_INDEF_FORMS(C, vexa::Complex<float>, vexaFloatComplex, symIndefSolve##family, checkSymIndefSolve##family) \
    VEXA_INDEF_FORMS(Z, vexa::Complex<double>, vexaDoubleComplex, symIndefSolve##family,                         \
                     checkSymIndefSolve##family)                                                                  \
    VEXA_INDEF_FORMS(C, vexa::Complex<float>, vexaFloatComplex, hermIndefSolve##family,                          \
                     checkSymIndefSolve##family)                                                                  \
    VEXA_INDEF_FORMS(Z, vexa::Complex<double>, vexaDoubleComplex, hermIndefSolve##family,                        \
                     checkSymIndefSolve##family)
// Six rows of two forms make twelve functions for each family.
VEXA_INDEF_FAMILY_FORMS(A)
VEXA_INDEF_FAMILY_FORMS(B)
#undef VEXA_INDEF_FAMILY_FORMS
#undef VEXA_INDEF_FORMS
