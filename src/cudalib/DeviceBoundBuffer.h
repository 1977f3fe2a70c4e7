// A zero-initialised host copy of a caller's device array, for the host-side steps of
// the hybrid drivers (tau vectors, pivots, small vectors). CopyOnCreate downloads the
// device array at creation; CopyBackOnDestroy uploads the host copy at the end. As with
// the host bindings, the owner calls copyBack() on the success path (failures raised)
// and the destructor uploads only what is left, dropping its errors.
#ifndef VEXA_CUDALIB_DEVICEBOUNDBUFFER_H
#define VEXA_CUDALIB_DEVICEBOUNDBUFFER_H

#include "cudalib/BlasAllocator.h"
#include "cudalib/Copy.h"
#include "cudalib/HostBoundMemory.h"
#include "cudalib/ManagedMemory.h"
#include "cudalib/TransferMode.h"

#include <stdexcept>
#include <vector>

namespace cudalib {

// T: float, double, vexa::Complex<float>, vexa::Complex<double> or int.
template <class T>
class DeviceBoundBuffer {
public:
    DeviceBoundBuffer(dim3 size, T* deviceData, int deviceLd, TransferMode mode = CopyBoth)
        : deviceLd_(deviceLd), mode_(mode) {
        if (isEmptySize(size)) return;
        if (deviceData == nullptr || deviceLd < 1 || static_cast<unsigned>(deviceLd) < size.x)
            throw std::invalid_argument("device array cannot be bound");
        const std::uint64_t count = elementCount(size);
        memory_.assign(size, deviceData, true);
        memory_.allocator().setLeadingDimension(static_cast<std::uint64_t>(deviceLd));
        hostCopy_.assign(count, T());
        if (copiesOnCreate(mode_)) detail::raiseCopyResult(transfer(cudaMemcpyDeviceToHost));
    }

    ~DeviceBoundBuffer() {
        if (copyBackPending()) detail::copyBackDroppingErrors([this] { copyBack(); });
    }

    DeviceBoundBuffer(const DeviceBoundBuffer&) = delete;
    DeviceBoundBuffer& operator=(const DeviceBoundBuffer&) = delete;

    // Uploads the host copy into the device array now (when the mode asks for it),
    // raising any failure; afterwards the destructor uploads nothing.
    void copyBack() {
        if (!copyBackPending()) return;
        mode_ &= ~CopyBackOnDestroy;
        detail::raiseCopyResult(transfer(cudaMemcpyHostToDevice));
    }

    // The host copy, packed column by column (leading dimension rows()).
    T* data() { return hostCopy_.data(); }
    std::vector<T>& hostCopy() { return hostCopy_; }
    int rows() const { return static_cast<int>(memory_.rows()); }
    const ManagedMemory<T, vexa::BlasAllocator>& memory() const { return memory_; }

private:
    bool copyBackPending() const { return copiesBack(mode_) && !memory_.empty(); }

    cudaError_t transfer(cudaMemcpyKind kind) {
        const dim3 size = memory_.size();
        const std::uint64_t sz = sizeof(T);
        const std::uint64_t hostPitch = std::uint64_t(size.x) * sz;
        const std::uint64_t devicePitch = memory_.allocator().pitch();
        const std::uint64_t hostSlice = checkedProduct(hostPitch, size.y);
        const std::uint64_t deviceSlice = checkedProduct(devicePitch, size.y);
        if (kind == cudaMemcpyDeviceToHost)
            return copy3D(hostCopy_.data(), hostPitch, hostSlice, memory_.data(), devicePitch, deviceSlice, hostPitch,
                          size.y, 1, kind);
        return copy3D(memory_.data(), devicePitch, deviceSlice, hostCopy_.data(), hostPitch, hostSlice, hostPitch,
                      size.y, 1, kind);
    }

    ManagedMemory<T, vexa::BlasAllocator> memory_;
    std::vector<T> hostCopy_;
    int deviceLd_;
    TransferMode mode_;
};

}  // namespace cudalib

#endif
