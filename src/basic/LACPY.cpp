/*
 * Copies all or one trapezoid of a device matrix, with one kernel thread per element. The launcher
 * checks its arguments, returns early for an empty matrix, and picks one of three kernels by
 * letter. Each kernel hands its own index predicate to a shared element routine, which does the
 * bounds test and the copy. The kernels are also put in a list that is registered during static
 * initialisation.
 */
#include "basic/LACPY.h"

#include "basic/ArgumentChecks.h"
#include "cudalib/KernelLaunch.h"
#include "cudalib/LaunchMaps.h"
#include "runtime/Tuning.h"

#include <cstdint>

// ---- Kernels -----------------------------------------------------------------------

// thread (i, j) copies B(i, j) = A(i, j) when (i, j) is in the part the predicate keeps
template <class T, class InPart>
void lacpyElement(const gpusim::Thread& t, int m, int n, const T* A, int lda, T* B, int ldb, InPart inPart) {
    // 64-bit indices keep j * ldb from overflowing int: j = 50000 with ldb = 50000 already gives
    // 2.5e9.
    const std::int64_t i = cudalib::Map2DBase::row(t), j = cudalib::Map2DBase::col(t);
    // Threads outside the matrix, or in the part not selected, write nothing, so those elements of
    // B keep their old values.
    if (i >= m || j >= n || !inPart(i, j)) return;
    B[i + j * ldb] = A[i + j * lda];
}

template <class T>
void LACPY_U_Kernel(const gpusim::Thread& t, int m, int n, const T* A, int lda, T* B, int ldb) {
    // For m = 3, n = 2 this keeps (0,0), (0,1) and (1,1); row 2 of B stays untouched.
    lacpyElement(t, m, n, A, lda, B, ldb, [](std::int64_t i, std::int64_t j) { return i <= j; });
}

template <class T>
void LACPY_L_Kernel(const gpusim::Thread& t, int m, int n, const T* A, int lda, T* B, int ldb) {
    lacpyElement(t, m, n, A, lda, B, ldb, [](std::int64_t i, std::int64_t j) { return i >= j; });
}

template <class T>
void LACPY_G_Kernel(const gpusim::Thread& t, int m, int n, const T* A, int lda, T* B, int ldb) {
    lacpyElement(t, m, n, A, lda, B, ldb, [](std::int64_t, std::int64_t) { return true; });
}

// ---- Check and launcher ------------------------------------------------------------

void lacpyCheckArgs(char& uplo, int m, int n, const void* A, int lda, const void* B, int ldb) {
    vexa::checkLetter(uplo, "ULAF", 1);
    vexa::checkNotNegative(m, 2);
    vexa::checkNotNegative(n, 3);
    // An empty matrix passes here, so its pointers may be null and its leading dimensions are not
    // looked at.
    if (m == 0 || n == 0) return;
    vexa::checkNotNull(A, 4);
    vexa::checkLeadingDimension(lda, m, 5);
    vexa::checkNotNull(B, 6);
    vexa::checkLeadingDimension(ldb, m, 7);
}

template <class T>
void lacpy(char uplo, int m, int n, const T* A, int lda, T* B, int ldb) {
    vexa::assertOneOf(uplo, "ULAF");
    // Upper-cases uplo in place, which is why the switch below tests capitals only.
    lacpyCheckArgs(uplo, m, n, A, lda, B, ldb);
    if (m == 0 || n == 0) return;
    const cudalib::Map2D map(m, n);
    switch (uplo) {
        case 'L': cudalib::launchOnMap<&LACPY_L_Kernel<T>>(map, m, n, A, lda, B, ldb); break;
        case 'U': cudalib::launchOnMap<&LACPY_U_Kernel<T>>(map, m, n, A, lda, B, ldb); break;
        // 'A' and 'F' both arrive here.
        default: cudalib::launchOnMap<&LACPY_G_Kernel<T>>(map, m, n, A, lda, B, ldb); break;
    }
}

// ---- Instances and registration ----------------------------------------------------

#define VEXA_LACPY_INSTANCE(T) template void lacpy<T>(char, int, int, const T*, int, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_LACPY_INSTANCE)
#undef VEXA_LACPY_INSTANCE

namespace {

cudalib::KernelList lacpyKernels() {
    return cudalib::elementTypeKernels([](cudalib::KernelList& list, auto tag) {
        using T = decltype(tag);
        const auto args = {cudalib::typeName<T>()};
        list.add<&LACPY_U_Kernel<T>>("LACPY_U_Kernel", args);
        list.add<&LACPY_L_Kernel<T>>("LACPY_L_Kernel", args);
        list.add<&LACPY_G_Kernel<T>>("LACPY_G_Kernel", args);
    });
}

const cudalib::KernelUnit unit("basic/LACPY", lacpyKernels());

}  // namespace
