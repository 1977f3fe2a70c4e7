// Conversion of device matrices between single and double precision, real and complex,
// in both directions: a whole m x n matrix or one triangle (diagonal included) of an
// n x n matrix. Arguments in LAPACK's order: sizes, source and its leading dimension,
// destination and its leading dimension. Narrowing rounds to nearest. One kernel is
// queued on the default stream.
//
// overflow, when not null, is a device int that the kernel sets to 1 when an element it
// converts has a part beyond the destination's largest finite value (an infinity
// included, NaN not), the test of xLAG2S; it is never cleared here.
#ifndef VEXA_BASIC_PRECISION_H
#define VEXA_BASIC_PRECISION_H

#include "runtime/Types.h"

namespace vexa {

// The element type of the other precision: float <-> double, Complex<float> <->
// Complex<double>.
template <class T>
struct OtherPrecision;
template <> struct OtherPrecision<float> { using type = double; };
template <> struct OtherPrecision<double> { using type = float; };
template <class R>
struct OtherPrecision<Complex<R>> { using type = Complex<typename OtherPrecision<R>::type>; };

}  // namespace vexa

// Raises the argument error of the first failing test: nothing more when m or n is 0;
// m < 0 -1, n < 0 -2, A null -3, lda < max(1, m) -4, B null -5, ldb < max(1, m) -6.
void precisionConvertCheckArgs(int m, int n, const void* A, int lda, const void* B, int ldb);

// Upper-cases *uplo in place, then: nothing more when n is 0; *uplo not in "UL" -1,
// n < 0 -2, A null -3, lda < max(1, n) -4, B null -5, ldb < max(1, n) -6.
void precisionConvertTriangularCheckArgs(char* uplo, int n, const void* A, int lda, const void* B, int ldb);

// B(i, j) = A(i, j) converted, i < m, j < n; nothing when m < 1 or n < 1. Src and Dst
// are an element type and vexa::OtherPrecision of it.
template <class Src, class Dst>
void PrecisionConvert(int m, int n, const Src* A, int lda, Dst* B, int ldb, int* overflow = nullptr);

// The same after precisionConvertCheckArgs.
template <class Src, class Dst>
void PrecisionConvertChecked(int m, int n, const Src* A, int lda, Dst* B, int ldb, int* overflow = nullptr);

// The upper (uplo exactly 'U') or else the lower triangle of the n x n matrix, diagonal
// included; the rest of B keeps its contents. Nothing when n < 1.
template <class Src, class Dst>
void PrecisionConvertTriangular(char uplo, int n, const Src* A, int lda, Dst* B, int ldb, int* overflow = nullptr);

// The same after precisionConvertTriangularCheckArgs, with the letter upper-cased (the
// caller's variable is not changed).
template <class Src, class Dst>
void PrecisionConvertTriangularChecked(char uplo, int n, const Src* A, int lda, Dst* B, int ldb,
                                       int* overflow = nullptr);

#endif
