// Test controls of the simulated GPU runtime. For tests only: the library never calls
// these. Device state (the device table, versions) is read by the library once and
// kept for the life of the process, so a test that changes devices runs in its own
// process (CTest runs every test case in a process of its own).
//
// Every setting holds for the whole process until changed again or until reset(). Not
// for a child forked after the device was in use: many controls wait for the device's
// work or take a lock that a thread of the parent may have held at the fork.
#ifndef GPUSIM_CONTROL_H
#define GPUSIM_CONTROL_H

#include "cuda_runtime.h"

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace gpusim {
namespace control {

// ---- Devices and versions -------------------------------------------------------

// The properties of the default device: compute capability 2.0, double precision,
// copy/kernel overlap, 4 GiB of memory, limits of that generation.
GPUSIM_API cudaDeviceProp defaultDeviceProperties();
// The default device as one of compute capability major.minor, with the limits of that
// generation: 1.x has 512 threads per block and 16 KB of shared memory (2.x: 1024 and
// 48 KB). Launches are held to the generation's limits whatever the table says.
GPUSIM_API cudaDeviceProp devicePropertiesOfCapability(int major, int minor);
// Replaces the device table (an empty table means "no device": cudaGetDeviceCount
// reports 0 and device calls fail with cudaErrorNoDevice).
GPUSIM_API void setDevices(const std::vector<cudaDeviceProp>& devices);
// `count` copies of the default device.
GPUSIM_API void setDeviceCount(int count);
// Changes one device of the table.
GPUSIM_API void setDeviceProperties(int device, const cudaDeviceProp& prop);

// Versions reported by cudaRuntimeGetVersion / cudaDriverGetVersion (default 3020).
GPUSIM_API void setRuntimeVersion(int version);
GPUSIM_API void setDriverVersion(int version);
// Makes a query fail with `error` until cleared with cudaSuccess.
GPUSIM_API void failRuntimeVersion(cudaError_t error);
GPUSIM_API void failDriverVersion(cudaError_t error);
GPUSIM_API void failDeviceCount(cudaError_t error);
GPUSIM_API void failDeviceProperties(cudaError_t error);

// ---- Memory ---------------------------------------------------------------------

// Bytes the device may hand out (default: its totalGlobalMem). An allocation that
// would take the device past it fails with cudaErrorMemoryAllocation.
GPUSIM_API void setMemoryBudget(int device, std::size_t bytes);
// Checking mode: new device and page-locked allocations are filled with 0xFF bytes
// (a NaN in every floating type), so reads of unset memory show. Otherwise a device
// allocation holds zeros when its pages are new and what was left there when they are
// reused (as on a device).
GPUSIM_API void setPoison(bool on);
// Strict mode (off by default): a freed device allocation's pages become inaccessible
// at once, so a kernel that touches freed memory faults. Otherwise freed pages are kept
// (up to 1 GiB) for later allocations of about their size; either way a freed pointer is
// no live allocation, and copies, launches and BLAS calls given one are refused.
GPUSIM_API void setStrictMemory(bool on);

// ---- Failure injection ----------------------------------------------------------

// The next `count` device allocations (cudaMalloc, cudaMallocPitch) fail with `error`.
// In these five, a count of 0 or an error of cudaSuccess clears the injection instead.
GPUSIM_API void failNextAllocations(int count, cudaError_t error = cudaErrorMemoryAllocation);
// The next `count` page-locked allocations (cudaMallocHost) fail with `error`.
GPUSIM_API void failNextHostAllocations(int count, cudaError_t error = cudaErrorMemoryAllocation);
// The next copy (any cudaMemcpy* form) fails with `error` and copies nothing.
GPUSIM_API void failNextCopy(cudaError_t error = cudaErrorLaunchFailure);
// The next cudaConfigureCall fails with `error`.
GPUSIM_API void failNextConfiguration(cudaError_t error = cudaErrorInvalidConfiguration);
// The next cudaLaunch fails with `error` and runs nothing.
GPUSIM_API void failNextLaunch(cudaError_t error = cudaErrorLaunchFailure);

// Counted injection, for sweeps that fail every call of a kind in turn.
enum class Operation {
    DeviceAllocation,  // cudaMalloc, cudaMallocPitch
    HostAllocation,    // cudaMallocHost
    Copy,              // every cudaMemcpy* form
    Configuration,     // cudaConfigureCall
    Launch,            // cudaLaunch
    DeviceBlas,        // every routine of the device BLAS (the error is a cublasStatus)
};
// The k-th call of `operation` from now (k = 1: the next) fails, and `count` calls in a
// row from there; the calls before it go through. Without an error, each kind fails as
// it usually does (out of memory; launch failure; invalid configuration; for the device
// BLAS CUBLAS_STATUS_EXECUTION_FAILED, the call doing no work). An error of 0 (success)
// or k < 1 clears the injection. Replaces what was armed for that kind before.
GPUSIM_API void failCall(Operation operation, long k, long count = 1);
GPUSIM_API void failCall(Operation operation, long k, long count, int error);
// Clears every injected failure (of every kind, version and device queries included).
GPUSIM_API void clearFailures();
// Calls of `operation` that reached the failure check since reset(), failed or not: run
// an operation once to learn how many calls a sweep over it must fail.
GPUSIM_API long calls(Operation operation);

// Sets the calling host thread's pending error directly (as an earlier failing call
// would have; overwrites one already pending).
GPUSIM_API void setPendingError(cudaError_t error);

// ---- Executor -------------------------------------------------------------------

enum class Executor {
    Eager,       // every operation runs when issued
    Deferred,    // work on a non-null stream runs only when something waits for it
    Concurrent,  // stream work runs on device threads, one per stream, in issue order,
                 // while the host goes on (default). Null-stream work waits for the work
                 // issued before it on every stream, later stream work for it.
};
// Threads the simulated device runs the blocks of a launch on (default, and with 0:
// all cores but one). A launch spreads over as many of them as its work pays for.
GPUSIM_API void setDeviceThreads(unsigned threads);
GPUSIM_API unsigned deviceThreads();
// The least work, in seconds of one thread, worth a thread of its own: kernel blocks, the
// device BLAS's parts and tiles and spread copies each take a thread for every share of
// this much. A smaller value cuts smaller work, so that tests can cut modest sizes; 0
// restores the default.
GPUSIM_API void setLeastThreadSeconds(double seconds);
// Switching finishes all queued work first. reset() returns to the default executor:
// concurrent, or the one useExecutorOfEnvironment() chose.
GPUSIM_API void setExecutor(Executor executor);
GPUSIM_API Executor executor();
// Makes the executor that the environment variable GPUSIM_EXECUTOR names (eager, deferred
// or concurrent; unset or empty: concurrent) the one in use and the one reset() returns to,
// so that a whole test suite can run under each: every test program calls it as it starts.
// The platform reads the environment nowhere else. False, and nothing changed, for any
// other value.
GPUSIM_API bool useExecutorOfEnvironment();
// Operations queued and not yet finished, over all streams.
GPUSIM_API std::size_t queuedOperations();

// ---- Waits ----------------------------------------------------------------------

// Points at which a thread of the runtime waits for another, for tests that must bring
// about one order of the threads' steps.
enum class WaitPoint {
    StreamThreadWoke,  // a stream's own thread woke from its sleep, before it looks for work
    DestroyWaits,      // cudaStreamDestroy is about to wait for work of the stream that
                       // another thread runs at once (not queued)
};
// Called on the thread that reaches a point, with the point and the stream, outside the
// runtime's locks (it may block, and call the runtime). An empty function removes it;
// reset() does too.
GPUSIM_API void setWaitHook(std::function<void(WaitPoint, cudaStream_t)> hook);
// Whether the own thread of `stream` (concurrent executor) sleeps, waiting for work.
GPUSIM_API bool streamThreadSleeps(cudaStream_t stream);

// ---- Counters -------------------------------------------------------------------

struct Counters {
    std::map<std::string, long> launchesByKernel;  // successful launches, by registered name
    long launches = 0;                              // all successful launches
    long refusedLaunches = 0;                       // launches refused (nothing run)
    long copiesHostToDevice = 0, copiesDeviceToHost = 0, copiesDeviceToDevice = 0, copiesHostToHost = 0;
    long long bytesHostToDevice = 0, bytesDeviceToHost = 0, bytesDeviceToDevice = 0, bytesHostToHost = 0;
    long memsets = 0;
    long allocations = 0;          // successful device allocations since reset
    long liveAllocations = 0;      // device allocations not yet freed (all devices)
    long long liveBytes = 0;       // bytes of those (as requested)
    long liveHostAllocations = 0;  // page-locked allocations not yet freed
};
// A snapshot of the counters. Live allocations are state and survive reset(); the
// others count from the last reset().
GPUSIM_API Counters counters();
// Successful launches of the kernel registered under `deviceName` since reset().
GPUSIM_API long launches(const std::string& deviceName);

// ---- Reset ----------------------------------------------------------------------

// Back to the defaults between tests: finishes queued work, the default executor, no
// wait hook, the default device table, versions and threads, no budget override, poison
// and strict mode off, no failure injected, counters zeroed; for the calling thread also
// no pending error, no pending configuration, device 0 and "device not used yet". Live
// allocations, streams and registered kernels are left alone. The device BLAS is reset
// too.
GPUSIM_API void reset();

}  // namespace control
}  // namespace gpusim

#endif
