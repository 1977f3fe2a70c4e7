// The LQ factorisation and the generation of its Q, as the SVD drivers call them.
// Not yet available on this branch: both report that the case is not implemented.
#ifndef VEXA_SVD_LQFAMILY_H
#define VEXA_SVD_LQFAMILY_H

#include "runtime/Exceptions.h"

namespace vexa {
namespace lq {

template <class T>
void gelqf(int, int, T*, int, T*) {
    throwFeatureNotImplemented();
}
template <class T>
void orglq(int, int, int, T*, int, T*) {
    throwFeatureNotImplemented();
}

}  // namespace lq
}  // namespace vexa

#endif
