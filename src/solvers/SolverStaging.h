// What the host forms of the solvers hand to their device forms for a staged matrix:
// a leading dimension the driver's repeated check accepts, and, for an empty array the
// check would refuse as null, a pointer that is not null and is never dereferenced.
#ifndef VEXA_SOLVERS_SOLVERSTAGING_H
#define VEXA_SOLVERS_SOLVERSTAGING_H

#include "runtime/EntryFrame.h"

#include <algorithm>

namespace vexa {

// The staged leading dimension, at least max(1, rows).
template <class T>
DeviceMatrix<T> checkedStaging(DeviceMatrix<T> staged, int rows) {
    staged.ld = std::max(staged.ld, std::max(1, rows));
    return staged;
}

// The staged array, or a placeholder address when nothing was staged.
template <class T>
T* nonNullStaging(T* staged) {
    static T placeholder{};
    return staged != nullptr ? staged : &placeholder;
}

}  // namespace vexa

#endif
