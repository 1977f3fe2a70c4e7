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

// What both bindings share: the device copy, the host array, the mode and the copy-back
// rule. A transfer moves one slice of `lines` lines of `width` bytes between the host
// array (lines hostPitch bytes apart) and the device copy (devicePitch bytes apart).
template <class T, template <class> class Allocator>
class HostBinding {
public:
    HostBinding(const HostBinding&) = delete;
    HostBinding& operator=(const HostBinding&) = delete;

    // Copies the device copy back to the host array now (when the mode asks for it),
    // raising any failure; afterwards the destructor copies nothing.
    void copyBack() {
        if (!copyBackPending()) return;
        mode_ &= ~CopyBackOnDestroy;
        raiseCopyResult(transfer(cudaMemcpyDeviceToHost));
    }

    const ManagedMemory<T, Allocator>& memory() const { return memory_; }
    // Null when nothing was allocated.
    T* deviceData() const { return memory_.data(); }
    TransferMode mode() const { return mode_; }

protected:
    struct Layout {
        std::uint64_t hostPitch, devicePitch, width, lines;
    };

    HostBinding(T* hostData, TransferMode mode) : hostData_(hostData), mode_(mode) {}
    ~HostBinding() {
        if (copyBackPending()) copyBackDroppingErrors([this] { copyBack(); });
    }

    bool moves() const { return copiesOnCreate(mode_) || copiesBack(mode_); }

    // Called once the device copy exists, when the mode moves data: fixes the layout of
    // the transfers and uploads when the mode asks for it. An output-only copy is zeroed
    // instead, so that a call failing before it writes the array hands back zeros, not
    // whatever the allocation held. Only a binding whose start succeeded copies back:
    // one whose construction failed leaves the host array alone.
    void start(const Layout& layout) {
        layout_ = layout;
        if (copiesOnCreate(mode_))
            raiseCopyResult(transfer(cudaMemcpyHostToDevice));
        else
            raiseCopyResult(cudaMemset(memory_.data(), 0, zeroedBytes()));
        started_ = true;
    }

    ManagedMemory<T, Allocator> memory_;

private:
    bool copyBackPending() const { return started_ && copiesBack(mode_) && !memory_.empty(); }

    // The bytes from the first element of the device copy to the last one moved.
    std::size_t zeroedBytes() const {
        const Layout& l = layout_;
        return static_cast<std::size_t>(checkedProduct(l.devicePitch, l.lines - 1) + l.width);
    }

    cudaError_t transfer(cudaMemcpyKind kind) const {
        const Layout& l = layout_;
        const std::uint64_t hostSlice = checkedProduct(l.hostPitch, l.lines);
        const std::uint64_t deviceSlice = checkedProduct(l.devicePitch, l.lines);
        if (kind == cudaMemcpyHostToDevice)
            return copy3D(memory_.data(), l.devicePitch, deviceSlice, hostData_, l.hostPitch, hostSlice, l.width,
                          l.lines, 1, kind);
        return copy3D(hostData_, l.hostPitch, hostSlice, memory_.data(), l.devicePitch, deviceSlice, l.width, l.lines,
                      1, kind);
    }

    T* hostData_;
    TransferMode mode_;
    Layout layout_{};
    bool started_ = false;
};

}  // namespace detail

// A host matrix of size.x rows and size.y columns with leading dimension hostLd, bound
// to a device copy whose columns are padded by the vexa::BlasAllocator rule. Only the
// first size.x elements of each host column move.
template <class T>
class HostBoundMemory<T, vexa::BlasAllocator> : public detail::HostBinding<T, vexa::BlasAllocator> {
public:
    HostBoundMemory(dim3 size, T* hostData, int hostLd, TransferMode mode)
        : detail::HostBinding<T, vexa::BlasAllocator>(hostData, isEmptySize(size) ? NoTransfer : mode),
          rows_(size.x) {
        if (this->mode() == NoTransfer) return;
        if (this->moves() && (hostData == nullptr || hostLd < 1 || static_cast<unsigned>(hostLd) < size.x))
            throw std::invalid_argument("host array cannot be bound");
        this->memory_ = ManagedMemory<T, vexa::BlasAllocator>(size);
        const std::uint64_t sz = sizeof(T);
        if (this->moves())
            this->start({checkedProduct(static_cast<std::uint64_t>(hostLd), sz), this->memory_.allocator().pitch(),
                         std::uint64_t(size.x) * sz, size.y});
    }

    // The pitch in elements, at least 1. Without a device copy (empty or absent array)
    // it is max(1, rows), which any leading-dimension check of the device form accepts.
    int deviceLd() const {
        const auto& memory = this->memory_;
        const std::uint64_t ld = memory.empty() ? rows_ : memory.allocator().pitch() / sizeof(T);
        return static_cast<int>(std::min<std::uint64_t>(std::max<std::uint64_t>(1, ld), INT_MAX));
    }

private:
    unsigned rows_;
};

// A strided host vector of n elements, gathered into a contiguous device vector of one
// row and n columns. The host elements sit |stride| apart; a negative stride keeps the
// BLAS meaning (the vector runs backwards through the storage), which the device form
// receives as the increment deviceIncrement() = -1 over the gathered storage.
template <class T>
class HostBoundMemory<T, CudaAllocator> : public detail::HostBinding<T, CudaAllocator> {
public:
    HostBoundMemory(unsigned n, T* hostData, int stride, TransferMode mode)
        : detail::HostBinding<T, CudaAllocator>(hostData, n == 0 ? NoTransfer : mode), stride_(stride) {
        if (this->mode() == NoTransfer) return;
        if (this->moves() && (hostData == nullptr || stride == 0))
            throw std::invalid_argument("host vector cannot be bound");
        this->memory_.reallocate(dim3(1, n, 1), false);
        const std::uint64_t sz = sizeof(T);
        if (this->moves())
            this->start({checkedProduct(std::uint64_t(std::abs(static_cast<long long>(stride))), sz), sz, sz, n});
    }

    // The increment the device form receives: the gathered elements are contiguous.
    int deviceIncrement() const { return stride_ < 0 ? -1 : 1; }

private:
    int stride_;
};

}  // namespace cudalib

#endif
