// The checks and drivers of the two indefinite solve families.
#include "solvers/IndefiniteSolve.h"

#include "runtime/Exceptions.h"
#include "runtime/Tuning.h"
#include "runtime/Types.h"

namespace vexa {

namespace {

// No uplo letter is offered: the empty set matches none, NUL included.
void refuseEveryUplo(char& uplo) {
    // Since uplo is a reference, the upper-cased letter reaches the caller's variable even when
    // the test below throws: 'l' comes back as 'L'.
    uplo = toUpper(uplo);
    if (!isOneOf(uplo, "")) throwArgumentError(-1);
}

}  // namespace

// The parameters after uplo are unnamed and unread, so a negative n or a null A has no effect on
// the outcome. They keep the signature equal to the function pointer type the host forms take.
void checkSymIndefSolveA(char& uplo, int, int, const void*, int, const int*, const void*, int) {
    refuseEveryUplo(uplo);
}

// A function of its own because the entry-point macros paste the family letter onto the check's
// name.
void checkSymIndefSolveB(char& uplo, int, int, const void*, int, const int*, const void*, int) {
    refuseEveryUplo(uplo);
}

template <class T>
void symIndefSolveA(char uplo, int n, int nrhs, T* A, int lda, int* ipiv, T* B, int ldb) {
    checkSymIndefSolveA(uplo, n, nrhs, A, lda, ipiv, B, ldb);
}

// Uses the symmetric driver's check, so both report the same argument position.
template <class T>
void hermIndefSolveA(char uplo, int n, int nrhs, T* A, int lda, int* ipiv, T* B, int ldb) {
    checkSymIndefSolveA(uplo, n, nrhs, A, lda, ipiv, B, ldb);
}

template <class T>
void symIndefSolveB(char uplo, int n, int nrhs, T* A, int lda, int* ipiv, T* B, int ldb) {
    checkSymIndefSolveB(uplo, n, nrhs, A, lda, ipiv, B, ldb);
}

template <class T>
void hermIndefSolveB(char uplo, int n, int nrhs, T* A, int lda, int* ipiv, T* B, int ldb) {
    checkSymIndefSolveB(uplo, n, nrhs, A, lda, ipiv, B, ldb);
}

// The driver templates are defined in this file, so a type must be instantiated here before other
// files can link against it.
#define VEXA_INSTANTIATE(T)                                                       \
    template void symIndefSolveA<T>(char, int, int, T*, int, int*, T*, int);      \
    template void symIndefSolveB<T>(char, int, int, T*, int, int*, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE)
#undef VEXA_INSTANTIATE
#define VEXA_INSTANTIATE(T)                                                       \
    template void hermIndefSolveA<T>(char, int, int, T*, int, int*, T*, int);     \
    template void hermIndefSolveB<T>(char, int, int, T*, int, int*, T*, int);
VEXA_INSTANTIATE(Complex<float>)
VEXA_INSTANTIATE(Complex<double>)
#undef VEXA_INSTANTIATE

}  // namespace vexa
