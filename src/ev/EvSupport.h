// Addressing shared by the nonsymmetric eigensolver: the one-based element (r, c) of a
// column-major matrix, its offset formed in 64 bits.
#ifndef VEXA_EV_EVSUPPORT_H
#define VEXA_EV_EVSUPPORT_H

#include <cstddef>

namespace vexa {
namespace ev {

// &A(r, c), one-based: A + (r - 1) + (c - 1) lda.
template <class T>
T* at(T* A, int lda, int r, int c) {
    return A + (static_cast<std::ptrdiff_t>(r) - 1) + (static_cast<std::ptrdiff_t>(c) - 1) * lda;
}

}  // namespace ev
}  // namespace vexa

#endif
