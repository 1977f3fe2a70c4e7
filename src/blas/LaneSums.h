// The inner loops of the own matrix-vector kernels: sums over contiguous runs of C
// columns of A at once. Each column keeps its partial sums in one or two 32-byte vector
// registers ("lanes", as the device threads of that column would), so that every element
// of the shared vector that is read (or written) serves all C columns and nothing is
// spilled to memory. The lanes are added up at the end, the rows past the last whole
// vector one by one.
// The loops are compiled for several instruction sets (HotLoop.h).
#ifndef VEXA_BLAS_LANESUMS_H
#define VEXA_BLAS_LANESUMS_H

#include "runtime/HotLoop.h"
#include "runtime/Types.h"

#include <cstdint>

namespace vexa {
namespace lanes {

// A 32-byte vector of the real type R.
template <class R>
struct VectorOf;
template <>
struct VectorOf<float> {
    typedef float type __attribute__((vector_size(32)));
};
template <>
struct VectorOf<double> {
    typedef double type __attribute__((vector_size(32)));
};
template <class R>
using Vector = typename VectorOf<R>::type;
template <class R>
inline constexpr int kWidth = 32 / int(sizeof(R));

// Vectors pass by reference: returned by value they would change the baseline ABI.
template <class R>
inline void load(Vector<R>& v, const R* p) {
    __builtin_memcpy(&v, p, sizeof v);
}
template <class R>
inline void store(R* p, const Vector<R>& v) {
    __builtin_memcpy(p, &v, sizeof v);
}
// The sum of the lanes, added pairwise.
template <class R>
inline R total(const Vector<R>& v) {
    R lane[kWidth<R>];
    __builtin_memcpy(lane, &v, sizeof v);
    for (int width = kWidth<R> / 2; width > 0; width /= 2)
        for (int l = 0; l < width; ++l) lane[l] += lane[l + width];
    return lane[0];
}

// out[c] = the sum of the lanes of acc[c] for c < C. With C a multiple of the width the
// vectors are added in pairs of neighbouring lanes level by level, so that one vector
// ends up with all the sums in order; otherwise one vector at a time.
template <int C, class R>
inline void totals(const Vector<R>* acc, R* out) {
    constexpr int W = kWidth<R>;
    if constexpr (C % W == 0 && W == 8) {
        typedef int Mask __attribute__((vector_size(32)));
        const Mask evens{0, 2, 4, 6, 8, 10, 12, 14}, odds{1, 3, 5, 7, 9, 11, 13, 15};
        for (int g = 0; g < C; g += W) {
            Vector<R> level1[4], level2[2], all;
            for (int k = 0; k < 4; ++k)
                level1[k] = __builtin_shuffle(acc[g + 2 * k], acc[g + 2 * k + 1], evens) +
                            __builtin_shuffle(acc[g + 2 * k], acc[g + 2 * k + 1], odds);
            for (int k = 0; k < 2; ++k)
                level2[k] = __builtin_shuffle(level1[2 * k], level1[2 * k + 1], evens) +
                            __builtin_shuffle(level1[2 * k], level1[2 * k + 1], odds);
            all = __builtin_shuffle(level2[0], level2[1], evens) + __builtin_shuffle(level2[0], level2[1], odds);
            store(out + g, all);
        }
    } else if constexpr (C % W == 0 && W == 4) {
        typedef long long Mask __attribute__((vector_size(32)));
        const Mask evens{0, 2, 4, 6}, odds{1, 3, 5, 7};
        for (int g = 0; g < C; g += W) {
            Vector<R> level1[2], all;
            for (int k = 0; k < 2; ++k)
                level1[k] = __builtin_shuffle(acc[g + 2 * k], acc[g + 2 * k + 1], evens) +
                            __builtin_shuffle(acc[g + 2 * k], acc[g + 2 * k + 1], odds);
            all = __builtin_shuffle(level1[0], level1[1], evens) + __builtin_shuffle(level1[0], level1[1], odds);
            store(out + g, all);
        }
    } else {
        for (int c = 0; c < C; ++c) out[c] = total<R>(acc[c]);
    }
}

// out[c] = sum over r in [0, len) of a[c][r] v[r] for the C real columns a[c].
template <int C, class R>
VEXA_HOT_LOOP void dots(const R* const* a, const R* __restrict__ v, std::int64_t len, R* out) {
    constexpr int W = kWidth<R>;
    Vector<R> even[C]{}, odd[C]{};  // two vectors per column: independent chains
    const R* __restrict__ col[C];
    for (int c = 0; c < C; ++c) col[c] = a[c];
    std::int64_t r = 0;
    for (; r + 2 * W <= len; r += 2 * W) {
        Vector<R> v0, v1, e0, e1;
        load(v0, v + r);
        load(v1, v + r + W);
        for (int c = 0; c < C; ++c) {
            load(e0, col[c] + r);
            load(e1, col[c] + r + W);
            even[c] += e0 * v0;
            odd[c] += e1 * v1;
        }
    }
    if (r + W <= len) {
        Vector<R> v0, e0;
        load(v0, v + r);
        for (int c = 0; c < C; ++c) {
            load(e0, col[c] + r);
            even[c] += e0 * v0;
        }
        r += W;
    }
    for (int c = 0; c < C; ++c) {
        R sum = total<R>(even[c] + odd[c]);
        for (std::int64_t k = r; k < len; ++k) sum += col[c][k] * v[k];
        out[c] = sum;
    }
}

// The same sums for complex columns, in real arithmetic: the runs are read as their
// interleaved real and imaginary parts, v as the pairs (re, im) of the vector and
// vSwapped as the pairs (im, re), both contiguous. Even lanes then gather re(a) re(v)
// and re(a) im(v), odd ones im(a) im(v) and im(a) re(v), which give the real and
// imaginary parts of the sums without any shuffling of A. out[c] = sum of op(a[c][r]) v[r],
// op the conjugate when `conjugate`.
template <int C, bool conjugate, class R>
VEXA_HOT_LOOP void complexDots(const Complex<R>* const* a, const R* __restrict__ v, const R* __restrict__ vSwapped,
                               std::int64_t len, Complex<R>* out) {
    constexpr int W = kWidth<R>;
    Vector<R> same[C]{}, crossed[C]{};
    const R* __restrict__ col[C];
    for (int c = 0; c < C; ++c) col[c] = &a[c]->x;
    const std::int64_t count = 2 * len;
    std::int64_t r = 0;
    for (; r + W <= count; r += W) {
        Vector<R> v0, s0, e;
        load(v0, v + r);
        load(s0, vSwapped + r);
        for (int c = 0; c < C; ++c) {
            load(e, col[c] + r);
            same[c] += e * v0;
            crossed[c] += e * s0;
        }
    }
    for (int c = 0; c < C; ++c) {
        R lane[2][W];
        __builtin_memcpy(lane[0], &same[c], sizeof same[c]);
        __builtin_memcpy(lane[1], &crossed[c], sizeof crossed[c]);
        R reRe = 0, imIm = 0, reIm = 0, imRe = 0;
        for (int l = 0; l < W; l += 2) {
            reRe += lane[0][l];
            imIm += lane[0][l + 1];
            reIm += lane[1][l];
            imRe += lane[1][l + 1];
        }
        for (std::int64_t k = r; k < count; k += 2) {  // the pairs past the last whole vector
            reRe += col[c][k] * v[k];
            imIm += col[c][k + 1] * v[k + 1];
            reIm += col[c][k] * vSwapped[k];
            imRe += col[c][k + 1] * vSwapped[k + 1];
        }
        // op(a) v with op(a) = a or conj(a)
        out[c] = conjugate ? Complex<R>(reRe + imIm, reIm - imRe) : Complex<R>(reRe - imIm, reIm + imRe);
    }
}

// Each pair (re, im) of a complex vector read as reals, swapped to (im, re).
template <class R>
inline void swapPairs(Vector<R>& out, const Vector<R>& v) {
    if constexpr (kWidth<R> == 8) {
        typedef int Mask __attribute__((vector_size(32)));
        out = __builtin_shuffle(v, Mask{1, 0, 3, 2, 5, 4, 7, 6});
    } else {
        typedef long long Mask __attribute__((vector_size(32)));
        out = __builtin_shuffle(v, Mask{1, 0, 3, 2});
    }
}

// A vector of the real type R with every lane set to `value`.
template <class R>
inline void broadcast(Vector<R>& v, R value) {
    for (int l = 0; l < kWidth<R>; ++l) v[l] = value;
}

// One pass over the runs a[c][0, len) of C columns of a symmetric (Hermitian) matrix that
// serves both triangles: w[r] += sum_c a[c][r] s[c] for every r, and out[c] = sum over
// r of conj(a[c][r]) v[r]. The update of w goes through two chains (even and odd
// columns), so that it does not wait on C multiply-adds in a row.
template <int C, class T>
VEXA_HOT_LOOP void dotsAxpy(const T* const* a, const T* __restrict__ v, const T* s, T* __restrict__ w,
                            std::int64_t len, T* out) {
    using R = RealOf<T>;
    constexpr int W = kWidth<R>;
    constexpr bool complex = isComplex<T>;
    constexpr int perElement = complex ? 2 : 1;  // reals per element
    const R* __restrict__ col[C];
    for (int c = 0; c < C; ++c) col[c] = reinterpret_cast<const R*>(a[c]);
    const R* __restrict__ vr = reinterpret_cast<const R*>(v);
    R* __restrict__ wr = reinterpret_cast<R*>(w);
    // w gains e * scale + swapPairs(e) * cross: for real types cross is zero and unused;
    // for complex ones scale = (re s, re s) and cross = (-im s, im s) give e s in pairs.
    Vector<R> scale[C], cross[C];
    for (int c = 0; c < C; ++c) {
        broadcast<R>(scale[c], realPart(s[c]));
        if constexpr (complex) {
            const R im = s[c].y;
            for (int l = 0; l < W; l += 2) {
                cross[c][l] = -im;
                cross[c][l + 1] = im;
            }
        }
    }
    // same[c] gathers e v lane by lane; for complex types crossed[c] gathers
    // swapPairs(e) v, that is (im e re v, re e im v) in each pair.
    Vector<R> same[C]{}, crossed[C]{};
    const std::int64_t count = perElement * len;
    std::int64_t r = 0;
    for (; r + W <= count; r += W) {
        Vector<R> vv, w0, w1{}, e;
        load(vv, vr + r);
        load(w0, wr + r);
        for (int c = 0; c < C; ++c) {
            load(e, col[c] + r);
            Vector<R>& chain = c % 2 == 0 ? w0 : w1;
            chain += e * scale[c];
            same[c] += e * vv;
            if constexpr (complex) {
                Vector<R> swapped;
                swapPairs<R>(swapped, e);
                chain += swapped * cross[c];
                crossed[c] += swapped * vv;
            }
        }
        w0 += w1;
        store(wr + r, w0);
    }
    T sums[C];
    if constexpr (complex) {
        for (int c = 0; c < C; ++c) {
            // conj(e) v = (re e re v + im e im v, re e im v - im e re v)
            R lane[2][W];
            __builtin_memcpy(lane[0], &same[c], sizeof same[c]);
            __builtin_memcpy(lane[1], &crossed[c], sizeof crossed[c]);
            R re = 0, im = 0;
            for (int l = 0; l < W; l += 2) {
                re += lane[0][l] + lane[0][l + 1];
                im += lane[1][l + 1] - lane[1][l];
            }
            sums[c] = T(re, im);
        }
    } else {
        totals<C, R>(same, sums);
    }
    for (std::int64_t k = r / perElement; k < len; ++k) {  // the elements past the last whole vector
        T sum = w[k];
        for (int c = 0; c < C; ++c) {
            const T e = a[c][k];
            sum += e * s[c];
            sums[c] += conj(e) * v[k];
        }
        w[k] = sum;
    }
    for (int c = 0; c < C; ++c) out[c] = sums[c];
}

}  // namespace lanes
}  // namespace vexa

#endif
