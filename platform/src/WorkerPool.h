// The simulated device's cores: a pool of worker threads that the device's streams share.
// Kernel blocks and the device BLAS's tiles run on it; several launches (one per busy
// stream) may hold workers at once.
#ifndef GPUSIM_WORKER_POOL_H
#define GPUSIM_WORKER_POOL_H

#include "cuda_runtime.h"

#include <functional>

namespace gpusim {

// Runs body(i) for every i in [first, count), handed out `chunk` at a time, on the calling
// thread and up to `helpers` of the device's workers. Returns when every call has
// returned. A call that throws is recorded as a fault of the device (DeviceFaults.h) and
// ends the share-out: calls not yet handed out are skipped.
GPUSIM_API void runOnDevice(long long first, long long count, long long chunk, unsigned helpers,
                            const std::function<void(long long)>& body);

// Threads the device runs on (a launching stream's thread included); 0 restores the
// default, all cores but one.
void setDeviceThreads(unsigned threads);
unsigned deviceThreads();

// Cores the process may run on (its affinity mask, e.g. under taskset), at least 1.
unsigned usableCores();

// Threads worth waking for `seconds` of work in all, given that a share below the least
// work worth a thread (WorkCost.h) costs more to hand out than it saves; at least 1, at
// most the device's threads.
unsigned threadsFor(double seconds);

}  // namespace gpusim

#endif
