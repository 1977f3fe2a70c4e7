// Streams and the three executors. Eager: every operation runs when issued. Deferred:
// work on a real stream is queued and runs, in issue order, only when something forces
// it (a wait on the stream or the device, work on the null stream, a synchronous copy,
// a free, the stream's destruction). Work on the null stream first finishes the work
// queued on every stream (the legacy default stream). Concurrent: work on every stream,
// the null stream included, runs on a device thread of that stream, in issue order,
// while the host thread goes on; null-stream work waits for the work issued before it
// on every stream, and stream work for the null-stream work issued before it.
#ifndef GPUSIM_EXECUTOR_H
#define GPUSIM_EXECUTOR_H

#include "DeviceFaults.h"
#include "cuda_runtime.h"

#include <cstddef>
#include <functional>

namespace gpusim {

enum class ExecMode { Eager = 0, Deferred = 1, Concurrent = 2 };

// Concurrent until the test controls choose another.
ExecMode executorMode();
void setExecutorMode(ExecMode mode);

bool isLiveStream(cudaStream_t stream);
// True when work issued on `stream` is to be queued rather than run now.
bool defers(cudaStream_t stream);
// Whether the own thread of `stream` (concurrent executor) sleeps, waiting for work.
bool streamThreadSleeps(cudaStream_t stream);
// Queues the work; refuses it (cudaErrorInvalidResourceHandle, nothing queued) when the
// stream is no longer live, its destruction begun.
cudaError_t enqueue(cudaStream_t stream, std::function<void()> work);
// To be called before work on `stream` runs now on the calling thread: waits for what
// must come before it (on the null stream, the work issued on every stream).
void beforeImmediate(cudaStream_t stream);
// Runs all queued work, or that of one stream, in issue order.
void finishAll();
void finishStream(cudaStream_t stream);
std::size_t queuedCount();

// Work that runs on the calling thread as work of a stream rather than queued, held from
// the stream's liveness check until the work is done: a destroy of the stream that begins
// meanwhile returns only once it is done. Not accepted when the stream takes no new work.
class WorkInPlace {
public:
    explicit WorkInPlace(cudaStream_t stream);
    ~WorkInPlace();
    WorkInPlace(const WorkInPlace&) = delete;
    WorkInPlace& operator=(const WorkInPlace&) = delete;
    bool accepted() const { return accepted_; }

private:
    cudaStream_t stream_;
    bool accepted_;
};

// Runs `work` now on the calling thread as work of `stream`, once what must come before it
// is done. Nothing runs when the stream takes no new work (invalid resource handle) or
// when the work before it failed (the device's fault).
template <class F>
cudaError_t runInPlace(cudaStream_t stream, F&& work) {
    const WorkInPlace held(stream);
    if (!held.accepted()) return cudaErrorInvalidResourceHandle;
    beforeImmediate(stream);
    if (cudaError_t e = deviceFault()) return e;
    runGuarded(work);
    return cudaSuccess;
}

// True when [ptr, ptr + bytes) lies inside one live page-locked allocation.
bool isPageLocked(const void* ptr, std::size_t bytes);

}  // namespace gpusim

#endif
