// Staging of one matrix operand by the host forms of the rank-k, rank-2k and triangular
// routines, over the common Staging helper.
//
// A null host array is never copied (it is staged as absent): the device form then sees a
// null pointer and refuses it in its own check, unless the problem is empty and the
// operand is not looked at. An operand without a device copy (null or empty) is handed
// down with the smallest leading dimension the device form's check accepts, max(1, rows),
// so that an empty operand of an accepted call is accepted again.
#ifndef VEXA_BLAS_LEVEL3STAGING_H
#define VEXA_BLAS_LEVEL3STAGING_H

#include "runtime/EntryFrame.h"

#include <algorithm>

namespace vexa {

template <class T>
DeviceMatrix<T> stageOperand(Staging& staging, int rows, int cols, const T* host, int ld, StagingMode mode) {
    DeviceMatrix<T> staged = staging.matrix(rows, cols, host, ld, host != nullptr ? mode : Absent);
    if (staged.data == nullptr) staged.ld = std::max(1, rows);
    return staged;
}

}  // namespace vexa

#endif
