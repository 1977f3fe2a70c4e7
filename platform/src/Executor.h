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

#include "cuda_runtime.h"

#include <cstddef>
#include <functional>

namespace gpusim {

enum class ExecMode { Eager = 0, Deferred = 1, Concurrent = 2 };

// The executor a reset() returns to: concurrent, unless the test environment names
// another (GPUSIM_EXECUTOR=eager|deferred|concurrent).
ExecMode defaultExecutorMode();
// The executor a GPUSIM_EXECUTOR value names (unset or empty: concurrent). An unknown name
// is reported on stderr and ends the process, since the tests would otherwise run under an
// executor other than the one asked for. Exported for the platform's tests.
GPUSIM_API ExecMode executorModeNamed(const char* name);

ExecMode executorMode();
void setExecutorMode(ExecMode mode);

bool isLiveStream(cudaStream_t stream);
// True when work issued on `stream` is to be queued rather than run now.
bool defers(cudaStream_t stream);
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

// True when [ptr, ptr + bytes) lies inside one live page-locked allocation.
bool isPageLocked(const void* ptr, std::size_t bytes);

}  // namespace gpusim

#endif
