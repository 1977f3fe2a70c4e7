// Writing kernels for the simulated GPU.
//
// A kernel is an ordinary C++ function whose first parameter stands for the built-in
// variables of the device code:
//  - `const gpusim::Thread& t`: a kernel whose threads do not cooperate. The platform
//    calls it once per thread of every block, with t.threadIdx, t.blockIdx, t.blockDim
//    and t.gridDim set.
//  - `gpusim::Block& b`: a kernel whose threads cooperate (shared memory, barriers).
//    The platform calls it once per block; the body is written in phases, each phase a
//    `b.threads([&](const gpusim::Thread& t) { ... })` loop over the block's threads,
//    and the end of a phase is the barrier. Shared memory and per-thread values that
//    live across a barrier are block-local arrays of the body.
// The remaining parameters are the kernel's parameters, passed by the launch in the
// argument buffer, each at the next offset aligned for its type.
//
// A source file describes its kernels in a KernelImage and hands it to
// __cudaRegisterFatBinary; each entry is then bound to its host-side key (the address
// of the kernel function) with __cudaRegisterFunction, and cudaLaunch takes that key.
#ifndef GPUSIM_GPU_KERNEL_H
#define GPUSIM_GPU_KERNEL_H

#include "cuda_runtime.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

namespace gpusim {

struct Thread {
    uint3 threadIdx;
    uint3 blockIdx;
    dim3 blockDim;
    dim3 gridDim;
};

class Block {
public:
    Block(uint3 blockIdx, dim3 blockDim, dim3 gridDim) : blockIdx(blockIdx), blockDim(blockDim), gridDim(gridDim) {}

    // One phase: f(thread) for every thread of the block, x fastest. Returning from it
    // is the barrier that ends the phase.
    template <class F>
    void threads(F&& f) const {
        Thread t{uint3{0, 0, 0}, blockIdx, blockDim, gridDim};
        if (blockDim.y == 1 && blockDim.z == 1) {  // the common flat block: one loop
            for (unsigned x = 0; x < blockDim.x; ++x) {
                t.threadIdx.x = x;
                f(static_cast<const Thread&>(t));
            }
            return;
        }
        for (t.threadIdx.z = 0; t.threadIdx.z < blockDim.z; ++t.threadIdx.z)
            for (t.threadIdx.y = 0; t.threadIdx.y < blockDim.y; ++t.threadIdx.y)
                for (t.threadIdx.x = 0; t.threadIdx.x < blockDim.x; ++t.threadIdx.x) f(t);
    }
    // Linear thread number within the block, as the device computes it.
    static unsigned linear(const Thread& t) {
        return t.threadIdx.x + t.blockDim.x * (t.threadIdx.y + t.blockDim.y * t.threadIdx.z);
    }
    unsigned size() const { return blockDim.x * blockDim.y * blockDim.z; }

