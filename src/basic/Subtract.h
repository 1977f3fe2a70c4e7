// In-place subtraction of device matrices over an m x n index space, each operand read
// as stored or transposed: A := op(A) - op(B). For the complex types an operand read
// transposed enters conjugated, so ('N', 'C') gives A := A - B^H.
#ifndef VEXA_BASIC_SUBTRACT_H
#define VEXA_BASIC_SUBTRACT_H

// transA and transB: 'T' or 'C' read the operand transposed (stored n x m), any other
// letter as stored (m x n); letters are compared exactly, so 't' and 'c' mean 'N'.
// Element (i, j) of the index space stores a - b into A's element, a and b being
// A(i, j) or A(j, i) and B(i, j) or B(j, i). A and B must not overlap. Nothing when
// m < 1 or n < 1; nothing is checked and nothing raised.
template <class T>
void SubtractMatrix(char transA, char transB, int m, int n, T* A, int lda, T* B, int ldb);

#endif
