// The Fortran BLAS routines this test program defines itself, as a program linked with a
// BLAS of its own, or a layer that routes the Fortran BLAS to a GPU library, does. Every
// one counts its calls and computes nothing; sgemm_ can instead pass its product on to
// vexaSgemm, as such a layer would.
#ifndef TESTS_INTERPOSED_PROGRAMBLAS_H
#define TESTS_INTERPOSED_PROGRAMBLAS_H

#include <cstddef>
#include <string>

extern "C" void sgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k,
                       const float* alpha, const float* a, const int* lda, const float* b, const int* ldb,
                       const float* beta, float* c, const int* ldc, std::size_t, std::size_t);

namespace programblas {

// The routines called since the last reset, with their counts ("sgemm_ x3, dgemv_ x1"),
// empty when none was.
std::string calledRoutines();
long calls(const std::string& routine);
void resetCalls();

// While on, sgemm_ computes its product with vexaSgemm (host form).
void forwardSgemmToLibrary(bool on);

// True when the process's global scope resolves `routine` to this program's definition.
bool definedByProgram(const char* routine);

}  // namespace programblas

#endif