    const uint3 blockIdx;
    const dim3 blockDim;
    const dim3 gridDim;
};

// Geometry of one launch, as the platform hands it to a kernel's block runner.
struct LaunchShape {
    dim3 grid;
    dim3 block;
};

using BlockRunner = void (*)(const unsigned char* args, const LaunchShape& shape, uint3 blockIdx);

// One parameter of a kernel: where it lies in the argument buffer and whether it is a
// device pointer (checked against the device allocations at launch).
struct ParamInfo {
    std::size_t offset;
    std::size_t size;
    bool isPointer;
};

struct KernelEntry {
    const char* deviceName;     // the name the kernel is registered under
    const void* hostKey;        // the key a launch passes to cudaLaunch
    BlockRunner runBlock;       // runs one block of the kernel
    std::size_t argBytes;       // size of the complete argument buffer
    const ParamInfo* params;
    std::size_t paramCount;
    std::size_t sharedBytes;    // static shared memory per block
};

struct KernelImage {
    const char* unitName;
    const KernelEntry* kernels;
    std::size_t count;
};

// Atomic additions that stay correct when blocks run at the same time.
template <class F>
F atomicAddFloating(F* address, F value) {
    F old;
    __atomic_load(address, &old, __ATOMIC_RELAXED);
    F desired = old + value;
    while (!__atomic_compare_exchange(address, &old, &desired, true, __ATOMIC_RELAXED, __ATOMIC_RELAXED))
        desired = old + value;
    return old;
}
inline float atomicAdd(float* address, float value) { return atomicAddFloating(address, value); }
inline double atomicAdd(double* address, double value) { return atomicAddFloating(address, value); }
inline int atomicAdd(int* address, int value) { return __atomic_fetch_add(address, value, __ATOMIC_RELAXED); }
inline unsigned atomicAdd(unsigned* address, unsigned value) {
    return __atomic_fetch_add(address, value, __ATOMIC_RELAXED);
}

namespace detail {

constexpr std::size_t alignUp(std::size_t offset, std::size_t alignment) {
    return (offset + alignment - 1) / alignment * alignment;
}

template <class... P>
struct ArgLayout {
    static constexpr std::size_t count = sizeof...(P);
    // Offsets of each parameter: each at the next offset aligned for its type.
    static constexpr auto offsets() {
        std::size_t sizes[] = {sizeof(P)..., 0};
        std::size_t aligns[] = {alignof(P)..., 1};
        struct Result { std::size_t off[sizeof...(P) + 1]; std::size_t end; } r{};
        std::size_t at = 0;
        for (std::size_t i = 0; i < sizeof...(P); ++i) {
            at = alignUp(at, aligns[i]);
            r.off[i] = at;
            at += sizes[i];
        }
        r.end = at;
        return r;
    }
    static constexpr auto layout = offsets();
};

template <class T>
T readArg(const unsigned char* args, std::size_t offset) {
    T value;
    std::memcpy(static_cast<void*>(&value), args + offset, sizeof(T));
    return value;
}

template <class Ctx, class... P>
struct KernelTraitsBase {
    using Params = std::tuple<std::decay_t<P>...>;
    static constexpr bool cooperative = std::is_same_v<std::decay_t<Ctx>, Block>;
    static constexpr std::size_t count = sizeof...(P);
    using Layout = ArgLayout<std::decay_t<P>...>;

    static constexpr std::size_t argBytes() { return Layout::layout.end; }

    template <std::size_t... I>
    static Params decode(const unsigned char* args, std::index_sequence<I...>) {
        return Params{readArg<std::tuple_element_t<I, Params>>(args, Layout::layout.off[I])...};
    }
};

template <auto Fn>
struct KernelTraits;

template <class Ctx, class... P, void (*Fn)(Ctx, P...)>
struct KernelTraits<Fn> : KernelTraitsBase<Ctx, P...> {};

template <auto Fn, class Traits, std::size_t... I>
void runBlockImpl(const unsigned char* args, const LaunchShape& shape, uint3 blockIdx, std::index_sequence<I...> seq) {
    auto params = Traits::decode(args, seq);
    Block block(blockIdx, shape.block, shape.grid);
    if constexpr (Traits::cooperative)
        Fn(block, std::get<I>(params)...);
    else
        block.threads([&](const Thread& t) { Fn(t, std::get<I>(params)...); });
}

template <auto Fn>
void runBlock(const unsigned char* args, const LaunchShape& shape, uint3 blockIdx) {
    using Traits = KernelTraits<Fn>;
    runBlockImpl<Fn, Traits>(args, shape, blockIdx, std::make_index_sequence<Traits::count>{});
}

template <auto Fn, std::size_t... I>
const ParamInfo* paramTable(std::index_sequence<I...>) {
    using Traits = KernelTraits<Fn>;
    using Params = typename Traits::Params;
    static const ParamInfo table[sizeof...(I) + 1] = {
        ParamInfo{Traits::Layout::layout.off[I], sizeof(std::tuple_element_t<I, Params>),
                  std::is_pointer_v<std::tuple_element_t<I, Params>>}...,
        ParamInfo{0, 0, false}};
    return table;
}

}  // namespace detail

// The host-side key of a kernel instance: the address of its function.
template <auto Fn>
const char* kernelKey() {
    return reinterpret_cast<const char*>(Fn);
}

// Describes one kernel instance for a KernelImage.
template <auto Fn>
KernelEntry kernel(const char* deviceName, std::size_t sharedBytes = 0) {
    using Traits = detail::KernelTraits<Fn>;
    return KernelEntry{deviceName,
                       reinterpret_cast<const void*>(Fn),
                       &detail::runBlock<Fn>,
                       Traits::argBytes(),
                       detail::paramTable<Fn>(std::make_index_sequence<Traits::count>{}),
                       Traits::count,
                       sharedBytes};
}

}  // namespace gpusim

#endif
