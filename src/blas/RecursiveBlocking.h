// The recursive blocking of the level-3 layer: where a diagonal order is split, and the
// addresses of the sub-blocks of a column-major device matrix.
//
// A recursive routine splits a diagonal order d larger than its block size nb at
// s = splitOrder(d, nb): a multiple of nb near d/2 with nb <= s < d. It treats one
// diagonal block by a recursive call, the off-diagonal block by general products, and
// continues on the other diagonal block; orders at most nb go to one device BLAS call.
#ifndef VEXA_BLAS_RECURSIVEBLOCKING_H
#define VEXA_BLAS_RECURSIVEBLOCKING_H

#include <cstdint>

namespace vexa {

// Whether an order d is handed to one device BLAS call rather than split.
constexpr bool fitsOneBlock(int d, int nb) { return d - nb <= 0; }

// Split point of an order d > nb: nb * ((d - nb) / (2 nb) + 1).
constexpr int splitOrder(int d, int nb) { return nb * ((d - nb) / (2 * nb) + 1); }

// Address of element (i, j) of a column-major matrix with leading dimension ld; the
// offset is formed in 64 bits.
template <class T>
T* blockAt(T* a, int ld, int i, int j) {
    return a + (static_cast<std::int64_t>(i) + static_cast<std::int64_t>(j) * ld);
}

// The first and second part of an operand split along its "long" side: rows when the
// operand is not transposed (offset s), columns otherwise (offset s * ld).
template <class T>
T* secondPart(T* a, int ld, int s, bool splitRows) {
    return splitRows ? blockAt(a, ld, s, 0) : blockAt(a, ld, 0, s);
}

}  // namespace vexa

#endif
