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
// returned.
GPUSIM_API void runOnDevice(long long first, long long count, long long chunk, unsigned helpers,
                            const std::function<void(long long)>& body);

// Lets a thread that waits for the device's work lend a hand: joins the oldest job that
// still wants help and works on it until its calls run out. False when no job wants help.
GPUSIM_API bool helpDevice();

// Jobs posted so far: a waiting thread polls it for new work to help with.
unsigned long long jobsPosted();

// Tells the device's idle workers that a launch has started which may ask for their help
// soon: those polling for jobs go on polling a while longer instead of sleeping.
void launchStarts();

// Threads the device runs on (a launching stream's thread included); 0 restores the
// default, all cores but one.
void setDeviceThreads(unsigned threads);
unsigned deviceThreads();

// Cores the process may run on (its affinity mask, e.g. under taskset), at least 1.
unsigned usableCores();

// Threads worth waking for `seconds` of work in all, given that a share below `serial`
// seconds costs more to hand out than it saves; at least 1, at most the device's threads.
unsigned threadsFor(double seconds, double serial);

// The same, at most the device's threads and one more: the host thread that waits for
// the work, when it does (helpDevice). For work cut into several pieces a thread, where a
// thread that does not come leaves only its share of pieces to the others (a cut into a
// piece a thread would leave the last piece for a second round).
unsigned threadsWithWaiterFor(double seconds, double serial);

}  // namespace gpusim

#endif
