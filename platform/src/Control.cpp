// The test controls.
#include "gpusim_control.h"
#include "gpusim_cublas_control.h"

#include "AddressSpace.h"
#include "DeviceFaults.h"
#include "WorkerPool.h"
#include "ControlState.h"
#include "Devices.h"
#include "Executor.h"
#include "KernelRegistry.h"
#include "ThreadState.h"
#include "internal.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace gpusim {

ControlState& controls() {
    static ControlState* c = new ControlState;  // outlives every user at exit
    return *c;
}

// In the order of control::Operation.
Injection* ControlState::injection(int kind) {
    // The position is the kind's number, so an operation added to the enum needs its slot here and
    // the bound raised with it; a kind outside 0 to 5 gives null.
    Injection* all[] = {&allocation, &hostAllocation, &copy, &configuration, &launch, &deviceBlas};
    return kind >= 0 && kind < 6 ? all[kind] : nullptr;
}

namespace {

// The executor reset() returns to (useExecutorOfEnvironment).
std::atomic<int> defaultExecutor{static_cast<int>(control::Executor::Concurrent)};

// The hook at the wait points; `hooked` spares the runtime the lock when none is set.
std::atomic<bool> hooked{false};
std::mutex hookMutex;
std::function<void(control::WaitPoint, cudaStream_t)> waitHook;  // guarded by hookMutex

}  // namespace

// The acquire pairs with the release store in setWaitHook. A true answer is only a hint, as the
// hook may be gone by the time reachWaitPoint looks.
bool hasWaitHook() { return hooked.load(std::memory_order_acquire); }

// Copies the hook under the lock and calls the copy after releasing it, so a hook may itself call
// setWaitHook without deadlocking on hookMutex. A thread that already holds its copy can still run
// the old hook after it was replaced.
void reachWaitPoint(control::WaitPoint point, cudaStream_t stream) {
    std::function<void(control::WaitPoint, cudaStream_t)> hook;
    {
        std::lock_guard<std::mutex> lock(hookMutex);
        hook = waitHook;
    }
    if (hook) hook(point, stream);
}

