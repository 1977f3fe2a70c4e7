// Kernel launch: configuration stack, argument buffer, the checks that refuse a
// launch (error left pending, nothing run), and the run itself. A forked child is refused
// each step (ForkedChild.h).
#include "AddressSpace.h"
#include "BlockExecution.h"
#include "ControlState.h"
#include "DeviceFaults.h"
#include "Devices.h"
#include "Executor.h"
#include "ForkedChild.h"
#include "KernelRegistry.h"
#include "ThreadState.h"
#include "internal.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace gpusim;

namespace {

bool withinLimit(unsigned value, int limit) { return value >= 1 && value <= static_cast<unsigned>(limit); }

// The device's limits, never beyond those of its capability's generation (a table entry
// that only changed the capability still refuses what such a device refuses).
cudaError_t checkGeometry(const LaunchConfig& c, const KernelEntry& k, const cudaDeviceProp& p) {
    // Code images exist for the 1.x and 2.x architectures only.
    if (p.major < 1 || p.major > 2) return cudaErrorNoKernelImageForDevice;
    const GenerationLimits g = generationLimits(p.major, p.minor);
    auto dim = [&](int i) { return std::min(p.maxThreadsDim[i], g.threadsDim[i]); };
    if (!withinLimit(c.grid.x, p.maxGridSize[0]) || !withinLimit(c.grid.y, p.maxGridSize[1]) ||
        !withinLimit(c.grid.z, p.maxGridSize[2]))
        return cudaErrorInvalidConfiguration;
    if (!withinLimit(c.block.x, dim(0)) || !withinLimit(c.block.y, dim(1)) || !withinLimit(c.block.z, dim(2)))
        return cudaErrorInvalidConfiguration;
    unsigned long long threads = 1ULL * c.block.x * c.block.y * c.block.z;
    if (threads > static_cast<unsigned long long>(std::min(p.maxThreadsPerBlock, g.threadsPerBlock)))
        return cudaErrorInvalidConfiguration;
    const std::size_t shared = std::min(p.sharedMemPerBlock, g.sharedPerBlock);
    if (k.sharedBytes > shared || c.sharedMem > shared - k.sharedBytes) return cudaErrorLaunchOutOfResources;
    return cudaSuccess;
}

bool setUp(const LaunchConfig& c, std::size_t offset, std::size_t size) {
    for (const auto& s : c.setups)
        if (s.first == offset && s.second == size) return true;
    return false;
}

// The arguments set up must be exactly the kernel's parameters: same offsets and sizes.
cudaError_t checkArguments(const LaunchConfig& c, const KernelEntry& k) {
    for (std::size_t i = 0; i < k.paramCount; ++i)
        if (!setUp(c, k.params[i].offset, k.params[i].size)) return cudaErrorInvalidValue;
    for (const auto& s : c.setups) {
        bool known = false;
        for (std::size_t i = 0; i < k.paramCount && !known; ++i)
            known = k.params[i].offset == s.first && k.params[i].size == s.second;
        if (!known) return cudaErrorInvalidValue;
    }
    return cudaSuccess;
}

// Every non-null pointer parameter must point into (or just past) a live allocation;
// the kernel would otherwise touch memory that is not the device's.
cudaError_t checkPointers(const LaunchConfig& c, const KernelEntry& k) {
    for (std::size_t i = 0; i < k.paramCount; ++i) {
        if (!k.params[i].isPointer) continue;
        const void* p;
        std::memcpy(&p, c.args + k.params[i].offset, sizeof p);
        if (p != nullptr && classify(p, 0) != Region::Device) return cudaErrorLaunchFailure;
    }
    return cudaSuccess;
}

cudaError_t launch(const void* key) {
    ThreadState& state = threadState();
    // A forked child is refused before the injection's lock is taken (ForkedChild.h);
    // either refusal takes the configuration off the stack.
    cudaError_t refused = inheritedDevice() ? cudaErrorInitializationError : cudaSuccess;
    if (refused == cudaSuccess) controls().launch.take(refused);
    if (refused != cudaSuccess) {
        if (state.depth > 0) --state.depth;
        return refused;
    }
    if (state.depth == 0) return cudaErrorMissingConfiguration;
    const LaunchConfig& c = state.configs[--state.depth];
    if (cudaError_t e = useDevice()) return e;
    if (cudaError_t e = refusalOfWork()) return e;
    if (!isLiveStream(c.stream)) return cudaErrorInvalidResourceHandle;
    const KernelEntry* k = findKernel(key);
    if (!k) return cudaErrorInvalidDeviceFunction;
    if (cudaError_t e = checkGeometry(c, *k, deviceProperties(state.device))) return e;
    if (cudaError_t e = checkArguments(c, *k)) return e;
    if (cudaError_t e = checkPointers(c, *k)) return e;

    countLaunch(key);
    controls().launches.fetch_add(1, std::memory_order_relaxed);
    LaunchShape shape{c.grid, c.block};
    if (defers(c.stream)) {
        std::vector<unsigned char> args(c.args, c.args + k->argBytes);
        BlockRunner runner = k->runBlock;
        return enqueue(c.stream, [runner, shape, args = std::move(args)] { runBlocks(runner, args.data(), shape); });
    }
    // Not when the work before it failed: the device has a fault.
    return runInPlace(c.stream, [&] { runBlocks(k->runBlock, c.args, shape); });
}

}  // namespace

extern "C" {

cudaError_t cudaConfigureCall(dim3 gridDim, dim3 blockDim, size_t sharedMem, cudaStream_t stream) {
    if (inheritedDevice()) return fail(cudaErrorInitializationError);
    cudaError_t injected;
    if (controls().configuration.take(injected)) return fail(injected);
    ThreadState& state = threadState();
    if (state.depth == state.configs.size()) state.configs.emplace_back();
    LaunchConfig& c = state.configs[state.depth++];
    c.grid = gridDim;
    c.block = blockDim;
    c.sharedMem = sharedMem;
    c.stream = stream;
    c.setups.clear();
    return cudaSuccess;
}

cudaError_t cudaSetupArgument(const void* arg, size_t size, size_t offset) {
    if (inheritedDevice()) return fail(cudaErrorInitializationError);
    ThreadState& state = threadState();
    if (state.depth == 0) return fail(cudaErrorMissingConfiguration);
    if (offset > kMaxArgumentBytes || size > kMaxArgumentBytes - offset || (size != 0 && !arg))
        return fail(cudaErrorInvalidValue);
    LaunchConfig& c = state.configs[state.depth - 1];
    if (size != 0) std::memcpy(c.args + offset, arg, size);
    c.setups.emplace_back(offset, size);
    return cudaSuccess;
}

cudaError_t cudaLaunch(const char* entry) {
    cudaError_t e = launch(entry);
    if (e != cudaSuccess) controls().refusedLaunches.fetch_add(1, std::memory_order_relaxed);
    return fail(e);
}

}
