/*
 * Overwrites the device results with NaN from host-built arrays, values first and then any
 * vectors, and ends by raising an error instead of returning.
 */
#include "syev/NonFiniteMatrix.h"

#include "cudalib/Transfers.h"
#include "qr/QrSupport.h"
#include "runtime/Exceptions.h"

#include <limits>
#include <vector>

namespace vexa {

template <class T>
void nonFiniteMatrix(int n, int count, RealOf<T>* w, T* Z, int ldz) {
    using R = RealOf<T>;
    const R nan = std::numeric_limits<R>::quiet_NaN();
    if (count > 0) {
        const std::vector<R> values(std::size_t(count), nan);
        cudalib::setVector<R>(count, w, values.data());
        if (Z != nullptr) {
            // The host copy is packed, with leading dimension n whatever ldz is.
            const std::vector<T> vectors(qr::hostCount(n, count), T(nan));
            cudalib::setMatrix<T>(n, count, Z, ldz, vectors.data(), n);
        }
    }
    // Comes last because it leaves the function; count 0 still gets here, and n = 4 reports 5.
    throwDataError(n + 1);
}

#define VEXA_INSTANTIATE_NON_FINITE_MATRIX(T) template void nonFiniteMatrix<T>(int, int, RealOf<T>*, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_NON_FINITE_MATRIX)
#undef VEXA_INSTANTIATE_NON_FINITE_MATRIX

}  // namespace vexa
