/*
 * Copies or swaps two m x n column-major matrices, with a host form that wraps a device form. The
 * host form checks the caller's arguments, binds device copies through staging and passes them,
 * with their own leading dimensions, to the device form. The device form checks again, since it
 * can also be called directly, and then issues its copies. Errors raised inside a body leave it
 * through the entry frame around it.
 */
#include "cudalib/SampleEntryPoints.h"

#include "cudalib/BufferPool.h"
#include "cudalib/Copy.h"
#include "cudalib/Sizes.h"
#include "runtime/EntryFrame.h"

#include <algorithm>
#include <climits>

namespace vexa {

namespace {

// m, n, A, lda, B, ldb: sizes first; for an empty matrix the pointers are not looked at.
void checkTwoMatrixArguments(int m, int n, const void* a, int lda, const void* b, int ldb) {
    // The first failing test decides the reported position, so m = -1 with lda = 0 gives -1, not
    // -4.
    if (m < 0) throwArgumentError(-1);
    if (n < 0) throwArgumentError(-2);
    // The lower bound is 1 even for an empty matrix: m = 0 with lda = 0 is refused as argument 4.
    if (lda < std::max(1, m)) throwArgumentError(-4);
    if (ldb < std::max(1, m)) throwArgumentError(-6);
    if (m == 0 || n == 0) return;
    if (a == nullptr) throwArgumentError(-3);
    if (b == nullptr) throwArgumentError(-5);
}

// dst(0:m, 0:n) = src(0:m, 0:n) on the device.
template <class T>
void deviceCopy(int m, int n, T* dst, std::uint64_t lddst, const T* src, std::uint64_t ldsrc) {
    // Pitches and width go to copy2D in bytes, widened to 64 bits before the multiplication.
    const std::uint64_t sz = sizeof(T);
    cudalib::CudaErrorCheck check(cudalib::copy2D(dst, lddst * sz, src, ldsrc * sz, std::uint64_t(m) * sz,
                                                  static_cast<std::uint64_t>(n), cudaMemcpyDeviceToDevice));
}

}  // namespace

template <class T>
vexaStatus deviceSampleCopy(int m, int n, const T* a, int lda, T* b, int ldb) {
    return deviceEntry<T>([&] {
        checkTwoMatrixArguments(m, n, a, lda, b, ldb);
        // The check returns normally for an empty matrix without testing its pointers, so the body
        // must stop here itself.
        if (m == 0 || n == 0) return;
        deviceCopy(m, n, b, ldb, a, lda);
    });
}

template <class T>
vexaStatus hostSampleCopy(int m, int n, const T* a, int lda, T* b, int ldb) {
    return hostEntry<T>([&](Staging& staging) {
        checkTwoMatrixArguments(m, n, a, lda, b, ldb);
        const auto dA = staging.matrix(m, n, a, lda, Read);
        // B is bound for writing only, because the copy replaces all m x n elements and needs none
        // of the old ones.
        const auto dB = staging.matrix(m, n, b, ldb, Write);
        return deviceSampleCopy<T>(m, n, dA.data, dA.ld, dB.data, dB.ld);
    });
}

template <class T>
vexaStatus deviceSampleSwap(int m, int n, T* a, int lda, T* b, int ldb) {
    return deviceEntry<T>([&] {
        checkTwoMatrixArguments(m, n, a, lda, b, ldb);
        if (m == 0 || n == 0) return;
        // The work buffer holds A packed; its size must fit the pool's int request.
        const std::uint64_t count = cudalib::checkedProduct(std::uint64_t(m), std::uint64_t(n));
        // For example, m = n = 46341 gives 2147488281 elements, above INT_MAX = 2147483647, and is
        // refused before the cast could change the value.
        if (count > static_cast<std::uint64_t>(INT_MAX)) cudalib::throwSizeCannotBeServed();
        const auto work = cudalib::DeviceBufferPool<T>::acquire(static_cast<int>(count));
        // The three copies must keep this order: A is saved before B overwrites it. W is packed,
        // so its leading dimension is m, not lda.
        deviceCopy(m, n, work.data(), m, a, lda);  // W = A
        deviceCopy(m, n, a, lda, b, ldb);          // A = B
        deviceCopy(m, n, b, ldb, work.data(), m);  // B = W
    });
}

template <class T>
vexaStatus hostSampleSwap(int m, int n, T* a, int lda, T* b, int ldb) {
    return hostEntry<T>([&](Staging& staging) {
        checkTwoMatrixArguments(m, n, a, lda, b, ldb);
        // Both matrices are read and written, so both need their contents moved in and back.
        const auto dA = staging.matrix(m, n, a, lda, ReadWrite);
        const auto dB = staging.matrix(m, n, b, ldb, ReadWrite);
        return deviceSampleSwap<T>(m, n, dA.data, dA.ld, dB.data, dB.ld);
    });
}

// The templates are defined only in this source file, so other files link against these
// instantiations.
#define VEXA_INSTANTIATE_SAMPLES(T)                                                \
    template vexaStatus deviceSampleCopy<T>(int, int, const T*, int, T*, int);     \
    template vexaStatus hostSampleCopy<T>(int, int, const T*, int, T*, int);       \
    template vexaStatus deviceSampleSwap<T>(int, int, T*, int, T*, int);           \
    template vexaStatus hostSampleSwap<T>(int, int, T*, int, T*, int);

VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_SAMPLES)

#undef VEXA_INSTANTIATE_SAMPLES

}  // namespace vexa
