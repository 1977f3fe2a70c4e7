// lamch evaluated on the GPU: one machine parameter of the device's arithmetic in the
// real type of T, selected by LAPACK's letters "ESBPNRMULO" (lower case accepted, any
// other letter gives 0).
#ifndef VEXA_BASIC_LAMCH_H
#define VEXA_BASIC_LAMCH_H

#include "runtime/Types.h"

// Allocates one device element, launches the kernel, copies the value back and frees
// the element; waits for the GPU. A failed allocation or copy raises the CUDA error
// (nothing is launched without the element).
template <class T>
vexa::RealOf<T> lamch(char cmach);

#endif
