// Transposition of column-major device matrices through 16 x 16 shared tiles: out of
// place between two arrays of any shape, and in place for a square matrix, each with or
// without complex conjugation (for the real types `conjugate` changes nothing). Sizes
// and leading dimensions are 64-bit; one kernel is queued on the default stream.
#ifndef VEXA_BASIC_TRANSPOSE_H
#define VEXA_BASIC_TRANSPOSE_H

#include <cstdint>

// dst(j, i) = src(i, j) (conjugated when asked) for i < rows, j < cols: src is
// rows x cols with lds >= rows, dst cols x rows with ldd >= cols. The arrays must not
// overlap. Nothing when rows or cols is 0; sizes whose grid the device cannot hold are
// refused by the runtime and reported by the caller's closing check.
template <class T, bool conjugate>
void Transpose(T* dst, std::uint64_t ldd, const T* src, std::uint64_t lds, std::uint64_t rows, std::uint64_t cols);

// A(0:n, 0:n) = A(0:n, 0:n)^T, or its conjugate transpose (diagonal conjugated too).
// Nothing when n is 0.
template <class T, bool conjugate>
void TransposeInplace(T* A, std::uint64_t lda, std::uint64_t n);

#endif
