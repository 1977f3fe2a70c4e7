// Binding of a caller's host array to a device copy for the length of one call.
//
// HostBoundMemory<T, vexa::BlasAllocator> binds a matrix (or a vector with a leading
// dimension) to a padded device copy; HostBoundMemory<T, CudaAllocator> gathers a
// strided host vector into a contiguous device vector. Any non-zero mode allocates the
// copy; CopyOnCreate uploads at creation; CopyBackOnDestroy copies back at the end.
//
// Copying back: on the success path the owner calls copyBack(), which raises a failure
// like any other copy. The destructor copies back only what copyBack() did not, which
// happens while a failure is already being reported: its errors are then dropped and
// the runtime error they left pending is cleared.
#ifndef VEXA_CUDALIB_HOSTBOUNDMEMORY_H
#define VEXA_CUDALIB_HOSTBOUNDMEMORY_H

#include "cudalib/BlasAllocator.h"
#include "cudalib/Copy.h"
#include "cudalib/CudaAllocator.h"
#include "cudalib/ManagedMemory.h"
#include "cudalib/TransferMode.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <stdexcept>

namespace cudalib {

template <class T, template <class> class Allocator>
class HostBoundMemory;

namespace detail {

// Runs a copy back from a destructor: a failure is already being reported, so this
// copy's error is dropped, together with the runtime error it left pending.
template <class Copy>
void copyBackDroppingErrors(Copy&& copy) noexcept {
    try {
        copy();
    } catch (...) {
        cudaGetLastError();
    }
}

// Raises a failed copy, clearing the runtime error it left pending: it is reported
// by the exception and must not fail a later call.
inline void raiseCopyResult(cudaError_t result) {
    if (result != cudaSuccess) cudaGetLastError();
    CudaErrorCheck check(result);
}

}  // namespace detail

// A host matrix of size.x rows and size.y columns with leading dimension hostLd, bound
// to a device copy whose columns are padded by the vexa::BlasAllocator rule.
template <class T>
class HostBoundMemory<T, vexa::BlasAllocator> {
public:
    HostBoundMemory(dim3 size, T* hostData, int hostLd, TransferMode mode)
        : rows_(size.x), hostData_(hostData), hostLd_(hostLd), mode_(isEmptySize(size) ? NoTransfer : mode) {
        if (mode_ == NoTransfer) return;
        if (moves() && (hostData == nullptr || hostLd < 1 || static_cast<unsigned>(hostLd) < size.x))
            throw std::invalid_argument("host array cannot be bound");
        memory_ = ManagedMemory<T, vexa::BlasAllocator>(size);
        if (copiesOnCreate(mode_)) detail::raiseCopyResult(transfer(cudaMemcpyHostToDevice));
    }

    ~HostBoundMemory() {
        if (copyBackPending()) detail::copyBackDroppingErrors([this] { copyBack(); });
    }

    HostBoundMemory(const HostBoundMemory&) = delete;
    HostBoundMemory& operator=(const HostBoundMemory&) = delete;

    // Copies the device copy back to the host array now (when the mode asks for it),
    // raising any failure; afterwards the destructor copies nothing.
    void copyBack() {
        if (!copyBackPending()) return;
        mode_ &= ~CopyBackOnDestroy;
        detail::raiseCopyResult(transfer(cudaMemcpyDeviceToHost));
    }

    const ManagedMemory<T, vexa::BlasAllocator>& memory() const { return memory_; }
    // Null when nothing was allocated.
    T* deviceData() const { return memory_.data(); }
    // The pitch in elements, at least 1. Without a device copy (empty or absent array)
    // it is max(1, rows), which any leading-dimension check of the device form accepts.
    int deviceLd() const {
        const std::uint64_t ld = memory_.empty() ? rows_ : memory_.allocator().pitch() / sizeof(T);
        return static_cast<int>(std::min<std::uint64_t>(std::max<std::uint64_t>(1, ld), INT_MAX));
    }
    TransferMode mode() const { return mode_; }

private:
    bool moves() const { return copiesOnCreate(mode_) || copiesBack(mode_); }
    bool copyBackPending() const { return copiesBack(mode_) && !memory_.empty(); }

