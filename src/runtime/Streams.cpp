/*
 * Creates a CUDA stream only on a GPU that supports overlap, then waits on, polls and destroys it.
 * A null handle means that no stream is held, so synchronize and query return at once. The timer
 * subtracts two wall-clock readings.
 */
#include "runtime/Streams.h"

#include "runtime/DeviceTable.h"
#include "runtime/Exceptions.h"

namespace vexa {

CudaStream::CudaStream() {
    if (!supportsOverlap(currentDevice())) return;
    cudalib::CudaErrorCheck check;
    check = cudaStreamCreate(&stream_);
}

CudaStream::~CudaStream() {
    if (stream_ != nullptr) {
        cudaStreamDestroy(stream_);
        stream_ = nullptr;
    }
}

void CudaStream::synchronize() {
    if (stream_ == nullptr) return;
    cudalib::CudaErrorCheck check;
    check = cudaStreamSynchronize(stream_);
}

bool CudaStream::query() {
    if (stream_ == nullptr) return true;
    const cudaError_t result = cudaStreamQuery(stream_);
    // Still running is a normal answer, so it is filtered out before the error check.
    if (result == cudaErrorNotReady) return false;
    cudalib::CudaErrorCheck check = result;
    (void)check;
    return true;
}

Timer::Timer() { gettimeofday(&start_, nullptr); }

double Timer::elapsed() const {
    timeval now{};
    gettimeofday(&now, nullptr);
    // The microsecond part may be negative: from 1.9 s to 3.1 s it gives 2 - 0.8 = 1.2.
    return static_cast<double>(now.tv_sec - start_.tv_sec) + static_cast<double>(now.tv_usec - start_.tv_usec) / 1e6;
}

}  // namespace vexa
