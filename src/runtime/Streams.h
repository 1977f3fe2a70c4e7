// The stream holder of the hybrid drivers, a wall-clock timer, the floating-point
// limits and the complex constants handed to the device BLAS.
#ifndef VEXA_RUNTIME_STREAMS_H
#define VEXA_RUNTIME_STREAMS_H

#include "runtime/Types.h"

#include <cuda_runtime.h>
#include <sys/time.h>

namespace vexa {

// One CUDA stream for one driver call, created only when the current GPU can overlap
// copies with kernels; otherwise the null (default) stream, which makes the copies on
// it synchronous. Destroyed on every way out of the driver.
class CudaStream {
public:
    CudaStream();
    ~CudaStream();
    CudaStream(const CudaStream&) = delete;
    CudaStream& operator=(const CudaStream&) = delete;

    cudaStream_t handle() const { return stream_; }
    // Waits for the stream's work; nothing with the null stream.
    void synchronize();
    // True when no stream is held or its work is done; false while it is running.
    bool query();

private:
    cudaStream_t stream_ = nullptr;
};

// Seconds since construction, from the wall clock.
class Timer {
public:
    Timer();
    double elapsed() const;

private:
    timeval start_{};
};

// IEEE limits of the real types: machine epsilon, smallest normal, largest finite.
template <class R> constexpr R machineEpsilon();
template <> constexpr float machineEpsilon<float>() { return 0x1p-23f; }
template <> constexpr double machineEpsilon<double>() { return 0x1p-52; }
template <class R> constexpr R smallestNormal();
template <> constexpr float smallestNormal<float>() { return 0x1p-126f; }
template <> constexpr double smallestNormal<double>() { return 0x1p-1022; }
template <class R> constexpr R largestValue();
template <> constexpr float largestValue<float>() { return 0x1.fffffep127f; }
template <> constexpr double largestValue<double>() { return 0x1.fffffffffffffp1023; }

// Complex constants for both precisions: complexOne<float> is (1, 0) as Complex<float>.
template <class R> inline constexpr Complex<R> complexZero{R(0), R(0)};
template <class R> inline constexpr Complex<R> complexOne{R(1), R(0)};
template <class R> inline constexpr Complex<R> complexMinusOne{R(-1), R(0)};
template <class R> inline constexpr Complex<R> complexTwo{R(2), R(0)};
template <class R> inline constexpr Complex<R> complexHalf{R(0.5), R(0)};
template <class R> inline constexpr Complex<R> complexMinusHalf{R(-0.5), R(0)};

}  // namespace vexa

#endif