namespace control {

cudaDeviceProp defaultDeviceProperties() { return defaultProperties(); }
cudaDeviceProp devicePropertiesOfCapability(int major, int minor) { return propertiesOfCapability(major, minor); }

// Entries past kMaxDevices are dropped, and an empty list leaves no devices.
void setDevices(const std::vector<cudaDeviceProp>& list) {
    DeviceTable& t = devices();
    int n = static_cast<int>(list.size() < kMaxDevices ? list.size() : kMaxDevices);
    for (int i = 0; i < n; ++i) t.props[i] = list[i];
    t.count = n;
}

// Clamps the count to 0..kMaxDevices and puts default properties on each counted device, so
// setDeviceProperties has to come after this call to last.
void setDeviceCount(int count) {
    if (count < 0) count = 0;
    if (count > kMaxDevices) count = kMaxDevices;
    DeviceTable& t = devices();
    for (int i = 0; i < count; ++i) t.props[i] = defaultProperties();
    t.count = count;
}

// Leaves the device count alone: properties may be set for an index not yet counted, but a later
// setDeviceCount that covers it overwrites them.
void setDeviceProperties(int device, const cudaDeviceProp& prop) {
    if (device >= 0 && device < kMaxDevices) devices().props[device] = prop;
}

void setRuntimeVersion(int version) { devices().runtimeVersion = version; }
void setDriverVersion(int version) { devices().driverVersion = version; }
void failRuntimeVersion(cudaError_t error) { devices().runtimeVersionFailure = error; }
void failDriverVersion(cudaError_t error) { devices().driverVersionFailure = error; }
void failDeviceCount(cudaError_t error) { devices().deviceCountFailure = error; }
void failDeviceProperties(cudaError_t error) { devices().propertiesFailure = error; }

void setMemoryBudget(int device, std::size_t bytes) {
    if (device >= 0 && device < kMaxDevices) devices().budget[device] = bytes;
}

void setPoison(bool on) { controls().poison = on; }
// The qualifier picks the runtime's function; without it the name would resolve to this one and
// recurse.
void setStrictMemory(bool on) { gpusim::setStrictMemory(on); }

// A skip of 0 makes the very next call fail. Arming replaces what was armed before for that
// operation, and a count of 0 or less disarms it.
void failNextAllocations(int count, cudaError_t error) { controls().allocation.arm(0, count, error); }
void failNextHostAllocations(int count, cudaError_t error) { controls().hostAllocation.arm(0, count, error); }
void failNextCopy(cudaError_t error) { controls().copy.arm(0, 1, error); }
void failNextConfiguration(cudaError_t error) { controls().configuration.arm(0, 1, error); }
void failNextLaunch(cudaError_t error) { controls().launch.arm(0, 1, error); }

namespace {

// The error failCall uses when none is given. It is an int because device BLAS reports a cuBLAS
// status while the others report a cudaError_t.
int usualFailure(Operation operation) {
    switch (operation) {
    case Operation::DeviceAllocation:
    case Operation::HostAllocation: return cudaErrorMemoryAllocation;
    case Operation::Configuration: return cudaErrorInvalidConfiguration;
    case Operation::DeviceBlas: return CUBLAS_STATUS_EXECUTION_FAILED;
    case Operation::Copy:
    case Operation::Launch: break;
    }
    return cudaErrorLaunchFailure;
}

}  // namespace

void failCall(Operation operation, long k, long count) { failCall(operation, k, count, usualFailure(operation)); }

// Calls are numbered from 1, starting at the moment of arming: k = 3 with count = 2 lets two calls
// through, then fails the third and fourth.
void failCall(Operation operation, long k, long count, int error) {
    Injection* injection = controls().injection(static_cast<int>(operation));
    if (!injection) return;
    // With no valid first call the count becomes 0, which makes arm() clear whatever was armed.
    if (k < 1) count = 0;
    injection->arm(k - 1, count, error);
}

// Disarms the failures but keeps the call counts that calls() reports; reset() zeroes those too.
// The loop dereferences injection() unchecked, so each number up to DeviceBlas must have a slot
// there.
void clearFailures() {
    for (int kind = 0; kind <= static_cast<int>(Operation::DeviceBlas); ++kind) controls().injection(kind)->clear();
    failRuntimeVersion(cudaSuccess);
    failDriverVersion(cudaSuccess);
    failDeviceCount(cudaSuccess);
    failDeviceProperties(cudaSuccess);
}

// Counts calls that were made to fail as well as those that went through, since takeCode counts
// before it decides.
long calls(Operation operation) {
    Injection* injection = controls().injection(static_cast<int>(operation));
    return injection ? injection->seen() : 0;
}

void setPendingError(cudaError_t error) { threadState().pending = error; }

// The cast goes by number, so Executor and ExecMode must give the same value to the same mode.
void setExecutor(Executor executor) { setExecutorMode(static_cast<ExecMode>(static_cast<int>(executor))); }

Executor executor() { return static_cast<Executor>(static_cast<int>(executorMode())); }

// The match is exact, so "Eager" is unknown. An unknown name returns false and leaves both the
// current executor and the default as they were.
bool useExecutorOfEnvironment() {
    const char* name = std::getenv("GPUSIM_EXECUTOR");
    const std::pair<const char*, Executor> known[] = {
        {"", Executor::Concurrent}, {"concurrent", Executor::Concurrent},
        {"eager", Executor::Eager},  {"deferred", Executor::Deferred}};
    for (const auto& k : known)
        if (std::strcmp(name ? name : "", k.first) == 0) {
            defaultExecutor = static_cast<int>(k.second);
            setExecutor(k.second);
            return true;
        }
    return false;
}

// The flag is stored while the lock is held, so concurrent setters cannot leave it disagreeing
// with the hook. An empty function turns the hook off.
void setWaitHook(std::function<void(WaitPoint, cudaStream_t)> hook) {
    std::lock_guard<std::mutex> lock(hookMutex);
    waitHook = std::move(hook);
    hooked.store(static_cast<bool>(waitHook), std::memory_order_release);
}

bool streamThreadSleeps(cudaStream_t stream) { return gpusim::streamThreadSleeps(stream); }

std::size_t queuedOperations() { return queuedCount(); }

void setDeviceThreads(unsigned threads) { gpusim::setDeviceThreads(threads); }
unsigned deviceThreads() { return gpusim::deviceThreads(); }

// Each counter is read on its own, so figures taken while work is still running may not agree with
// each other.
Counters counters() {
    ControlState& c = controls();
    Counters r;
    r.launchesByKernel = launchCounts();
    r.launches = c.launches;
    r.refusedLaunches = c.refusedLaunches;
    r.copiesHostToHost = c.copies[cudaMemcpyHostToHost];
    r.copiesHostToDevice = c.copies[cudaMemcpyHostToDevice];
    r.copiesDeviceToHost = c.copies[cudaMemcpyDeviceToHost];
    r.copiesDeviceToDevice = c.copies[cudaMemcpyDeviceToDevice];
    r.bytesHostToHost = c.bytes[cudaMemcpyHostToHost];
    r.bytesHostToDevice = c.bytes[cudaMemcpyHostToDevice];
    r.bytesDeviceToHost = c.bytes[cudaMemcpyDeviceToHost];
    r.bytesDeviceToDevice = c.bytes[cudaMemcpyDeviceToDevice];
    r.memsets = c.memsets;
    r.allocations = c.allocations;
    r.liveAllocations = c.liveAllocations;
    r.liveBytes = c.liveBytes;
    r.liveHostAllocations = c.liveHostAllocations;
    return r;
}

long launches(const std::string& deviceName) {
    auto counts = launchCounts();
    auto it = counts.find(deviceName);
    return it == counts.end() ? 0 : it->second;
}

// The executor comes first so that what queued work still counts or faults is wiped by the steps
// below. The live allocation counters are left alone: that memory still exists, and freeing it
// later subtracts from them.
void reset() {
    setExecutor(static_cast<Executor>(defaultExecutor.load()));  // finishes queued work
    setWaitHook(nullptr);
    resetDevices();
    ControlState& c = controls();
    c.poison = false;
    gpusim::setStrictMemory(false);
    gpusim::setDeviceThreads(0);
    setLeastThreadSeconds(0);
    for (int kind = 0; kind <= static_cast<int>(Operation::DeviceBlas); ++kind) {
        c.injection(kind)->clear();
        c.injection(kind)->resetSeen();
    }
    c.launches = 0;
    c.refusedLaunches = 0;
    c.memsets = 0;
    c.allocations = 0;
    for (auto& n : c.copies) n = 0;
    for (auto& n : c.bytes) n = 0;
    resetLaunchCounts();
    clearDeviceFault();
    ThreadState& t = threadState();
    t.pending = cudaSuccess;
    t.depth = 0;
    t.device = 0;
    t.deviceUsed = false;
    resetCublas();
}

}  // namespace control
}  // namespace gpusim
