/*
 * Moves a superdiagonal and a diagonal between a column-major matrix and two vectors, and writes a
 * scaled column segment of one matrix into another. Each launcher sizes a map from count and
 * forwards its arguments to its kernel, where a thread's index picks the one column or row it
 * handles, so threads never write the same element.
 */
#include "syev/SyevKernels.h"

#include "cudalib/KernelLaunch.h"
#include "cudalib/LaunchMaps.h"

#include <cstdint>

namespace vexa {

template <class Map, class T>
void SytrdUpperDiagonalCopy_k(const gpusim::Thread& t, int first, int count, T* A, int lda, RealOf<T>* d,
                              RealOf<T>* e) {
    // thread k handles column first + k
    const std::int64_t k = Map::index(t);
    // The grid consists of whole blocks, so surplus threads must drop out: with 256 per block,
    // count = 300 starts 512 threads and 212 return here.
    if (k >= count) return;
    // 64-bit, so that j * lda cannot overflow int, as 50000 * 50000 would.
    const std::int64_t j = first + k;
    // Column 0 has no superdiagonal entry; without the test it would read e[-1].
    if (j >= 1) A[(j - 1) + j * lda] = T(e[j - 1]);
    d[j] = realPart(A[j + j * lda]);
}

template <class Map, class T>
void GEWYG_L4100_k(const gpusim::Thread& t, int count, int row, int col, T* W, int ldw, T* Y, int ldy, T x) {
    // thread r handles row row + r of column col
    const std::int64_t r = Map::index(t);
    if (r >= count) return;
    const std::int64_t i = row + r;
    W[i + std::int64_t(col) * ldw] = x * Y[i + std::int64_t(col) * ldy];
}

template <class T>
void SytrdUpperDiagonalCopy(int first, int count, T* A, int lda, RealOf<T>* d, RealOf<T>* e) {
    if (count < 1) return;
    const cudalib::Map1D map(count);
    cudalib::launchOnMap<&SytrdUpperDiagonalCopy_k<cudalib::Map1D, T>>(map, first, count, A, lda, d, e);
}

template <class T>
void GEWYG_L4100(int count, int row, int col, T* W, int ldw, T* Y, int ldy, T x) {
    if (count < 1) return;
    const cudalib::Map1D map(count);
    cudalib::launchOnMap<&GEWYG_L4100_k<cudalib::Map1D, T>>(map, count, row, col, W, ldw, Y, ldy, x);
}

#define VEXA_INSTANTIATE_SYEV_KERNELS(T)                                                     \
    template void SytrdUpperDiagonalCopy<T>(int, int, T*, int, RealOf<T>*, RealOf<T>*);      \
    template void GEWYG_L4100<T>(int, int, int, T*, int, T*, int, T);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_SYEV_KERNELS)
#undef VEXA_INSTANTIATE_SYEV_KERNELS

}  // namespace vexa

namespace {

cudalib::KernelList syevKernels() {
    return cudalib::elementTypeKernels([](cudalib::KernelList& list, auto tag) {
        using T = decltype(tag);
        const char* type = cudalib::typeName<T>();
        list.add<&vexa::SytrdUpperDiagonalCopy_k<cudalib::Map1D, T>>("vexa::SytrdUpperDiagonalCopy_k",
                                                                      {"cudalib::Map1D", type});
        list.add<&vexa::GEWYG_L4100_k<cudalib::Map1D, T>>("vexa::GEWYG_L4100_k", {"cudalib::Map1D", type});
    });
}

// Built during static initialisation, from the same Map1D instantiations the launchers use.
const cudalib::KernelUnit unit("syev/syev", syevKernels());

}  // namespace
