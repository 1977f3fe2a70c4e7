/*
 * Zeroes the imaginary part of a single complex device element with a one-thread kernel. Real
 * element types are filtered out at compile time, both in the launcher and in the kernel
 * registration.
 */
#include "basic/MakeReal.h"

#include "cudalib/KernelLaunch.h"
#include "runtime/Types.h"

// ---- Kernel ------------------------------------------------------------------------

template <class T>
void MakeRealSingle_k(const gpusim::Thread&, T* x) {
    x->y = 0;
}

// ---- Launcher ----------------------------------------------------------------------

template <class T>
void MakeRealSingle(T* x) {
    // The test must be if constexpr: the kernel uses the member y, which float and double lack, so
    // instantiating it for them would not compile.
    if constexpr (vexa::isComplex<T>)
        cudalib::launchSingle<&MakeRealSingle_k<T>>(x);
    else
        (void)x;
}

// ---- Instances and registration ----------------------------------------------------

#define VEXA_MAKEREAL_INSTANCE(T) template void MakeRealSingle<T>(T*);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_MAKEREAL_INSTANCE)
#undef VEXA_MAKEREAL_INSTANCE

namespace {

cudalib::KernelList makeRealKernels() {
    return cudalib::elementTypeKernels([](cudalib::KernelList& list, auto tag) {
        using T = decltype(tag);
        // Same condition as in the launcher, so the kernel is listed just for the types that
        // launch it.
        if constexpr (vexa::isComplex<T>)
            list.add<&MakeRealSingle_k<T>>("MakeRealSingle_k", {cudalib::typeName<T>()});
    });
}

const cudalib::KernelUnit unit("basic/MakeReal", makeRealKernels());

}  // namespace
