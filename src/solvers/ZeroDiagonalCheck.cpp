#include "solvers/ZeroDiagonalCheck.h"

#include "cudalib/Transfers.h"
#include "runtime/Exceptions.h"
#include "solvers/MatrixView.h"

#include <climits>
#include <cstdint>
#include <vector>

namespace vexa {

template <class T>
void checkNonzeroDiagonal(int n, const T* A, int lda) {
    if (n <= 0) return;
    std::vector<T> diagonal(static_cast<std::size_t>(n), T(0));
    // d(k) = A(k, k): one row of n elements lda + 1 apart; a stride beyond int is
    // read element by element.
    const std::int64_t stride = static_cast<std::int64_t>(lda) + 1;
    if (n == 1 || stride <= INT_MAX) {
        cudalib::getMatrix<T>(1, n, diagonal.data(), 1, A, n == 1 ? 1 : static_cast<int>(stride));
    } else {
        for (int k = 0; k < n; ++k) cudalib::getVector<T>(1, &diagonal[k], elementAt(A, lda, k, k));
    }
    for (int k = 0; k < n; ++k)
        if (isExactZero(diagonal[k])) throwDataError(k + 1);
}

#define VEXA_INSTANTIATE(T) template void checkNonzeroDiagonal<T>(int, const T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE)
#undef VEXA_INSTANTIATE

}  // namespace vexa
