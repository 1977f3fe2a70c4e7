// The inner loops of the own matrix-vector kernels: sums over contiguous runs of C
// columns of A at once, each kept in L partial sums ("lanes") side by side. Lane l of a
// column takes the elements l, l + L, l + 2L, ... of its run, as L device threads of
// that column would, so each step is C L independent multiply-adds that the compiler
// turns into vector instructions, and every element of the shared vector that is read
// (or written) serves all C columns. The lanes are added up pairwise at the end.
#ifndef VEXA_BLAS_LANESUMS_H
#define VEXA_BLAS_LANESUMS_H

#include "runtime/Types.h"

#include <cstdint>

namespace vexa {
namespace lanes {

// Lanes per column: two 16-byte vectors of elements.
template <class T>
inline constexpr int kLanes = sizeof(T) >= 16 ? 2 : 32 / int(sizeof(T));

template <bool conjugate, class T>
inline T op(const T& a) {
    if constexpr (conjugate)
        return conj(a);
    else
        return a;
}

// The total of the L lanes, added pairwise.
template <int L, class T>
inline T total(T* lane) {
    for (int width = L / 2; width > 0; width /= 2)
        for (int l = 0; l < width; ++l) lane[l] += lane[l + width];
    return lane[0];
}

// out[c] = sum over r in [0, len) of op(a[c][r]) v[r inc] for the C columns a[c], with
// op the conjugate when `conjugate`.
template <int C, bool conjugate, class T>
void dots(const T* const* a, const T* __restrict__ v, std::int64_t inc, std::int64_t len, T* out) {
    constexpr int L = kLanes<T>;
    T lane[C][L]{};
    const T* __restrict__ col[C];
    for (int c = 0; c < C; ++c) col[c] = a[c];
    std::int64_t r = 0;
    if (inc == 1) {
        for (; r + L <= len; r += L)
            for (int c = 0; c < C; ++c)
                for (int l = 0; l < L; ++l) lane[c][l] += op<conjugate>(col[c][r + l]) * v[r + l];
    } else {
        for (; r + L <= len; r += L)
            for (int c = 0; c < C; ++c)
                for (int l = 0; l < L; ++l) lane[c][l] += op<conjugate>(col[c][r + l]) * v[(r + l) * inc];
    }
    const int tail = int(len - r);  // fewer than L
    for (int c = 0; c < C; ++c) {
        for (int l = 0; l < L; ++l)
            if (l < tail) lane[c][l] += op<conjugate>(col[c][r + l]) * v[(r + l) * inc];
        out[c] = total<L>(lane[c]);
    }
}

// The same sums for complex columns, in real arithmetic: the runs are read as their
// interleaved real and imaginary parts, v as the pairs (re, im) of the vector and
// vSwapped as the pairs (im, re), both contiguous. Lanes of even index then gather
// re(a) re(v) and re(a) im(v), those of odd index im(a) im(v) and im(a) re(v), which
// give the real and imaginary parts of the sums without any shuffling of A.
template <int C, bool conjugate, class R>
void complexDots(const Complex<R>* const* a, const R* __restrict__ v, const R* __restrict__ vSwapped,
                 std::int64_t len, Complex<R>* out) {
    constexpr int L = 32 / int(sizeof(R));
    R same[C][L]{}, crossed[C][L]{};
    const R* __restrict__ col[C];
    for (int c = 0; c < C; ++c) col[c] = &a[c]->x;
    const std::int64_t count = 2 * len;
    std::int64_t r = 0;
    for (; r + L <= count; r += L)
        for (int c = 0; c < C; ++c)
            for (int l = 0; l < L; ++l) {
                same[c][l] += col[c][r + l] * v[r + l];
                crossed[c][l] += col[c][r + l] * vSwapped[r + l];
            }
    const int tail = int(count - r);  // fewer than L, and even
    for (int c = 0; c < C; ++c) {
        for (int l = 0; l < L; ++l)
            if (l < tail) {
                same[c][l] += col[c][r + l] * v[r + l];
                crossed[c][l] += col[c][r + l] * vSwapped[r + l];
            }
        R reRe = 0, imIm = 0, reIm = 0, imRe = 0;
        for (int l = 0; l < L; l += 2) {
            reRe += same[c][l];
            imIm += same[c][l + 1];
            reIm += crossed[c][l];
            imRe += crossed[c][l + 1];
        }
        // op(a) v with op(a) = a or conj(a)
        out[c] = conjugate ? Complex<R>(reRe + imIm, reIm - imRe) : Complex<R>(reRe - imIm, reIm + imRe);
    }
}

// One pass over the runs a[c][0, len) of C columns of a symmetric (Hermitian) matrix that
// serves both triangles: w[r] += sum_c a[c][r] s[c] for every r, and out[c] = sum over
// r of conj(a[c][r]) v[r].
template <int C, class T>
void dotsAxpy(const T* const* a, const T* __restrict__ v, const T* s, T* __restrict__ w, std::int64_t len,
              T* out) {
    constexpr int L = kLanes<T>;
    T lane[C][L]{};
    const T* __restrict__ col[C];
    T scale[C];
    for (int c = 0; c < C; ++c) {
        col[c] = a[c];
        scale[c] = s[c];
    }
    std::int64_t r = 0;
    for (; r + L <= len; r += L)
        for (int l = 0; l < L; ++l) {
            T sum = w[r + l];
            for (int c = 0; c < C; ++c) {
                const T e = col[c][r + l];
                sum += e * scale[c];
                lane[c][l] += conj(e) * v[r + l];
            }
            w[r + l] = sum;
        }
    const int tail = int(len - r);  // fewer than L
    for (int l = 0; l < L; ++l)
        if (l < tail)
            for (int c = 0; c < C; ++c) {
                const T e = col[c][r + l];
                w[r + l] += e * scale[c];
                lane[c][l] += conj(e) * v[r + l];
            }
    for (int c = 0; c < C; ++c) out[c] = total<L>(lane[c]);
}

}  // namespace lanes
}  // namespace vexa

#endif