    // One slice of size.x x size.y between the host layout and the device copy; only
    // the first size.x elements of each host column move.
    cudaError_t transfer(cudaMemcpyKind kind) const {
        const dim3 size = memory_.size();
        const std::uint64_t sz = sizeof(T);
        const std::uint64_t devicePitch = memory_.allocator().pitch();
        const std::uint64_t hostPitch = checkedProduct(static_cast<std::uint64_t>(hostLd_), sz);
        const std::uint64_t width = std::uint64_t(size.x) * sz;
        const std::uint64_t deviceSlice = checkedProduct(devicePitch, size.y);
        const std::uint64_t hostSlice = checkedProduct(hostPitch, size.y);
        if (kind == cudaMemcpyHostToDevice)
            return copy3D(memory_.data(), devicePitch, deviceSlice, hostData_, hostPitch, hostSlice, width, size.y, 1,
                          kind);
        return copy3D(hostData_, hostPitch, hostSlice, memory_.data(), devicePitch, deviceSlice, width, size.y, 1,
                      kind);
    }

    unsigned rows_;
    ManagedMemory<T, vexa::BlasAllocator> memory_;
    T* hostData_;
    int hostLd_;
    TransferMode mode_;
};

// A strided host vector of n elements, gathered into a contiguous device vector of one
// row and n columns. The host elements sit |stride| apart; a negative stride keeps the
// BLAS meaning (the vector runs backwards through the storage), which the device form
// receives as the increment deviceIncrement() = -1 over the gathered storage.
template <class T>
class HostBoundMemory<T, CudaAllocator> {
public:
    HostBoundMemory(unsigned n, T* hostData, int stride, TransferMode mode)
        : hostData_(hostData), stride_(stride), mode_(n == 0 ? NoTransfer : mode) {
        if (mode_ == NoTransfer) return;
        if (moves() && (hostData == nullptr || stride == 0)) throw std::invalid_argument("host vector cannot be bound");
        memory_.reallocate(dim3(1, n, 1), false);
        if (copiesOnCreate(mode_)) detail::raiseCopyResult(transfer(cudaMemcpyHostToDevice));
    }

    ~HostBoundMemory() {
        if (copyBackPending()) detail::copyBackDroppingErrors([this] { copyBack(); });
    }

    HostBoundMemory(const HostBoundMemory&) = delete;
    HostBoundMemory& operator=(const HostBoundMemory&) = delete;

    void copyBack() {
        if (!copyBackPending()) return;
        mode_ &= ~CopyBackOnDestroy;
        detail::raiseCopyResult(transfer(cudaMemcpyDeviceToHost));
    }

    const ManagedMemory<T, CudaAllocator>& memory() const { return memory_; }
    T* deviceData() const { return memory_.data(); }
    // The increment the device form receives: the gathered elements are contiguous.
    int deviceIncrement() const { return stride_ < 0 ? -1 : 1; }
    TransferMode mode() const { return mode_; }

private:
    bool moves() const { return copiesOnCreate(mode_) || copiesBack(mode_); }
    bool copyBackPending() const { return copiesBack(mode_) && !memory_.empty(); }

    cudaError_t transfer(cudaMemcpyKind kind) const {
        const std::uint64_t n = memory_.cols(), sz = sizeof(T);
        const std::uint64_t hostPitch = checkedProduct(std::uint64_t(std::abs(static_cast<long long>(stride_))), sz);
        const std::uint64_t hostSlice = checkedProduct(hostPitch, n);
        if (kind == cudaMemcpyHostToDevice)
            return copy3D(memory_.data(), sz, n * sz, hostData_, hostPitch, hostSlice, sz, n, 1, kind);
        return copy3D(hostData_, hostPitch, hostSlice, memory_.data(), sz, n * sz, sz, n, 1, kind);
    }

    ManagedMemory<T, CudaAllocator> memory_;
    T* hostData_;
    int stride_;
    TransferMode mode_;
};

}  // namespace cudalib

#endif
