// Block reductions shared by the norm units (LANGE, LANHE). Every block has 256
// threads and reduces one value per thread in shared memory, in phases.
//
// The kernels findSum_k and findMaxValue_k are defined here with internal linkage, so
// each unit that includes this header registers its own copies in its own image.
#ifndef VEXA_BASIC_NORMREDUCTIONS_H
#define VEXA_BASIC_NORMREDUCTIONS_H

#include "cudalib/KernelLaunch.h"
#include "cudalib/LaunchMaps.h"
#include "cudalib/Sizes.h"
#include "runtime/Types.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

namespace {

constexpr unsigned kNormThreads = 256;

using TileMap = cudalib::StaticMap2D<16, 16>;
using ColumnWiseMap = cudalib::StaticColumnWiseMap<kNormThreads>;
using RowWiseMap = cudalib::StaticRowWiseMap<kNormThreads>;
using OneBlockMap = cudalib::StaticOneBlockMap1D<kNormThreads>;

// The maps as they appear in the registered instance names.
constexpr const char* kTileMapName = "cudalib::StaticMap2D<16,16>";
constexpr const char* kColumnWiseMapName = "cudalib::StaticColumnWiseMap<256>";
constexpr const char* kRowWiseMapName = "cudalib::StaticRowWiseMap<256>";
constexpr const char* kOneBlockMapName = "cudalib::StaticOneBlockMap1D<256>";

// Reduction operations. The maximum keeps a NaN once it has seen one, as LAPACK's norms
// do, so a matrix holding a NaN never reports a finite norm.
struct SumOp {
    template <class R>
    static R combine(R a, R b) { return a + b; }
};
struct MaxOp {
    template <class R>
    static R combine(R a, R b) {
        if (std::isnan(a)) return a;
        return (b > a || std::isnan(b)) ? b : a;
    }
};

// |a| (the modulus for complex a), |a|^2, and the magnitude a Hermitian matrix's
// diagonal element contributes (its real part only).
template <class T>
vexa::RealOf<T> magnitude(const T& a) { return vexa::absValue(a); }
template <class T>
vexa::RealOf<T> squaredMagnitude(const T& a) {
    const auto re = vexa::realPart(a), im = vexa::imagPart(a);
    return re * re + im * im;
}
template <class T>
vexa::RealOf<T> diagonalMagnitude(const T& a) { return std::fabs(vexa::realPart(a)); }

// Reduces the block's 256 values in shared[] to shared[0], halving in each phase.
template <class Op, class R>
R reduceShared(gpusim::Block& b, R (&shared)[kNormThreads]) {
    for (unsigned stride = kNormThreads / 2; stride > 0; stride /= 2)
        b.threads([&](const gpusim::Thread& t) {
            const unsigned k = gpusim::Block::linear(t);
            if (k < stride) shared[k] = Op::template combine<R>(shared[k], shared[k + stride]);
        });
    return shared[0];
}

// Block j reduces in[j * count .. j * count + count - 1] into out[j]: the whole input in
// the one-block form, the partials of column (row) j in the single-block column-wise
// (row-wise) form.
template <class Op, class R>
void reducePartials(gpusim::Block& b, const R* in, R* out, std::size_t count) {
    R shared[kNormThreads] = {};
    const std::uint64_t j = b.blockIdx.x;
    const R* partials = in + j * count;
    b.threads([&](const gpusim::Thread& t) {
        const unsigned k = gpusim::Block::linear(t);
        R value = R(0);
        for (std::uint64_t p = k; p < count; p += kNormThreads) value = Op::template combine<R>(value, partials[p]);
        shared[k] = value;
    });
    out[j] = reduceShared<Op>(b, shared);
}

template <class Map, class R>
void findSum_k(gpusim::Block& b, const R* in, R* out, std::size_t count) {
    reducePartials<SumOp>(b, in, out, count);
}

template <class Map, class R>
void findMaxValue_k(gpusim::Block& b, const R* in, R* out, std::size_t count) {
    reducePartials<MaxOp>(b, in, out, count);
}

// The unit's copies of the reduction kernels, for float and double.
inline void addNormReductions(cudalib::KernelList& list) {
    auto add = [&list](auto tag) {
        using R = decltype(tag);
        const char* real = cudalib::typeName<R>();
        const std::size_t shared = kNormThreads * sizeof(R);
        list.add<&findMaxValue_k<OneBlockMap, R>>("findMaxValue_k", {kOneBlockMapName, real}, shared);
        list.add<&findSum_k<OneBlockMap, R>>("findSum_k", {kOneBlockMapName, real}, shared);
        list.add<&findSum_k<ColumnWiseMap, R>>("findSum_k", {kColumnWiseMapName, real}, shared);
        list.add<&findSum_k<RowWiseMap, R>>("findSum_k", {kRowWiseMapName, real}, shared);
    };
    add(float{});
    add(double{});
}

// A norm unit's list: addInstances(list, T{}) for each element type (as in
// cudalib::elementTypeKernels), then the unit's copies of the reductions.
template <class F>
cudalib::KernelList normUnitKernels(F&& addInstances) {
    cudalib::KernelList list = cudalib::elementTypeKernels(std::forward<F>(addInstances));
    addNormReductions(list);
    return list;
}

// ---- Host side -----------------------------------------------------------------------

// Blocks of a map's grid, in 64 bits.
template <class Map>
std::uint64_t blocksOf(const Map& map) {
    const dim3 g = map.grid();
    return std::uint64_t(g.x) * g.y * g.z;
}

// A workspace size as the int the size functions report; a size beyond it cannot be
// served.
inline int workspaceCount(std::uint64_t count) {
    if (count > std::uint64_t(std::numeric_limits<int>::max())) cudalib::throwSizeCannotBeServed();
    return int(count);
}

// The one-block final pass: Kernel(in, out, count) on one block of 256 threads.
template <auto Kernel, class R>
void launchFinalReduction(const R* in, R* out, std::uint64_t count) {
    cudalib::launchKernel<Kernel>(OneBlockMap::grid(), OneBlockMap::block(), in, out, std::size_t(count));
}

// The norm's value, copied synchronously to the host after the launches before it. The
// copy's result stays pending in the runtime for the caller's closing check.
template <class R>
R readResult(const R* slot) {
    R value = R(0);
    cudaMemcpy(&value, slot, sizeof(R), cudaMemcpyDeviceToHost);
    return value;
}

}  // namespace

#endif
