/*
 * Fills device arrays with one value, by byte memset where the value is zero and by kernel
 * otherwise. fillDevice makes that choice; CudaMemsetType cuts the count into pieces that an
 * int-sized map can hold and launches the kernel once per piece, where each thread stores at most
 * one element. The kernel list at the end names the same element types as the CudaMemsetType
 * instantiations, so the two lists have to be kept in step.
 */
#include "cudalib/Algorithm.h"

#include "cudalib/KernelLaunch.h"
#include "cudalib/LaunchMaps.h"

#include <algorithm>
#include <cstdint>
#include <limits>

using cudalib::Map1D;

// ---- Kernel ------------------------------------------------------------------------

template <class Map, class T>
void CudaMemsetTypeKernel(const gpusim::Thread& t, T* data, T value, unsigned long count) {
    // thread i stores data[i]
    const std::int64_t i = Map::index(t);
    // A launch made of whole blocks can have more threads than elements, and the surplus ones must
    // not write past the array. The unsigned cast would turn a negative index into a huge one,
    // which is refused as well.
    if (std::uint64_t(i) >= count) return;
    data[i] = value;
}

namespace cudalib {

namespace {

// Whether the fill value is zero in every component.
template <class T>
bool isZero(const T& value) { return value == T(0); }
// The vector types have no comparison with T(0), so each component is tested: (0, 1) is not zero.
// These specializations must precede the first use of isZero for their types.
template <>
bool isZero(const float2& value) { return value.x == 0.0f && value.y == 0.0f; }
template <>
bool isZero(const double2& value) { return value.x == 0.0 && value.y == 0.0; }

}  // namespace

template <class T>
void CudaMemsetType(T* data, T value, unsigned long count) {
    // A one-dimensional map holds at most 2^31 - 1 elements: larger counts go in pieces.
    constexpr unsigned long maxPiece = std::numeric_limits<int>::max();
    // A count of 3000000000 takes two launches, of 2147483647 and 852516353 elements. Thread
    // indices restart at 0 in each piece, which is why the pointer advances by done.
    for (unsigned long done = 0; done < count;) {
        const unsigned long piece = std::min(count - done, maxPiece);
        const Map1D map(static_cast<int>(piece));
        launchOnMap<&CudaMemsetTypeKernel<Map1D, T>>(map, data + done, value, piece);
        done += piece;
    }
}

template <class T>
void fillDevice(T* data, int n, T value) {
    // Must precede the widening below: a negative n cast to 64 bits unsigned would become an
    // enormous count.
    if (n <= 0) return;
    const std::uint64_t count = std::uint64_t(n);
    // A memset repeats a single byte, which suits zero but not a value such as 1.0f, whose four
    // bytes differ.
    if (isZero(value))
        cudaMemset(data, 0, count * sizeof(T));
    else
        CudaMemsetType<T>(data, value, count);
}

template void CudaMemsetType<double2>(double2*, double2, unsigned long);
template void CudaMemsetType<float2>(float2*, float2, unsigned long);
template void CudaMemsetType<double>(double*, double, unsigned long);
template void CudaMemsetType<float>(float*, float, unsigned long);
template void CudaMemsetType<int>(int*, int, unsigned long);
template void CudaMemsetType<unsigned int>(unsigned int*, unsigned int, unsigned long);
template void CudaMemsetType<char>(char*, char, unsigned long);
template void CudaMemsetType<unsigned char>(unsigned char*, unsigned char, unsigned long);

template void fillDevice<double>(double*, int, double);
template void fillDevice<float>(float*, int, float);
template void fillDevice<double2>(double2*, int, double2);
template void fillDevice<float2>(float2*, int, float2);

namespace {

template <class T>
void addFill(KernelList& list) {
    // The strings repeat the kernel's template arguments in the same order, map first and element
    // type second.
    list.add<&CudaMemsetTypeKernel<Map1D, T>>("CudaMemsetTypeKernel", {"cudalib::Map1D", typeName<T>()});
}

KernelList fillKernels() {
    KernelList list;
    addFill<double2>(list);
    addFill<float2>(list);
    addFill<double>(list);
    addFill<float>(list);
    addFill<int>(list);
    addFill<unsigned int>(list);
    addFill<char>(list);
    addFill<unsigned char>(list);
    return list;
}

// Built during static initialisation, so fillKernels runs without an explicit call.
const KernelUnit unit("cudalib/Algorithm", fillKernels());

}  // namespace

}  // namespace cudalib
