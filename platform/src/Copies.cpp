// Copies between host and device memory, checked against the kind on both sides.
#include "AddressSpace.h"
#include "ControlState.h"
#include "DeviceFaults.h"
#include "Devices.h"
#include "Executor.h"
#include "SpreadBytes.h"
#include "ThreadState.h"
#include "internal.h"


using namespace gpusim;

namespace {

int kindCode(cudaMemcpyKind kind) { return static_cast<int>(kind); }

bool validKind(int kind) { return kind >= cudaMemcpyHostToHost && kind <= cudaMemcpyDeviceToDevice; }

bool dstOnDevice(cudaMemcpyKind kind) { return kind == cudaMemcpyHostToDevice || kind == cudaMemcpyDeviceToDevice; }
bool srcOnDevice(cudaMemcpyKind kind) { return kind == cudaMemcpyDeviceToHost || kind == cudaMemcpyDeviceToDevice; }

// One side of a copy: a host pointer where device memory is expected, or the reverse,
// is an invalid value; a device range that leaves its live allocation an invalid
// device pointer.
cudaError_t checkSide(const void* p, std::size_t span, bool onDevice) {
    if (p == nullptr) return cudaErrorInvalidValue;
    Region r = classify(p, span);
    if (onDevice) return r == Region::Device ? cudaSuccess
                       : r == Region::Host   ? cudaErrorInvalidValue
                                             : cudaErrorInvalidDevicePointer;
    return r == Region::Host ? cudaSuccess : cudaErrorInvalidValue;
}

// Common start of every copy: the device (refused after a fault), the stream, the kind,
// an injected failure.
cudaError_t begin(int kind, cudaStream_t stream) {
    if (cudaError_t e = useDevice()) return e;
    if (cudaError_t e = refusalOfWork()) return e;
    if (!isLiveStream(stream)) return cudaErrorInvalidResourceHandle;
    if (!validKind(kind)) return cudaErrorInvalidMemcpyDirection;
    cudaError_t injected;
    if (controls().copy.take(injected)) return injected;
    return cudaSuccess;
}

// A synchronous copy runs on the calling thread once the work before it is done; so
// does, under the concurrent executor, an asynchronous copy whose host side is not
// page-locked (the caller may reuse that memory as soon as the call returns). Others
// are stream work. A copy that runs now does not once the work before it has failed.
template <class F>
cudaError_t issue(cudaStream_t stream, bool runsNow, F op) {
    if (!runsNow && defers(stream)) return enqueue(stream, std::function<void()>(std::move(op)));
    return runInPlace(stream, op);
}

// True when the host sides of an asynchronous copy are page-locked.
bool hostSidesLocked(cudaMemcpyKind kind, const void* dst, std::size_t dspan, const void* src, std::size_t sspan) {
    return (dstOnDevice(kind) || isPageLocked(dst, dspan)) && (srcOnDevice(kind) || isPageLocked(src, sspan));
}

cudaError_t copy1D(void* dst, const void* src, std::size_t count, int code, cudaStream_t stream, bool synchronous) {
    if (cudaError_t e = begin(code, stream)) return e;
    auto kind = static_cast<cudaMemcpyKind>(code);
    if (count == 0) return cudaSuccess;
    if (cudaError_t e = checkSide(dst, count, dstOnDevice(kind))) return e;
    if (cudaError_t e = checkSide(src, count, srcOnDevice(kind))) return e;
    countCopy(kind, count);
    const bool runsNow = synchronous || (executorMode() == ExecMode::Concurrent &&
                                         !hostSidesLocked(kind, dst, count, src, count));
    return issue(stream, runsNow, [dst, src, count] {
        moveLines(static_cast<unsigned char*>(dst), count, static_cast<const unsigned char*>(src), count, count, 1);
    });
}

cudaError_t copy2D(void* dst, std::size_t dpitch, const void* src, std::size_t spitch, std::size_t width,
                   std::size_t height, int code, cudaStream_t stream, bool synchronous) {
    if (cudaError_t e = begin(code, stream)) return e;
    auto kind = static_cast<cudaMemcpyKind>(code);
    std::size_t maxPitch = deviceProperties(threadState().device).memPitch;
    if (dpitch > maxPitch || spitch > maxPitch) return cudaErrorInvalidPitchValue;
    if (width > dpitch || width > spitch) return cudaErrorInvalidPitchValue;
    if (width == 0 || height == 0) return cudaSuccess;
    // Bytes from the first to the last byte touched on each side.
    std::size_t widest = dpitch > spitch ? dpitch : spitch;
    if (height - 1 > (static_cast<std::size_t>(-1) - width) / widest) return cudaErrorInvalidValue;
    std::size_t dspan = (height - 1) * dpitch + width;
    std::size_t sspan = (height - 1) * spitch + width;
    if (cudaError_t e = checkSide(dst, dspan, dstOnDevice(kind))) return e;
    if (cudaError_t e = checkSide(src, sspan, srcOnDevice(kind))) return e;
    countCopy(kind, static_cast<unsigned long long>(width) * height);
    const bool runsNow = synchronous || (executorMode() == ExecMode::Concurrent &&
                                         !hostSidesLocked(kind, dst, dspan, src, sspan));
    return issue(stream, runsNow, [=] {
        moveLines(static_cast<unsigned char*>(dst), dpitch, static_cast<const unsigned char*>(src), spitch, width,
                  height);
    });
}

}  // namespace

extern "C" {

cudaError_t cudaMemcpy(void* dst, const void* src, size_t count, enum cudaMemcpyKind kind) {
    return fail(copy1D(dst, src, count, kindCode(kind), nullptr, true));
}

cudaError_t cudaMemcpyAsync(void* dst, const void* src, size_t count, enum cudaMemcpyKind kind,
                            cudaStream_t stream) {
    return fail(copy1D(dst, src, count, kindCode(kind), stream, false));
}

cudaError_t cudaMemcpy2D(void* dst, size_t dpitch, const void* src, size_t spitch, size_t width, size_t height,
                         enum cudaMemcpyKind kind) {
    return fail(copy2D(dst, dpitch, src, spitch, width, height, kindCode(kind), nullptr, true));
}

cudaError_t cudaMemcpy2DAsync(void* dst, size_t dpitch, const void* src, size_t spitch, size_t width,
                              size_t height, enum cudaMemcpyKind kind, cudaStream_t stream) {
    return fail(copy2D(dst, dpitch, src, spitch, width, height, kindCode(kind), stream, false));
}

}
