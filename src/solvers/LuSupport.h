// Pieces shared by the LU drivers: block views of a column-major device matrix, the
// host panel factorisation that remembers the first zero pivot, the pivot mirror, and
// the host copy and check of a caller's pivots.
#ifndef VEXA_SOLVERS_LUSUPPORT_H
#define VEXA_SOLVERS_LUSUPPORT_H

#include "cudalib/DeviceBoundBuffer.h"
#include "cudalib/Transfers.h"
#include "hostlapack/HostFactor.h"
#include "runtime/Exceptions.h"
#include "runtime/Status.h"

#include <cstdint>
#include <vector>

namespace vexa {
namespace lu {

// The block of A whose top-left element is A(i, j); offsets in 64 bits.
template <class T>
T* block(T* a, int lda, int i, int j) {
    return a + (static_cast<std::int64_t>(i) + static_cast<std::int64_t>(j) * lda);
}

// Host GETRF of a rows x cols panel (leading dimension rows) with its pivots in piv; a
// zero pivot (the panel is still completely factored) becomes the first singular
// column of the whole matrix, offset by the panel's first column, unless one was met
// before.
template <class T>
void factorPanel(int rows, int cols, T* panel, int* piv, int firstColumn, int& singular) {
    try {
        hostGetrf<T>(rows, cols, panel, rows, piv);
    } catch (const InfoException& e) {
        if (e.status() != vexaDataError) throw;
        if (singular == 0) singular = firstColumn + e.info();
    }
}

// Host copy of the pivot vector, written back to the device array at the end.
inline cudalib::DeviceBoundBuffer<int> pivotMirror(int count, int* ipiv) {
    return cudalib::DeviceBoundBuffer<int>(dim3(static_cast<unsigned>(count), 1, 1), ipiv, count,
                                           cudalib::CopyBackOnDestroy);
}

// Makes the pivots of a panel starting at column j row numbers of the whole matrix.
inline void offsetPivots(int* piv, int j, int jb) {
    for (int k = j; k < j + jb; ++k) piv[k] += j;
}

// The count pivots of a device array on the host, read with one synchronous copy.
inline std::vector<int> hostPivots(int count, const int* ipiv) {
    std::vector<int> piv(static_cast<std::size_t>(count), 0);
    cudalib::getVector<int>(count, piv.data(), ipiv);
    return piv;
}

// Pivots are row numbers: one outside 1..rows would move memory outside the matrix, so
// it is the argument error at the pivot array's position.
inline void checkPivots(const std::vector<int>& piv, int rows, int position) {
    for (const int p : piv)
        if (p < 1 || p > rows) throwArgumentError(position);
}

}  // namespace lu
}  // namespace vexa

#endif
