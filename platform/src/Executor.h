// Streams and the two executors. Eager: every operation runs when issued. Deferred:
// work on a real stream is queued and runs, in issue order, only when something forces
// it (a wait on the stream or the device, work on the null stream, a synchronous copy,
// a free, the stream's destruction). Work on the null stream first finishes the work
// queued on every stream (the legacy default stream).
#ifndef GPUSIM_EXECUTOR_H
#define GPUSIM_EXECUTOR_H

#include "cuda_runtime.h"

#include <cstddef>
#include <functional>

namespace gpusim {

enum class ExecMode { Eager = 0, Deferred = 1 };

ExecMode executorMode();
void setExecutorMode(ExecMode mode);

bool isLiveStream(cudaStream_t stream);
// True when work issued on `stream` is to be queued rather than run now.
bool defers(cudaStream_t stream);
void enqueue(cudaStream_t stream, std::function<void()> work);
// To be called before work on `stream` runs now: on the null stream it finishes the
// work queued on every stream.
void beforeImmediate(cudaStream_t stream);
// Runs all queued work, or that of one stream, in issue order.
void finishAll();
void finishStream(cudaStream_t stream);
std::size_t queuedCount();

}  // namespace gpusim

#endif
