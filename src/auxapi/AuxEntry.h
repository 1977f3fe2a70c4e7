// What the entry points of every auxiliary family share. A family writes two templates
// over the element type in namespace vexa::aux, over the common frame
// (runtime/EntryFrame.h):
//
//     template <class T>
//     vexaStatus lacpyDevice(char uplo, int m, ..., T* b, int ldb) {      // the status frame
//         return deviceEntry<T>([&] { lacpy<T>(uplo, m, ..., b, ldb); });
//     }
//     template <class T>
//     vexaStatus lacpyHost(char uplo, int m, ..., T* b, int ldb) {        // the host form
//         return hostEntry<T>([&](Staging& staging) {
//             lacpyCheckArgs(uplo, m, ...);                               // before any staging
//             const auto dB = staging.operand(m, n, b, ldb, ReadWrite);
//             return lacpyDevice<T>(uplo, m, ..., dB.data, dB.ld);
//         });
//     }
//
// and then VEXA_AUX_DEFINE(lacpy) expands, from the family table (AuxEntryPoints.h), the
// status frame, the device form and the host form of the four precisions.
#ifndef VEXA_AUXAPI_AUXENTRY_H
#define VEXA_AUXAPI_AUXENTRY_H

#include "auxapi/AuxEntryPoints.h"
#include "blas/BlasEntry.h"
#include "runtime/EntryFrame.h"

#include <algorithm>

namespace vexa {
namespace aux {

// An argument of the C interface as the frames take it: complex arrays and scalars
// become the element types at the same address or with the same parts; everything else
// (letters, sizes, real scalars, real and pivot arrays) is passed on unchanged.
template <class X>
X toLibrary(X x) {
    return x;
}
template <class Public>
auto toLibrary(Public* a) {
    return fromPublic(a);
}
inline Complex<float> toLibrary(vexaFloatComplex a) { return fromPublic(a); }
inline Complex<double> toLibrary(vexaDoubleComplex a) { return fromPublic(a); }

// Calls a frame with the C interface's arguments converted.
template <class Frame, class... Args>
vexaStatus callLibrary(Frame* frame, Args... args) {
    return frame(toLibrary(args)...);
}

// The extent of a dimension that has passed its check: a negative one only gets past a
// check beside an empty other dimension, and nothing is staged for it.
inline int stagedExtent(int n) { return std::max(n, 0); }

}  // namespace aux
}  // namespace vexa

#define VEXA_AUX_CALL_LIBRARY(frame, args) vexa::aux::callLibrary(frame, VEXA_AUX_EXPAND args)

// The status frame, the device form and the host form of one family in one precision;
// the device form calls the status frame, the host form the family's host template.
#define VEXA_AUX_DEFINE_ONE(family, P, T, Public, R, q, O, OPublic, herm)                                      \
    namespace vexa {                                                                                           \
    vexaStatus VEXA_AUX_FRAME_NAME(family, P, q, herm) VEXA_AUX_PARAMS_##family(T, R, O) {                    \
        return aux::family##Device<T> VEXA_AUX_ARGS_##family;                                                   \
    }                                                                                                          \
    }                                                                                                          \
    vexaStatus VEXA_AUX_DEVICE_NAME(family, P, q, herm) VEXA_AUX_PARAMS_##family(Public, R, OPublic) {        \
        return VEXA_AUX_CALL_LIBRARY(&vexa::VEXA_AUX_FRAME_NAME(family, P, q, herm), VEXA_AUX_ARGS_##family);  \
    }                                                                                                          \
    vexaStatus VEXA_AUX_HOST_NAME(family, P, q, herm) VEXA_AUX_PARAMS_##family(Public, R, OPublic) {          \
        return VEXA_AUX_CALL_LIBRARY(&vexa::aux::family##Host<T>, VEXA_AUX_ARGS_##family);                     \
    }
#define VEXA_AUX_DEFINE(family) VEXA_AUX_PRECISIONS(VEXA_AUX_DEFINE_ONE, family)

#endif
